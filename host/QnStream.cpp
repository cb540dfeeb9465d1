#include "host/QnStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/InitQuarn.h"
#include "host/KeyText.h"
#include "host/Log.h"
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

QnStream::QnStream(const std::vector<uint8_t>* buffer, std::string_view key) {
    size_t size = buffer ? buffer->size() : 0;
    if (size > static_cast<size_t>(MemStreamMaxLength)) {
        runtime::Throw("System.ArgumentOutOfRangeException", "buffer is too large");
    }
    _buffer = std::make_unique<std::vector<uint8_t>>();
    // Grown in fixed steps, as the held copy is rarely resized and large.
    _buffer->reserve(std::max(kBufferStep, (size + kBufferStep - 1) / kBufferStep * kBufferStep));
    if (buffer) _buffer->assign(buffer->begin(), buffer->end());
    _length = _capacity = static_cast<int32_t>(size);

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

size_t QnStream::DecryptWindow(int32_t start, int32_t length) {
    size_t alignedStart = static_cast<size_t>(start) / 16 * 16;
    // Whole blocks from the aligned start: at least two more than the length needs, so the
    // window always covers [start, start + length).
    size_t fetch = static_cast<size_t>(length) / 16 * 16 + 32;
    _cipher.assign(fetch, 0);
    size_t held = static_cast<size_t>(_length) - alignedStart;
    std::memcpy(_cipher.data(), _buffer->data() + alignedStart, std::min(fetch, held));
    if (!_aes) _aes = std::make_unique<crypto::AesEcbBlocks>(crypto::AsBytes(_key), false);
    _aes->Transform(_cipher.data(), _cipher.data(), fetch / 16);
    return static_cast<size_t>(start) - alignedStart;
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
    if (_encrypted) {
        try {
            // The window is sized by what is returned, not by what was asked for: a large
            // buffer near the end must not make a large decryption.
            size_t at = DecryptWindow(_position, static_cast<int32_t>(n));
            std::memcpy(out, _cipher.data() + at, static_cast<size_t>(n));
        } catch (...) {
            Log::PrintError(runtime::FromCurrentException());
            throw;
        }
    } else {
        std::memcpy(out, _buffer->data() + _position, static_cast<size_t>(n));
    }
    _position += static_cast<int32_t>(n);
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
        _cipher.clear();
        _cipher.shrink_to_fit();
        _isOpen = false;
    }
    Stream::Dispose(disposing);
}

}  // namespace Quarn::Core
