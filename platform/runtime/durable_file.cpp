/*
 * Replaces a file's contents by writing a temporary beside it, syncing that, renaming it over the
 * target and syncing the folder, so a crash should leave either the old or the new contents. Write
 * must succeed before Commit, and a temporary that is not committed is removed on failure or
 * destruction. A process-wide set of live temporaries lets the leftover sweep tell abandoned files
 * from ones still in use. Appending is separate: text is buffered in memory and reaches the file
 * on Flush or Close. System calls that change files go through the installed FileLayer.
 */
#include "platform/runtime/durable_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

namespace runtime {

namespace fs = std::filesystem;

namespace {

FileLayer& PosixLayer() {
    static FileLayer layer;
    return layer;
}

std::atomic<FileLayer*>& Installed() {
    static std::atomic<FileLayer*> layer{nullptr};
    return layer;
}

std::string FolderOf(const std::string& path) {
    // A bare file name has an empty parent path, which stands for the working directory.
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string TemporaryNameFor(const std::string& path) {
    static std::atomic<uint64_t> counter{0};
    // The process id separates processes and the counter separates replacements within one.
    // Keeping the target's folder lets the rename stay within one file system.
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// This process's temporaries that a replacement still owns (being written, or written and not
// yet committed): the sweep leaves them alone.
struct LiveTemporaries {
    std::mutex lock;
    std::set<std::string> paths;
};
LiveTemporaries& Live() {
    static LiveTemporaries live;
    return live;
}
void AddLive(const std::string& path) {
    std::lock_guard hold(Live().lock);
    Live().paths.insert(path);
}
void DropLive(const std::string& path) {
    std::lock_guard hold(Live().lock);
    Live().paths.erase(path);
}
bool IsLive(const std::string& path) {
    std::lock_guard hold(Live().lock);
    return Live().paths.count(path) > 0;
}

// The process id in a temporary's name ("<name>.tmp-<pid>-<n>"); 0 when it does not parse.
pid_t OwnerOf(std::string_view name) {
    std::size_t dash = name.rfind('-');
    std::size_t tmp = name.rfind(".tmp-", dash);
    if (dash == std::string_view::npos || tmp == std::string_view::npos) return 0;
    long long pid = 0;
    for (char c : name.substr(tmp + 5, dash - tmp - 5)) {
        if (c < '0' || c > '9' || pid > 1'000'000'000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return static_cast<pid_t>(pid);
}

// Whether the temporary may belong to a write still going on: one of this process's that a
// replacement owns, or one of another process that is still running.
bool MayBeInUse(const std::string& path, std::string_view name) {
    const pid_t owner = OwnerOf(name);
    // To kill, zero and negative ids mean process groups, so they must not reach the probe below.
    if (owner <= 0) return false;
    if (owner == ::getpid()) return IsLive(path);
    // Signal 0 delivers nothing and only checks that the process exists; EPERM means it does but
    // belongs to another user.
    return ::kill(owner, 0) == 0 || errno == EPERM;
}

[[nodiscard]] bool WriteAll(FileLayer& layer, int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = layer.Write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller's error
            // message.
            if (n == 0) errno = EIO;
            return false;
        }
        // A write may take only part of the data; the loop goes on with the rest.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int FileLayer::Open(const std::string& path, int flags, int mode) {
    return ::open(path.c_str(), flags, mode);
}

ssize_t FileLayer::Write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int FileLayer::Sync(int fd) {
    return ::fsync(fd);
}

int FileLayer::Close(int fd) {
    return ::close(fd);
}

int FileLayer::Rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}

int FileLayer::Unlink(const std::string& path) {
    return ::unlink(path.c_str());
}

int FileLayer::SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = ::fsync(fd);
    // Some file systems cannot sync a folder; their renames are as durable as they get.
    if (rc != 0 && errno == EINVAL) rc = 0;
    // close may overwrite errno, which the caller reads to report a failed sync.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return rc;
}

FileLayer& FileLayer::Current() {
    FileLayer* layer = Installed().load(std::memory_order_acquire);
    return layer ? *layer : PosixLayer();
}

ScopedFileLayer::ScopedFileLayer(FileLayer& layer)
    : previous_(Installed().exchange(&layer, std::memory_order_acq_rel)) {}

ScopedFileLayer::~ScopedFileLayer() {
    Installed().store(previous_, std::memory_order_release);
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
    RemoveTemporary();
}

// Reads errno, so it must run before any cleanup that could change it. Returns false so that
// callers can return its result directly.
bool FileReplacement::Fail(const char* what, const std::string& file) {
    error_ = std::string("cannot ") + what + " " + file + ": " + std::strerror(errno);
    return false;
}

void FileReplacement::RemoveTemporary() {
    if (temp_.empty() || committed_) return;
    // Best effort: a failed removal leaves a stray temporary, never a wrong file.
    static_cast<void>(FileLayer::Current().Unlink(temp_));
    DropLive(temp_);
    temp_.clear();
    written_ = false;
}

bool FileReplacement::Write(std::span<const uint8_t> bytes) {
    RemoveTemporary();
    FileLayer& layer = FileLayer::Current();
    temp_ = TemporaryNameFor(path_);
    // Registered before the file exists, so a sweep on another thread never sees it unowned.
    AddLive(temp_);
    // O_EXCL makes the open fail if the name is already taken, rather than write into a file this
    // object did not create.
    int fd = layer.Open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        DropLive(temp_);
        temp_.clear();
        return Fail("write", path_);
    }
    // The data is synced before Commit can rename it; otherwise a crash could leave the final name
    // on incomplete contents.
    bool ok = WriteAll(layer, fd, bytes.data(), bytes.size()) && layer.Sync(fd) == 0;
    int saved = errno;
    // A close error counts as a failed write, but does not hide the errno of an earlier failure.
    if (layer.Close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        errno = saved;
        Fail("write", path_);
        RemoveTemporary();
        return false;
    }
    written_ = true;
    return true;
}

bool FileReplacement::Commit() {
    if (!written_ || committed_) {
        errno = EINVAL;
        return Fail("replace", path_);
    }
    FileLayer& layer = FileLayer::Current();
    if (layer.Rename(temp_, path_) != 0) {
        Fail("replace", path_);
        RemoveTemporary();
        return false;
    }
    committed_ = true;
    DropLive(temp_);
    const std::string folder = FolderOf(path_);
    // The rename has already happened here, so false means that the new contents are in place but
    // may not survive a power loss.
    if (layer.SyncFolder(folder) != 0) return Fail("sync the folder", folder);
    return true;
}

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    FileReplacement replacement(path);
    bool ok = replacement.Write(bytes) && replacement.Commit();
    if (!ok && error) *error = replacement.error();
    return ok;
}

bool ReplaceFile(const std::string& path, std::string_view text, std::string* error) {
    return ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                       error);
}

