/*
 * Implements the shared parts of a byte stream and a stream held in memory. The base class
 * validates buffer arguments, loops over partial reads and runs the disposal hook once. The memory
 * stream keeps a byte vector and a cursor that may stand beyond the end: reads there return 0, and
 * writes fill the gap. Disposal closes it, after which reading, writing, seeking and the length
 * and position calls throw.
 */
#include "platform/runtime/stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/runtime/exception.h"

namespace runtime {

void Stream::Dispose() {
    if (disposed_) return;
    // Set before the virtual hook runs, so a nested Dispose call from a subclass returns at once.
    disposed_ = true;
    Dispose(true);
}

void Stream::Dispose(bool) {}

void Stream::CheckBufferArguments(size_t bufferLength, int32_t offset, int32_t count) {
    if (offset < 0) Throw("System.ArgumentOutOfRangeException", "offset < 0");
    if (count < 0) Throw("System.ArgumentOutOfRangeException", "count < 0");
    // The unsigned subtraction wraps when offset exceeds the length, and the second test catches
    // that case: with length 4 and offset 6 the difference is huge and passes the first test, but
    // 6 > 4 still throws.
    if (bufferLength - static_cast<size_t>(offset) < static_cast<size_t>(count) ||
        static_cast<size_t>(offset) > bufferLength) {
        Throw("System.ArgumentException", "invalid buffer length");
    }
}

int32_t Stream::ReadFully(std::vector<uint8_t>& buffer, int32_t offset, int32_t count) {
    CheckBufferArguments(buffer.size(), offset, count);
    int32_t total = 0;
    while (total < count) {
        int32_t n = Read(buffer, offset + total, count - total);
        // A short read is not the end, so the loop asks again for the remainder; only 0 or less
        // stops it.
        if (n <= 0) break;
        total += n;
    }
    return total;
}

MemoryStream::MemoryStream() = default;

MemoryStream::MemoryStream(std::vector<uint8_t> bytes, bool writable)
    : bytes_(std::move(bytes)), writable_(writable), expandable_(false) {}

void MemoryStream::CheckOpen() const {
    if (!open_) Throw("System.ObjectDisposedException", "Cannot access a closed Stream.");
}

int64_t MemoryStream::Length() const {
    CheckOpen();
    return static_cast<int64_t>(bytes_.size());
}

int64_t MemoryStream::Position() const {
    CheckOpen();
    return position_;
}

void MemoryStream::SetPosition(int64_t value) {
    CheckOpen();
    if (value < 0) Throw("System.ArgumentOutOfRangeException", "Non-negative number required.");
    if (value > std::numeric_limits<int32_t>::max()) {
        Throw("System.ArgumentOutOfRangeException", "Stream length must be less than 2^31.");
    }
    position_ = value;
}

int32_t MemoryStream::Read(std::vector<uint8_t>& buffer, int32_t offset, int32_t count) {
    CheckBufferArguments(buffer.size(), offset, count);
    CheckOpen();
    // Negative when the cursor is beyond the end, which the n <= 0 test below turns into an
    // ordinary end of stream.
    int64_t available = static_cast<int64_t>(bytes_.size()) - position_;
    int64_t n = std::min<int64_t>(count, available);
    if (n <= 0) return 0;
    std::memcpy(buffer.data() + offset, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return static_cast<int32_t>(n);
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    CheckOpen();
    int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin:
            base = 0;
            break;
        case SeekOrigin::Current:
            base = position_;
            break;
        case SeekOrigin::End:
            base = static_cast<int64_t>(bytes_.size());
            break;
        default:
            Throw("System.ArgumentException", "Invalid seek origin.");
    }
    // The first test compares without adding, so an offset near the int64_t maximum cannot
    // overflow; base + offset is evaluated only once that is ruled out. The cursor is not touched
    // until all checks pass.
    if ((offset > 0 && base > std::numeric_limits<int32_t>::max() - offset) ||
        base + offset > std::numeric_limits<int32_t>::max()) {
        Throw("System.ArgumentOutOfRangeException", "Stream length must be less than 2^31.");
    }
    int64_t target = base + offset;
    if (target < 0) {
        Throw("System.IO.IOException",
              "An attempt was made to move the position before the beginning of the stream.");
    }
    position_ = target;
    return position_;
}

void MemoryStream::SetLength(int64_t value) {
    CheckOpen();
    if (!writable_) Throw("System.NotSupportedException", "Stream does not support writing.");
    if (!expandable_ && value > static_cast<int64_t>(bytes_.size())) {
        Throw("System.NotSupportedException", "Memory stream is not expandable.");
    }
    if (value < 0 || value > std::numeric_limits<int32_t>::max()) {
        Throw("System.ArgumentOutOfRangeException",
              "Stream length must be non-negative and less than 2^31.");
    }
    bytes_.resize(static_cast<size_t>(value));
    // Shrinking pulls the cursor back to the new end, while growing leaves it where it was.
    if (position_ > value) position_ = value;
}

void MemoryStream::Write(const std::vector<uint8_t>& buffer, int32_t offset, int32_t count) {
    CheckBufferArguments(buffer.size(), offset, count);
    CheckOpen();
    if (!writable_) Throw("System.NotSupportedException", "Stream does not support writing.");
    // Both operands fit in 31 bits, so the 64-bit sum cannot overflow before the limit is tested.
    int64_t end = position_ + count;
    if (end > std::numeric_limits<int32_t>::max()) {
        Throw("System.IO.IOException", "Stream was too long.");
    }
    if (end > static_cast<int64_t>(bytes_.size())) {
        if (!expandable_) Throw("System.NotSupportedException", "Memory stream is not expandable.");
        // resize zero-fills any gap: writing 4 bytes at position 10 of an empty stream gives 14
        // bytes, the first 10 of them zero.
        bytes_.resize(static_cast<size_t>(end));
    }
    if (count == 0) return;  // an empty buffer may have no storage to copy from
    std::memcpy(bytes_.data() + position_, buffer.data() + offset, static_cast<size_t>(count));
    position_ = end;
}

std::vector<uint8_t> MemoryStream::ToArray() const {
    return bytes_;
}

void MemoryStream::Dispose(bool disposing) {
    if (disposing) {
        open_ = false;
        bytes_.clear();
        // clear alone keeps the capacity; this asks the vector to give the memory back.
        bytes_.shrink_to_fit();
    }
}

}  // namespace runtime
