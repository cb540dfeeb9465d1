// One bundle file of a running download: fetches it (checked against the server's size and
// CRC-32), replaces the local file durably (runtime::FileReplacement), then logs its CRC, then
// starts the next waiting file of the shared queues. Main thread; large bodies are written to
// their temporary files on the body writer's thread and committed back on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bundles/DownloadBundleHelper.h"
#include "bundles/UpdateBundleDataInfo.h"
#include "platform/runtime/durable_file.h"
#include "platform/task/task.h"

namespace Tarqo {

class DownLoadTask;

// What the chains of one download share: per package, in package order, how far its files (in
// the update's PackageNeedUpdateBundlesInfos) have been taken; and the completion signal. A
// file's task is made when a chain takes it, so a listing of millions of files costs a cursor.
struct DownLoadShared : std::enable_shared_from_this<DownLoadShared> {
    struct Queue {
        std::string package;
        std::string folder;  // HotfixPath/package
        std::size_t next = 0;
    };
    std::vector<Queue> queues;
    task::CompletionSource<void> done;
    int32_t total = 0;  // files queued
    // Takes the first waiting file of the first package that has one; null when none is left.
    std::shared_ptr<DownLoadTask> Next(const std::shared_ptr<Tarqo::UpdateBundleDataInfo>& info);
};

class DownLoadTask : public std::enable_shared_from_this<DownLoadTask> {
public:
    // Bodies above this size are written off the main thread.
    static constexpr std::size_t kSyncWriteLimit = 2 * 1024 * 1024;
    // Lets the body writer's thread write what it was given, then joins it (before shutdown; the
    // next large body starts it again). Main thread.
    static void FinishWrites();
    // Writes the body to its temporary file: inside the call up to kSyncWriteLimit, else on the
    // body writer's thread, resuming on the main thread in a later frame; false (logged) when
    // that failed.
    static task::Task<bool> Write(std::shared_ptr<runtime::FileReplacement> file,
                                  std::shared_ptr<std::vector<uint8_t>> bytes);

    std::shared_ptr<Tarqo::UpdateBundleDataInfo> UpdateBundleDataInfo;
    std::shared_ptr<DownLoadShared> PackageDownLoadTask;  // the queues and the signal
    std::string PackegName;
    std::string DownLoadPackagePath;  // HotfixPath/package
    std::string FileName;             // as listed, "\" between subfolders
    int64_t FileSize = 0;
    uint32_t FileCrc = 0;  // the server's CRC of the file

    // Downloads this file, then chains on. Never fails: every failure cancels the update. The
    // chain's next file is taken when this one's transfer starts and its transfer is lined up
    // behind this one, so it starts the moment this one ends; the chain still handles the files
    // one after another.
    task::Task<void> DownLoad();

private:
    std::string Url() const;
    // No byte more than listed (0 would mean no bound; the check refuses a wrong length).
    uint64_t Limit() const;
    // Lets go of the lined-up next file when the chain ends here.
    void DropNext();

    void ChainOn();

    // This file's first attempt, sent by the previous file of the chain, and the counter of its
    // bytes.
    std::shared_ptr<DownloadBundleHelper::Sent> sent_;
    DownloadBundleHelper::ReceivedCounter counter_;
    std::shared_ptr<DownLoadTask> next_;  // the chain's next file, lined up behind this one
};

}  // namespace Tarqo
