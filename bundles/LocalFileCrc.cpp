/*
 * Computes file checksums on one background thread and maps bundle locations to local paths.
 * LocalFileCrc32 queues a path with the singleton CrcWorker and awaits the result, which comes
 * back through engine::Engine::Post. The worker takes files one at a time in submission order, and
 * a mutex guards the queue it shares with its callers.
 */
#include "bundles/LocalFileCrc.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bundles/Crc32.h"
#include "platform/engine/engine.h"

namespace Tarqo {

namespace {

constexpr auto kStayAwake = std::chrono::microseconds(200);

// Only s is lowered, so prefix must already be lower case. The cast matters because std::tolower
// is undefined for negative char values.
bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

// 0 when the file cannot be opened or read to its end.
uint32_t FileCrc(const std::string& path, std::vector<uint8_t>& buffer) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // No final inversion is applied to this running value, so an empty file returns 0xFFFFFFFF,
    // which differs from the 0 of a failed read.
    uint32_t crc = 0xFFFFFFFFu;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived; the same position is tried
            // again.
            if (errno == EINTR) continue;
            crc = 0;
            break;
        }
        crc = Crc32Update(crc, buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return crc;
}

class CrcWorker {
public:
    static CrcWorker& Instance() {
        static CrcWorker worker;
        return worker;
    }

    void Submit(std::string path, std::function<void(uint32_t)> done) {
        {
            std::lock_guard hold(lock_);
            jobs_.emplace_back(std::move(path), std::move(done));
            // Counted under the lock, so the worker cannot pop the job and subtract first, which
            // would wrap the unsigned counter below zero.
            queued_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_one();
    }

private:
    CrcWorker() : thread_([this] { Run(); }) {}
    // Waits for the file being read. Jobs still queued are dropped and their callbacks do not run,
    // because Run tests stop_ before taking the next one.
    ~CrcWorker() {
        {
            std::lock_guard hold(lock_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // A check sends its next files a frame after the last ones came back: waiting that long
    // awake spares each batch the wake-up of a sleeping thread.
    void AwaitNextJob() {
        const auto until = std::chrono::steady_clock::now() + kStayAwake;
        // Only a hint that skips or ends the spin; the wait in Run decides under the lock whether
        // a job exists.
        while (queued_.load(std::memory_order_acquire) == 0) {
            // Pausing 64 times between clock reads keeps the spin from hammering the clock and the
            // shared counter.
            for (int i = 0; i < 64; ++i) Relax();
            if (std::chrono::steady_clock::now() >= until) return;
        }
    }

    static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void Run() {
        // One 256 KiB buffer serves every file, so memory use does not grow with file size.
        std::vector<uint8_t> buffer(256 * 1024);
        for (;;) {
            AwaitNextJob();
            std::pair<std::string, std::function<void(uint32_t)>> job;
            {
                std::unique_lock hold(lock_);
                wake_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
                if (stop_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                queued_.fetch_sub(1, std::memory_order_relaxed);
            }
            // Read outside the lock, so Submit does not block while a large file is processed.
            uint32_t crc = FileCrc(job.first, buffer);
            engine::Engine::Post([done = std::move(job.second), crc] { done(crc); });
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::pair<std::string, std::function<void(uint32_t)>>> jobs_;
    std::atomic<size_t> queued_{0};  // jobs_.size(), readable without the lock
    bool stop_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace

std::optional<std::string> LocalPathOf(const std::string& location) {
    if (location.empty() || location.find('\0') != std::string::npos) return std::nullopt;
    if (StartsWithNoCase(location, "file://")) {
        std::string path = location.substr(7);
        if (path.empty() || path[0] != '/') return std::nullopt;
        return path;
    }
    if (location.find("://") != std::string::npos) return std::nullopt;
    return location;
}

task::Task<uint32_t> LocalFileCrc32(std::string path) {
    task::CompletionSource<uint32_t> crc;
    CrcWorker::Instance().Submit(std::move(path),
                                 [crc](uint32_t value) mutable { crc.TrySetResult(value); });
    co_return co_await crc.GetTask();
}

}  // namespace Tarqo
