// A file layer for tests of durable writes: passes every call on to the real file system and
// records it (call and path, in order), and can fail the calls a rule picks (no effect, errno
// set) or stop all writing from a given call on, as a killed process does. Thread-safe.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/durable_file.h"

namespace testsupport {

class RecordingFileLayer : public runtime::FileLayer {
public:
    struct Call {
        std::string op;  // open, write, sync, close, rename, unlink, syncfolder
        std::string path;
        std::string to;  // rename target
    };
    // Answers true for a call to fail (with EIO); gets the call and its number (from 0).
    using Rule = std::function<bool(const Call& call, std::size_t index)>;

    explicit RecordingFileLayer(Rule fail = nullptr) : fail_(std::move(fail)) {}

    // From the call numbered `index` on, every call fails without touching the disk.
    void KillAt(std::size_t index) {
        std::lock_guard hold(lock_);
        killAt_ = index;
    }
    // Called after each call is recorded, on the calling thread (outside the layer's lock), so
    // a test can wake whatever waits for a call made off its thread.
    void Observe(std::function<void(const Call&)> observer) {
        std::lock_guard hold(lock_);
        observer_ = std::move(observer);
    }
    std::vector<Call> Calls() const {
        std::lock_guard hold(lock_);
        return calls_;
    }
    // Indices of the calls whose op and path match (path empty: any).
    std::vector<std::size_t> Find(const std::string& op, const std::string& path = {}) const {
        std::vector<std::size_t> found;
        auto calls = Calls();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].op == op && (path.empty() || calls[i].path == path)) found.push_back(i);
        }
        return found;
    }

    int Open(const std::string& path, int flags, int mode) override {
        if (Refused({"open", path, {}})) return -1;
        int fd = FileLayer::Open(path, flags, mode);
        std::lock_guard hold(lock_);
        if (fd >= 0) paths_[fd] = path;
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        if (Refused({"write", PathOf(fd), {}})) return -1;
        return FileLayer::Write(fd, data, size);
    }
    int Sync(int fd) override {
        if (Refused({"sync", PathOf(fd), {}})) return -1;
        return FileLayer::Sync(fd);
    }
    int Close(int fd) override {
        // A killed process's descriptors are closed by the system all the same.
        bool refused = Refused({"close", PathOf(fd), {}});
        int rc = FileLayer::Close(fd);
        return refused ? -1 : rc;
    }
    int Rename(const std::string& from, const std::string& to) override {
        if (Refused({"rename", from, to})) return -1;
        return FileLayer::Rename(from, to);
    }
    int Unlink(const std::string& path) override {
        if (Refused({"unlink", path, {}})) return -1;
        return FileLayer::Unlink(path);
    }
    int SyncFolder(const std::string& folder) override {
        if (Refused({"syncfolder", folder, {}})) return -1;
        return FileLayer::SyncFolder(folder);
    }

private:
    std::string PathOf(int fd) const {
        std::lock_guard hold(lock_);
        auto it = paths_.find(fd);
        return it == paths_.end() ? std::string() : it->second;
    }
    bool Refused(Call call) {
        bool refuse = false;
        std::function<void(const Call&)> observer;
        {
            std::lock_guard hold(lock_);
            const std::size_t index = calls_.size();
            calls_.push_back(call);
            refuse = index >= killAt_ || (fail_ && fail_(call, index));
            observer = observer_;
        }
        if (observer) observer(call);
        if (refuse) errno = EIO;
        return refuse;
    }

    mutable std::mutex lock_;
    Rule fail_;
    std::function<void(const Call&)> observer_;
    std::vector<Call> calls_;
    std::map<int, std::string> paths_;
    std::size_t killAt_ = static_cast<std::size_t>(-1);
};

}  // namespace testsupport
