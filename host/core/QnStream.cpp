#include "host/core/QnStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/core/InitQuarn.h"
#include "host/core/KeyText.h"
#include "host/core/Log.h"
#include "platform/crypto/crypto.h"
#include "platform/runtime/exception.h"

#ifndef QUARN_ASSEMBLY_DEFAULT_KEY
#error "QUARN_ASSEMBLY_DEFAULT_KEY comes from the build settings"
#endif

namespace Quarn::Core {

namespace {

constexpr int64_t kLimit = int64_t{1} << 31;

bool HasKeySize(std::string_view key) {
    return detail::KeyTextLength(key) >= 16;
}

}  // namespace

std::string& QnStream::DefaultKey() {
    static std::string key = QUARN_ASSEMBLY_DEFAULT_KEY;
    return key;
}

QnStream::QnStream(const std::vector<uint8_t>* buffer, std::string_view key)
    : QnStream(key, [buffer] {
          size_t size = buffer ? buffer->size() : 0;
          auto copy = std::make_unique<std::vector<uint8_t>>();
          // Grown in fixed steps, as the held copy is rarely resized and large.
          copy->reserve(
              std::max(kBufferStep, (size + kBufferStep - 1) / kBufferStep * kBufferStep));
          if (buffer) copy->assign(buffer->begin(), buffer->end());
          return copy;
      }()) {}

QnStream::QnStream(std::vector<uint8_t>&& buffer, std::string_view key)
    : QnStream(key, std::make_unique<std::vector<uint8_t>>(std::move(buffer))) {}

QnStream::QnStream(std::string_view key, std::unique_ptr<std::vector<uint8_t>> buffer)
    : _buffer(std::move(buffer)) {
    if (_buffer->size() > static_cast<size_t>(MemStreamMaxLength)) {
        runtime::Throw("System.ArgumentOutOfRangeException", "buffer is too large");
    }
    _length = _capacity = static_cast<int32_t>(_buffer->size());

    if (HasKeySize(key)) {
        _key = std::string(key);
    } else if (auto init = InitQuarn::Instance(); init && HasKeySize(init->key)) {
        _key = init->key;
    } else {
        _key = DefaultKey();
    }
}

QnStream::~QnStream() = default;

void QnStream::LogIfClosed() const {
    if (!_isOpen) Log::PrintError("stream is closed");
}

int64_t QnStream::Length() const {
    LogIfClosed();
    return _length - _origin;
}

int64_t QnStream::Position() const {
    LogIfClosed();
    return _position - _origin;
}

void QnStream::SetPosition(int64_t value) {
    if (value < 0) runtime::Throw("System.ArgumentOutOfRangeException", "value < 0 is invalid");
    LogIfClosed();
    if (value >= kLimit) {
        runtime::Throw("System.ArgumentOutOfRangeException", "value > stream length is invalid");
    }
    _position = static_cast<int32_t>(_origin + value);
}

int64_t QnStream::Capacity() const {
    LogIfClosed();
    return _capacity - _origin;
}

void QnStream::DecryptBlocks(size_t first, size_t count, uint8_t* out) {
    if (!aes_) aes_ = std::make_unique<crypto::AesEcbBlocks>(crypto::AsBytes(_key), false);
    const size_t whole = static_cast<size_t>(_length) / 16;
    const size_t inside = first < whole ? std::min(count, whole - first) : 0;
    if (inside) aes_->Transform(_buffer->data() + first * 16, out, inside);
    if (inside < count) {  // the held bytes end inside this block
        uint8_t block[16] = {};
        const size_t at = (first + inside) * 16;
        std::memcpy(block, _buffer->data() + at, static_cast<size_t>(_length) - at);
        aes_->Transform(block, out + inside * 16, 1);
    }
}

void QnStream::FillWindow(size_t first, size_t at, size_t size, bool following) {
    const size_t last = (at + size - 1) / 16;
    const size_t end = (static_cast<size_t>(_length) + 15) / 16;
    // Reads that follow each other double the read-ahead, an unrelated read ends it.
    ahead_ = following ? std::clamp<size_t>(ahead_ * 2, 1, kWindow / 16) : 0;
    const size_t count = std::min({last - first + 1 + ahead_, kWindow / 16, end - first});
    if (window_.empty()) window_.resize(kWindow);
    windowSize_ = 0;  // stays empty when the decryption fails
    DecryptBlocks(first, count, window_.data());
    windowStart_ = first * 16;
    windowSize_ = count * 16;
}

int32_t QnStream::Read(std::vector<uint8_t>& buffer, int32_t offset, int32_t count) {
    if (offset < 0) runtime::Throw("System.ArgumentOutOfRangeException", "offset < 0");
    if (count < 0) runtime::Throw("System.ArgumentOutOfRangeException", "count < 0");
    if (static_cast<int64_t>(buffer.size()) - offset < count) {
        runtime::Throw("System.ArgumentException", "invalid buffer length");
    }
    if (!_isOpen || !_buffer) runtime::Throw("System.IO.EndOfStreamException", "stream is closed");

    int64_t n = std::min<int64_t>(count, int64_t{_length} - _position);
    if (n < 1) return 0;
    auto* out = buffer.data() + offset;
    if (!_encrypted) {
        std::memcpy(out, _buffer->data() + _position, static_cast<size_t>(n));
        _position += static_cast<int32_t>(n);
        return static_cast<int32_t>(n);
    }
    // Only the blocks that the returned bytes lie in are decrypted (and, for reads one after
    // another, those ahead), whatever the buffer's size.
    size_t at = static_cast<size_t>(_position);
    size_t left = static_cast<size_t>(n);
    const bool following = _position == next_;
    try {
        while (left > 0) {
            if (at >= windowStart_ && at < windowStart_ + windowSize_) {
                size_t take = std::min(left, windowStart_ + windowSize_ - at);
                std::memcpy(out, window_.data() + (at - windowStart_), take);
                out += take;
                at += take;
                left -= take;
            } else if (at % 16 == 0 && left >= kWindow) {
                size_t blocks = left / 16;
                DecryptBlocks(at / 16, blocks, out);
                out += blocks * 16;
                at += blocks * 16;
                left -= blocks * 16;
            } else {
                // A partial first block, a small read, or the tail of a large one.
                FillWindow(at / 16, at, left >= kWindow ? 16 - at % 16 : left, following);
            }
        }
    } catch (...) {
        Log::PrintError(runtime::FromCurrentException());
        throw;
    }
    _position += static_cast<int32_t>(n);
    next_ = _position;
    return static_cast<int32_t>(n);
}

int64_t QnStream::Seek(int64_t offset, runtime::SeekOrigin origin) {
    LogIfClosed();
    if (offset >= kLimit) {
        runtime::Throw("System.ArgumentOutOfRangeException", "offset > stream length is invalid");
    }
    int64_t target = 0;
    switch (origin) {
        case runtime::SeekOrigin::Begin:
            if (offset < 0) {
                runtime::Throw("System.IO.IOException",
                               "offset < 0 from the beginning of stream is invalid");
            }
            target = _origin + offset;
            break;
        case runtime::SeekOrigin::Current:
        case runtime::SeekOrigin::End:
            target = (origin == runtime::SeekOrigin::Current ? _position : _length) + offset;
            // Beyond 2^31 the position would wrap to a negative one.
            if (target < _origin || target > std::numeric_limits<int32_t>::max()) {
                runtime::Throw("System.IO.IOException",
                               "offset is before the stream which is invalid");
            }
            break;
        default:
            runtime::Throw("System.ArgumentException", "invalid seek origin");
    }
    _position = static_cast<int32_t>(target);
    return target;
}

void QnStream::SetLength(int64_t) {
    runtime::Throw("System.NotImplementedException", "The method or operation is not implemented.");
}

void QnStream::Write(const std::vector<uint8_t>&, int32_t, int32_t) {
    runtime::Throw("System.NotSupportedException", "QnStream does not support write method!");
}

std::vector<uint8_t>& QnStream::GetBuffer() {
    if (!_exposable || !_buffer) {
        runtime::Throw("System.UnauthorizedAccessException",
                       "UnauthorizedAccess to get member buffer");
    }
    return *_buffer;
}

bool QnStream::TryGetBuffer(std::span<const uint8_t>& buffer) const {
    buffer = {};
    return false;
}

void QnStream::Dispose(bool disposing) {
    if (disposing) {
        _buffer.reset();
        window_.clear();
        window_.shrink_to_fit();
        windowSize_ = 0;
        _isOpen = false;
    }
    Stream::Dispose(disposing);
}

}  // namespace Quarn::Core
