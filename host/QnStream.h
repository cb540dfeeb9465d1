// The read-only stream over the encrypted hot-update assembly (the whole plain image encrypted
// with AES-ECB and PKCS7 padding, no header). Each read decrypts only the 16-byte blocks that
// cover it, so the plain image never exists as a whole; the stream's length is the encrypted
// length, so its last 1 to 16 bytes read as the padding. Reads can be switched to hand the held
// bytes out as they are (Encrypted = false).
//
// Key: the given key when it has at least 16 characters, else the start-up component's key when
// that has, else the build's fallback key (DefaultKey). Its UTF-8 form must be an AES key size;
// otherwise every read fails (logged, then raised).
//
// Ownership: the stream owns a private copy of the bytes and drops it on disposal; after that
// reads fail and the counters still answer (with a logged "stream is closed"). One reader at a
// time, no lock (the interpreter while it loads the assembly, on the main thread).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/stream.h"

namespace crypto {
class AesEcbBlocks;
}

namespace Quarn::Core {

class QnStream final : public runtime::Stream {
public:
    static constexpr int64_t MemStreamMaxLength = 2147483647;

    QnStream(const std::vector<uint8_t>* buffer, std::string_view key);
    QnStream(const std::vector<uint8_t>& buffer, std::string_view key) : QnStream(&buffer, key) {}
    ~QnStream() override;
    using Stream::Dispose;

    // The fallback key: a build setting (QUARN_ASSEMBLY_DEFAULT_KEY), replaceable at start-up.
    static std::string& DefaultKey();

    bool Encrypted() const { return _encrypted; }
    void Encrypted(bool value) { _encrypted = value; }
    // The key this stream decrypts with.
    const std::string& Key() const { return _key; }

    bool CanRead() const override { return _isOpen; }
    bool CanSeek() const override { return _isOpen; }
    bool CanWrite() const override { return false; }
    int64_t Length() const override;
    int64_t Position() const override;
    // Negative or >= 2^31: System.ArgumentOutOfRangeException. Past the end is accepted.
    void SetPosition(int64_t value) override;
    int64_t Capacity() const;

    int32_t Read(std::vector<uint8_t>& buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, runtime::SeekOrigin origin) override;
    // System.NotImplementedException.
    void SetLength(int64_t value) override;
    // System.NotSupportedException.
    void Write(const std::vector<uint8_t>& buffer, int32_t offset, int32_t count) override;
    void Flush() override {}

    // The held bytes are never handed out: System.UnauthorizedAccessException.
    std::vector<uint8_t>& GetBuffer();
    // Always false with an empty view.
    bool TryGetBuffer(std::span<const uint8_t>& buffer) const;

protected:
    void Dispose(bool disposing) override;

private:
    static constexpr size_t kBufferStep = 0x80000;
    void LogIfClosed() const;
    // Decrypts the blocks covering [start, start + length) into _plain; returns the offset of
    // start within it.
    size_t DecryptWindow(int32_t start, int32_t length);

    std::unique_ptr<std::vector<uint8_t>> _buffer;
    int32_t _origin = 0;
    int32_t _position = 0;
    int32_t _length = 0;
    int32_t _capacity = 0;
    std::string _key;
    bool _encrypted = true;
    bool _exposable = false;
    bool _isOpen = true;
    // Reused across reads so that the many small reads of a load do not allocate.
    std::unique_ptr<crypto::AesEcbBlocks> _aes;
    std::vector<uint8_t> _cipher;
};

}  // namespace Quarn::Core