bool IsTemporaryFileName(std::string_view name) {
    // "<name>.tmp-<digits>-<digits>"
    auto digitsBefore = [&](std::size_t end, char stop) -> std::size_t {
        std::size_t i = end;
        while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
        if (i == end || i == 0 || name[i - 1] != stop) return std::string_view::npos;
        return i - 1;
    };
    std::size_t dash = digitsBefore(name.size(), '-');
    if (dash == std::string_view::npos) return false;
    std::size_t dash2 = digitsBefore(dash, '-');
    if (dash2 == std::string_view::npos) return false;
    constexpr std::string_view tag = ".tmp";
    // The strict comparison demands at least one character before the tag, so ".tmp-12-3" is
    // rejected.
    return dash2 > tag.size() && name.substr(dash2 - tag.size(), tag.size()) == tag;
}

std::size_t RemoveLeftoverTemporaries(const std::string& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // An error while walking ends the sweep quietly; the count covers what was removed until then.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (!IsTemporaryFileName(name) || MayBeInUse(it->path().string(), name)) continue;
        if (FileLayer::Current().Unlink(it->path().string()) == 0) ++removed;
    }
    return removed;
}

AppendFile::AppendFile(const std::string& path)
    : path_(path),
      fd_(FileLayer::Current().Open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666)) {}

AppendFile::~AppendFile() {
    Close();
}

void AppendFile::Append(std::string_view text) {
    if (IsOpen()) pending_.append(text);
}

bool AppendFile::Flush() {
    if (!IsOpen()) return false;
    // The buffer is emptied before writing, so text from a failed flush is not written again by a
    // later one.
    std::string text = std::move(pending_);
    pending_.clear();
    return WriteAll(FileLayer::Current(), fd_, reinterpret_cast<const uint8_t*>(text.data()),
                    text.size());
}

void AppendFile::Close() {
    if (!IsOpen()) return;
    // Best effort: writers flush what must reach the file themselves; nobody is left to tell.
    static_cast<void>(Flush());
    static_cast<void>(FileLayer::Current().Close(fd_));
    // Makes a repeated Close, such as the destructor's after an explicit one, do nothing.
    fd_ = -1;
}

}  // namespace runtime
