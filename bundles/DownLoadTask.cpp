#include "bundles/DownLoadTask.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetLogHelper.h"
#include "bundles/DownloadBundleHelper.h"
#include "bundles/UrlEscape.h"
#include "bundles/VerifyHelper.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"

namespace Tarqo {

namespace fs = std::filesystem;

std::shared_ptr<DownLoadTask> DownLoadShared::Next() {
    for (auto& [package, queue] : queues) {
        if (!queue.empty()) {
            auto next = std::move(queue.front());
            queue.pop_front();
            return next;
        }
    }
    return nullptr;
}

bool DownLoadTask::WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    static std::atomic<uint64_t> counter{0};
    std::string temp =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

task::Task<bool> DownLoadTask::Write(const std::string& path,
                                     std::shared_ptr<std::vector<uint8_t>> bytes) {
    if (bytes->size() <= kSyncWriteLimit) co_return WriteFileAtomically(path, *bytes);
    // Large bodies are written on a worker; the chain resumes on the main thread.
    task::CompletionSource<bool> written;
    std::thread([path, bytes, written]() mutable {
        bool ok = WriteFileAtomically(path, *bytes);
        engine::Engine::Post([written, ok]() mutable { written.TrySetResult(ok); });
    }).detach();
    co_return co_await written.GetTask();
}

void DownLoadTask::ChainOn() {
    if (auto next = PackageDownLoadTask->Next()) task::Forget(next->DownLoad());
}

task::Task<void> DownLoadTask::DownLoad() {
    auto self = shared_from_this();  // the chain keeps this task alive
    auto info = UpdateBundleDataInfo;
    try {
        if (info->Cancel) co_return;
        const std::string local = LocalBundleName(FileName);
        const std::string url =
            BundleFileUrl(AssetComponentConfig::BundleServerUrl, PackegName, FileName);
        const std::string path = DownLoadPackagePath + "/" + local;
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);

        const double start = engine::Time::realTimeSinceStartAsDouble();
        const int64_t size = FileSize;
        const uint32_t crc = FileCrc;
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
            });
        if (!body) info->CancelUpdate();
        if (info->Cancel) co_return;

        const double elapsed = engine::Time::realTimeSinceStartAsDouble() - start;
        info->AddSpeedQueue(UpdateBundleDataInfo::SpeedSample(body->size(), elapsed));

        auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(*body));
        bool written = co_await Write(path, bytes);
        if (info->Cancel) co_return;
        if (!written) {
            AssetLogHelper::LogError("写入文件失败: " + path);
            info->CancelUpdate();
            co_return;
        }
        info->AddCRCFileInfo(PackegName, FileName, crc);
        info->FinishUpdateSize += static_cast<int64_t>(bytes->size());
        info->FinishDownLoadBundleCount += 1;
        ChainOn();
        if (info->FinishDownLoadBundleCount >= PackageDownLoadTask->total) {
            info->FinishUpdate = true;
            PackageDownLoadTask->done.TrySetResult();
        }
    } catch (...) {
        AssetLogHelper::LogError("下载资源失败: " + FileName);
        info->CancelUpdate();
    }
}

}  // namespace Tarqo
