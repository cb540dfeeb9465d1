#include "bundles/DownLoadTask.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetLogHelper.h"
#include "bundles/DownloadBundleHelper.h"
#include "bundles/UrlEscape.h"
#include "bundles/VerifyHelper.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"

namespace Tarqo {

namespace fs = std::filesystem;

std::shared_ptr<DownLoadTask> DownLoadShared::Next(
    const std::shared_ptr<Tarqo::UpdateBundleDataInfo>& info) {
    for (auto& queue : queues) {
        const auto* files = info->PackageNeedUpdateBundlesInfos.Find(queue.package);
        if (!files || queue.next >= files->size()) continue;
        const std::size_t at = queue.next++;
        const auto& [file, size] = *(files->begin() + static_cast<std::ptrdiff_t>(at));
        auto task = std::make_shared<DownLoadTask>();
        task->UpdateBundleDataInfo = info;
        task->PackageDownLoadTask = shared_from_this();
        task->PackegName = queue.package;
        task->DownLoadPackagePath = queue.folder;
        task->FileName = file;
        task->FileSize = size;
        auto crcs = info->PackageNeedUpdateBundlesCrcs.find(queue.package);
        if (crcs != info->PackageNeedUpdateBundlesCrcs.end() && at < crcs->second.size())
            task->FileCrc = crcs->second[at];
        return task;
    }
    return nullptr;
}

namespace {

// The thread that writes large bodies to their temporary files, so that the frame goes on. One
// thread for the process, started by the first job; Finish lets it write what it was given and
// joins it (the exit does too).
class BodyWriter {
public:
    static BodyWriter& Instance() {
        static BodyWriter writer;
        return writer;
    }
    ~BodyWriter() { Finish(); }

