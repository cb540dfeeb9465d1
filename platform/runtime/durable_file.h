// Durable file writes: the one way files are replaced (downloaded bundles, package files, the
// settings store, FileMgr, the packer) and log lines appended. A replacement writes a temporary
// file beside the target, flushes and fsyncs it, renames it over the target and fsyncs the
// folder: a crash or a power loss leaves the old file or the new one, whole, and a log line
// appended after the replacement returned never vouches for a file that is not on disk.
//
// The file-system calls go through a FileLayer, which tests replace to record the order of the
// calls or to fail one of them. Thread-safe: any thread may write (large downloads are written on
// a worker); an installed layer must be thread-safe too.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

// The calls of durable writes, with POSIX meaning (-1 and errno on failure). The base class makes
// them.
class FileLayer {
public:
    virtual ~FileLayer() = default;
    [[nodiscard]] virtual int Open(const std::string& path, int flags, int mode);
    [[nodiscard]] virtual ssize_t Write(int fd, const void* data, size_t size);
    [[nodiscard]] virtual int Sync(int fd);
    [[nodiscard]] virtual int Close(int fd);
    [[nodiscard]] virtual int Rename(const std::string& from, const std::string& to);
    [[nodiscard]] virtual int Unlink(const std::string& path);
    // Makes the folder's entries durable (a rename inside it).
    [[nodiscard]] virtual int SyncFolder(const std::string& folder);

    // The layer in use: the POSIX one unless a test installed another.
    static FileLayer& Current();
};

// Installs a layer until the guard ends (tests; one at a time).
class ScopedFileLayer {
public:
    explicit ScopedFileLayer(FileLayer& layer);
    ~ScopedFileLayer();
    ScopedFileLayer(const ScopedFileLayer&) = delete;
    ScopedFileLayer& operator=(const ScopedFileLayer&) = delete;

private:
    FileLayer* previous_;
};

// One replacement in two steps, for a writer that writes on one thread and decides on another
// whether to commit (a download cancelled meanwhile does not). The folder must exist.
class FileReplacement {
public:
    explicit FileReplacement(std::string path);
    // Removes the temporary file unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Writes the bytes to a new temporary file beside the target, then flushes and fsyncs it.
    [[nodiscard]] bool Write(std::span<const uint8_t> bytes);
    // Renames the written temporary file over the target and fsyncs the folder.
    [[nodiscard]] bool Commit();
    // Why the last step failed, naming the file.
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    bool Fail(const char* what, const std::string& file);
    void RemoveTemporary();

    std::string path_;
    std::string temp_;
    std::string error_;
    bool written_ = false;
    bool committed_ = false;
};

// Replaces the file at `path` by `bytes` in both steps. False, with the reason in `error` when
// given, when a step failed; the file at `path` is then as it was, unless only the folder's
// sync failed after the rename.
[[nodiscard]] bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes,
                               std::string* error = nullptr);
[[nodiscard]] bool ReplaceFile(const std::string& path, std::string_view text,
                               std::string* error = nullptr);

// Whether a file name is that of a replacement's temporary file ("<name>.tmp-<pid>-<n>").
bool IsTemporaryFileName(std::string_view fileName);
// Removes the temporary files that replacements of a killed process left in `folder` and its
// subfolders; gives how many. A temporary of a process that still runs (another player on the
// same folder) or that one of this process's replacements still owns stays. A folder that
// cannot be read is skipped.
std::size_t RemoveLeftoverTemporaries(const std::string& folder);

// A log file opened for appending (created when missing). Appended text is kept in memory until
// Flush hands it to the system in one write; nothing is fsynced.
class AppendFile {
public:
    explicit AppendFile(const std::string& path);
    // Flushes and closes.
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Append(std::string_view text);
    // False when the file is not open or the write failed (the text is then dropped).
    [[nodiscard]] bool Flush();
    void Close();

private:
    std::string path_;
    int fd_ = -1;
    std::string pending_;
};

}  // namespace runtime
