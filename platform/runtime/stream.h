// The runtime library's byte stream: a readable, seekable and/or writable sequence of bytes, and
// the in-memory stream over a byte array. Loaders read through Stream so that a decrypting
// stream can feed them block by block. One reader or writer at a time; no locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace runtime {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

class Stream {
public:
    virtual ~Stream() = default;
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    virtual bool CanRead() const = 0;
    virtual bool CanSeek() const = 0;
    virtual bool CanWrite() const = 0;
    virtual int64_t Length() const = 0;
    virtual int64_t Position() const = 0;
    virtual void SetPosition(int64_t value) = 0;

    // Reads up to count bytes into buffer[offset...]; returns how many were read, 0 at the end.
    [[nodiscard]] virtual int32_t Read(std::vector<uint8_t>& buffer, int32_t offset,
                                       int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual void SetLength(int64_t value) = 0;
    virtual void Write(const std::vector<uint8_t>& buffer, int32_t offset, int32_t count) = 0;
    virtual void Flush() = 0;

    // Releases what the stream holds; a second call does nothing. (A subclass that overrides
    // Dispose(bool) adds `using Stream::Dispose;` to keep this one visible.)
    void Dispose();
    bool IsDisposed() const { return disposed_; }

    // Reads until count bytes have been read or the stream ends; returns how many were read.
    [[nodiscard]] int32_t ReadFully(std::vector<uint8_t>& buffer, int32_t offset, int32_t count);

protected:
    virtual void Dispose(bool disposing);
    // Argument checks shared by Read and Write (System.ArgumentException family).
    static void CheckBufferArguments(size_t bufferLength, int32_t offset, int32_t count);

private:
    bool disposed_ = false;
};

// A stream over a private copy of a byte array. Created empty it grows as it is written;
// created over bytes it keeps their length fixed and is writable only when asked for.
class MemoryStream final : public Stream {
public:
    MemoryStream();
    explicit MemoryStream(std::vector<uint8_t> bytes, bool writable = true);
    using Stream::Dispose;

    bool CanRead() const override { return open_; }
    bool CanSeek() const override { return open_; }
    bool CanWrite() const override { return open_ && writable_; }
    int64_t Length() const override;
    int64_t Position() const override;
    void SetPosition(int64_t value) override;
    [[nodiscard]] int32_t Read(std::vector<uint8_t>& buffer, int32_t offset,
                               int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t value) override;
    void Write(const std::vector<uint8_t>& buffer, int32_t offset, int32_t count) override;
    void Flush() override {}

    // A copy of the bytes from the start to Length.
    std::vector<uint8_t> ToArray() const;

protected:
    void Dispose(bool disposing) override;

private:
    void CheckOpen() const;

    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
    bool writable_ = true;
    bool expandable_ = true;
    bool open_ = true;
};

}  // namespace runtime