    void Submit(std::function<void()> job) {
        std::lock_guard hold(lock_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) {
            stop_ = false;
            thread_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

    void Finish() {
        std::thread thread;
        {
            std::lock_guard hold(lock_);
            stop_ = true;
            thread = std::move(thread_);
        }
        wake_.notify_one();
        if (thread.joinable()) thread.join();
    }

private:
    void Run() {
        std::unique_lock hold(lock_);
        for (;;) {
            wake_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and everything is written
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            hold.unlock();
            job();
            job = nullptr;  // what it holds goes here, off the lock
            hold.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

void DownLoadTask::FinishWrites() {
    BodyWriter::Instance().Finish();
}

task::Task<bool> DownLoadTask::Write(std::shared_ptr<runtime::FileReplacement> file,
                                     std::shared_ptr<std::vector<uint8_t>> bytes) {
    if (bytes->size() <= kSyncWriteLimit) co_return file->Write(*bytes);
    // The chain resumes on the main thread once the body is on disk.
    task::CompletionSource<bool> written;
    BodyWriter::Instance().Submit([file, bytes, written]() mutable {
        bool ok = file->Write(*bytes);
        engine::Engine::Post([written, ok]() mutable { written.TrySetResult(ok); });
    });
    co_return co_await written.GetTask();
}

void DownLoadTask::ChainOn() {
    auto next = next_ ? std::move(next_) : PackageDownLoadTask->Next(UpdateBundleDataInfo);
    if (next) task::Forget(next->DownLoad());
}

void DownLoadTask::DropNext() {
    if (next_) DownloadBundleHelper::Drop(next_->sent_);
    next_.reset();
}

std::string DownLoadTask::Url() const {
    return BundleFileUrl(AssetComponentConfig::BundleServerUrl, PackegName, FileName);
}

uint64_t DownLoadTask::Limit() const {
    return static_cast<uint64_t>(std::max<int64_t>(FileSize, 0)) + (FileSize <= 0 ? 1 : 0);
}

namespace {

// Counts a file's received bytes in the update's progress until its chain ends (by then the file
// is finished and counted as such, or failed).
class CountedTransfer {
public:
    CountedTransfer(std::shared_ptr<UpdateBundleDataInfo> info, int64_t size,
                    DownloadBundleHelper::ReceivedCounter received)
        : info_(std::move(info)),
          received_(received ? std::move(received) : std::make_shared<std::atomic<uint64_t>>(0)) {
        info_->AddTransfer(received_, size);
    }
    ~CountedTransfer() { info_->RemoveTransfer(received_); }
    CountedTransfer(const CountedTransfer&) = delete;
    CountedTransfer& operator=(const CountedTransfer&) = delete;
    const DownloadBundleHelper::ReceivedCounter& received() const { return received_; }

private:
    std::shared_ptr<UpdateBundleDataInfo> info_;
    DownloadBundleHelper::ReceivedCounter received_;
};

}  // namespace

task::Task<void> DownLoadTask::DownLoad() {
    auto self = shared_from_this();  // the chain keeps this task alive
    auto info = UpdateBundleDataInfo;
    try {
        if (info->Cancel) {
            DownloadBundleHelper::Drop(sent_);
            co_return;
        }
        const std::string local = LocalBundleName(FileName);
        const std::string url = Url();
        const std::string path = DownLoadPackagePath + "/" + local;
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);

        const double start = engine::Time::realTimeSinceStartAsDouble();
        const int64_t size = FileSize;
        const uint32_t crc = FileCrc;
        CountedTransfer transfer(info, size, std::move(counter_));
        auto own = sent_ ? std::move(sent_)
                         : DownloadBundleHelper::Send(url, transfer.received(), Limit());
        // The chain's next file starts the moment this transfer ends.
        next_ = PackageDownLoadTask->Next(info);
        if (next_) {
            next_->counter_ = std::make_shared<std::atomic<uint64_t>>(0);
            next_->sent_ =
                DownloadBundleHelper::Send(next_->Url(), next_->counter_, next_->Limit(), own);
        }
        auto body = co_await DownloadBundleHelper::DownloadDataByUrl(
            url,
            [size, crc](const DownloadBundleHelper::Bytes& bytes, uint32_t got, std::string& why) {
                if (static_cast<int64_t>(bytes.size()) != size) {
                    why = "size " + std::to_string(bytes.size()) + " instead of " +
                          std::to_string(size);
                    return false;
                }
                if (got != crc) {
                    why = "CRC " + std::to_string(got) + " instead of " + std::to_string(crc);
                    return false;
                }
                return true;
            },
            transfer.received(), Limit(), std::move(own));
        if (!body) info->CancelUpdate();
        if (info->Cancel) {
            DropNext();
            co_return;
        }

        const double elapsed = engine::Time::realTimeSinceStartAsDouble() - start;
        info->AddSpeedQueue(UpdateBundleDataInfo::SpeedSample(body->size(), elapsed));

        auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(*body));
        auto file = std::make_shared<runtime::FileReplacement>(path);
        bool written = co_await Write(file, bytes);
        // Cancelled meanwhile: nothing is committed (the temporary file goes with `file`), so the
        // CRC log, closed by the cancel, still tells the truth about the file at `path`.
        if (info->Cancel) {
            DropNext();
            co_return;
        }
        if (!written || !file->Commit()) {
            AssetLogHelper::LogError("写入文件失败: " + file->error());
            if (AssetComponent::LocalWriteFailure.empty())
                AssetComponent::LocalWriteFailure = file->error();
            info->CancelUpdate();
            DropNext();
            co_return;
        }
        // The file is in place; without its log line the next check only fetches it again.
        if (!info->AddCRCFileInfo(PackegName, FileName, crc)) {
            AssetLogHelper::LogError("写入CRC日志失败: " + FileName);
        }
        info->FinishUpdateSize += static_cast<int64_t>(bytes->size());
        info->FinishDownLoadBundleCount += 1;
        ChainOn();
        if (info->FinishDownLoadBundleCount >= PackageDownLoadTask->total) {
            info->FinishUpdate = true;
            PackageDownLoadTask->done.TrySetResult();
        }
    } catch (...) {
        AssetLogHelper::LogError("下载资源失败: " + FileName);
        DropNext();
        info->CancelUpdate();
    }
}

}  // namespace Tarqo
