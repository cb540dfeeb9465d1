// The read-only stream over the encrypted hot-update assembly (the whole plain image encrypted
// with AES-ECB and PKCS7 padding, no header). Each read decrypts only the 16-byte blocks that
// cover it, so the plain image never exists as a whole; the stream's length is the encrypted
// length, so its last 1 to 16 bytes read as the padding. Reads that follow each other decrypt
// ahead (at most 4 KiB, each block once) and are served from that window. Reads can be switched
// to hand the held bytes out as they are (Encrypted = false).
//
// Key: the given key when it has at least 16 characters, else the start-up component's key when
// that has, else the build's fallback key (DefaultKey). Its UTF-8 form must be an AES key size;
// otherwise every read fails (logged, then raised).
//
// Ownership: the stream owns the bytes (a private copy, or the ones handed over) and drops them
// on disposal; after that reads fail and the counters still answer (with a logged "stream is
// closed"). One reader at a time, no lock (the interpreter while it loads the assembly, on the
// main thread).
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

    // Copies the bytes (none for a null buffer).
    QnStream(const std::vector<uint8_t>* buffer, std::string_view key);
    QnStream(const std::vector<uint8_t>& buffer, std::string_view key) : QnStream(&buffer, key) {}
    // Takes the bytes over without copying them.
    QnStream(std::vector<uint8_t>&& buffer, std::string_view key);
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

    [[nodiscard]] int32_t Read(std::vector<uint8_t>& buffer, int32_t offset,
                               int32_t count) override;
    int64_t Seek(int64_t offset, runtime::SeekOrigin origin) override;
    // System.NotImplementedException.
    void SetLength(int64_t value) override;
    // System.NotSupportedException.
    void Write(const std::vector<uint8_t>& buffer, int32_t offset, int32_t count) override;
    void Flush() override {}

    // The held bytes are never handed out: System.UnauthorizedAccessException.
    std::vector<uint8_t>& GetBuffer();
    // Always false with an empty view.
    [[nodiscard]] bool TryGetBuffer(std::span<const uint8_t>& buffer) const;

protected:
    void Dispose(bool disposing) override;

private:
    static constexpr size_t kBufferStep = 0x80000;
    // Plain bytes kept from the last decryption: a read that follows the one before decrypts
    // ahead, up to this much, so that the many small reads of a load decrypt each block once
    // and in few calls; a read of at least this much decrypts straight into the caller's buffer.
    static constexpr size_t kWindow = 4096;
    QnStream(std::string_view key, std::unique_ptr<std::vector<uint8_t>> buffer);
    void LogIfClosed() const;
    // Decrypts `count` whole blocks from block `first` to out (the held bytes' last partial
    // block as if zeros followed it).
    void DecryptBlocks(size_t first, size_t count, uint8_t* out);
    // Decrypts into the window the blocks from block `first` that [at, at + size) needs, and
    // those ahead when the reads go on one after another.
    void FillWindow(size_t first, size_t at, size_t size, bool following);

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
    std::unique_ptr<crypto::AesEcbBlocks> aes_;
    std::vector<uint8_t> window_;
    size_t windowStart_ = 0;  // byte position of window_[0], block aligned
    size_t windowSize_ = 0;
    size_t ahead_ = 0;   // blocks to decrypt ahead
    int64_t next_ = -1;  // where a following read starts
};

}  // namespace Quarn::Core
