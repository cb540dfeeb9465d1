// One content update from its check to its end: what to fetch per package, the versions, the open
// CRC logs, the smoothed progress and the download speed, and the events through which the update
// flow follows it. Created by AssetComponent::CheckAllBundlePackageUpdate, driven by
// AssetComponent::DownLoadUpdate. Shared (the check hands it out, the download chains hold it).
//
// Main thread only: the download chains and the per-frame progress step touch it between
// completions of engine events.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bundles/NameIndex.h"
#include "bundles/VersionLogs.h"
#include "platform/engine/event.h"
#include "platform/runtime/durable_file.h"

namespace Tarqo {

// A map by name that enumerates in insertion order (packages and files are handled in the order
// the caller and the version file give them). The names are kept once, in the items.
template <class K, class V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    V& operator[](const K& key) {
        if (V* found = Find(key)) return *found;
        items_.emplace_back(key, V{});
        index_.Insert(static_cast<uint32_t>(items_.size() - 1), NameOf());
        return items_.back().second;
    }
    const V* Find(std::string_view key) const {
        const uint32_t at = index_.Find(key, NameOf());
        return at == NameIndex::kNone ? nullptr : &items_[at].second;
    }
    V* Find(std::string_view key) {
        const uint32_t at = index_.Find(key, NameOf());
        return at == NameIndex::kNone ? nullptr : &items_[at].second;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    void reserve(std::size_t n) { items_.reserve(n); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() {
        items_.clear();
        index_.clear();
    }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    auto NameOf() const {
        return [this](uint32_t i) -> std::string_view { return items_[i].first; };
    }

    std::vector<value_type> items_;
    NameIndex index_;
};

// File name -> CRC of one package: the names in one buffer, an entry of 12 bytes each and a
// position index, so that a CRC log of millions of lines stays near its own size.
class CrcMap {
public:
    // The CRC of the file, or null.
    const uint32_t* Find(std::string_view file) const;
    // Adds the file unless it is there; an existing entry keeps its value.
    void emplace(std::string_view file, uint32_t crc);
    void insert_or_assign(std::string_view file, uint32_t crc) { (*this)[file] = crc; }
    // The file's CRC, added as 0 when missing.
    uint32_t& operator[](std::string_view file);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        uint32_t offset, length, crc;
    };
    std::string_view NameAt(uint32_t i) const {
        return std::string_view(names_).substr(entries_[i].offset, entries_[i].length);
    }
    std::string names_;
    std::vector<Entry> entries_;
    NameIndex index_;
};

// A package's "CRCLog.txt" opened for appending; lines are flushed only when asked.
class CrcLogWriter {
public:
    explicit CrcLogWriter(const std::string& path);
    bool IsOpen() const { return out_.IsOpen(); }
    // Appends the text and a line feed, after a line feed of its own when the log may end in a
    // torn line (a failed write, of this run or an earlier one). False when the log is not open.
    [[nodiscard]] bool WriteLine(std::string_view line);
    [[nodiscard]] bool Flush();
    void Close() { out_.Close(); }

private:
    runtime::AppendFile out_;
    bool newLineFirst_ = false;
};

class UpdateBundleDataInfo {
public:
    using PackageType = BundlePackageType;

    UpdateBundleDataInfo();
    ~UpdateBundleDataInfo();
    UpdateBundleDataInfo(const UpdateBundleDataInfo&) = delete;
    UpdateBundleDataInfo& operator=(const UpdateBundleDataInfo&) = delete;

    bool NeedUpdate = false;
    int64_t NeedUpdateSize = 0;
    bool Cancel = false;
    OrderedMap<std::string, OrderedMap<std::string, int64_t>> PackageNeedUpdateBundlesInfos;
    std::map<std::string, std::array<int32_t, 2>> PackageToVersion;
    std::map<std::string, PackageType> PackageToType;
    std::string UpdateTime;
    std::map<std::string, CrcMap> PackageCRCDictionary;
    std::map<std::string, std::shared_ptr<CrcLogWriter>> PackageCRCFile;
    // The server's CRC of every file to download, per package, in the order of the package's
    // files in PackageNeedUpdateBundlesInfos: what each download is checked against.
    std::map<std::string, std::vector<uint32_t>> PackageNeedUpdateBundlesCrcs;
    int64_t FinishUpdateSize = 0;
    bool FinishUpdate = false;
    int32_t NeedDownLoadBundleCount = 0;
    int32_t FinishDownLoadBundleCount = 0;
    float SmoothProgress = 0;
    int32_t speedAvgCount = 10;

    // Events: ProgressCallback (percent), DownLoadFinishCallback, DownLoadSpeedCallback (bytes
    // per second), ErrorCancelCallback. Subscribe with Add, unsubscribe with Remove.
    engine::Event<float> ProgressCallback;
    engine::Event<> DownLoadFinishCallback;
    engine::Event<int32_t> DownLoadSpeedCallback;
    engine::Event<> ErrorCancelCallback;

    // Raw progress in percent, within 0..100: the bytes received (ReceivedBytes) over the update
    // size. With nothing to count by size (only empty files) it counts files.
    float Progress() const;
    // Bytes of the finished files plus those received so far by the transfers in flight (each
    // counted up to its file's size).
    int64_t ReceivedBytes() const;
    // A transfer in flight: its received-bytes counter, raised by the transfer thread, and the
    // size of its file. Added and removed by the download chains.
    using ReceivedCounter = std::shared_ptr<const std::atomic<uint64_t>>;
    void AddTransfer(ReceivedCounter received, int64_t size);
    void RemoveTransfer(const ReceivedCounter& received);
    // One frame of the smoothed progress: moves deltaTime / 0.1 s of the way to the raw progress
    // (100 once every file is in), never back (a retry starts its file's bytes again), and
    // raises ProgressCallback. Also measures the byte rate over half-second windows.
    void UpdateProgress(float deltaTime);

    // While files are coming, the bytes received per second over the last measured window of the
    // progress frames; before the first window and once every file is in, the mean of the kept
    // samples times the number of parallel chains; 0 without either.
    int32_t DownLoadSpeed() const;
    void AddSpeedQueue(int32_t speed);
    const std::vector<int32_t>& SpeedSamples() const { return downLoadSpeedQueue_; }
    // One chain's sample: bytes over seconds, 0 when no time has passed.
    static int32_t SpeedSample(uint64_t bytes, double seconds);

    // {local version, server version}; null (after a message) outside Build mode or for a
    // package the update does not hold.
    std::optional<std::array<int32_t, 2>> GetVersion(const std::string& bundlePackageName) const;

    // Records a received file's CRC in memory and appends (and flushes) its line in the package's
    // CRC log. Answers false when the line could not be written.
    [[nodiscard]] bool AddCRCFileInfo(const std::string& bundlePackageName,
                                      const std::string& fileName, uint32_t crc);

    // Cancels once: sets Cancel, raises ErrorCancelCallback, closes the CRC logs, leaves the
    // per-frame tick and drops every subscriber.
    void CancelUpdate();

    // Set by the download while its progress step is on the per-frame tick; run (once) to take
    // it off.
    std::function<void()> detachFromTick;
    // Set by the download: ends its wait when the update is cancelled (run after the clean-up).
    std::function<void()> onCancelled;
    // Leaves the tick and closes the CRC logs (the end of a download that was not cancelled).
    void CloseCrcLogs();
    void DetachFromTick();

private:
    void DestroySelf();

    std::vector<int32_t> downLoadSpeedQueue_;  // oldest first
    std::vector<std::pair<ReceivedCounter, int64_t>> transfers_;
    // The byte-rate window of UpdateProgress: bytes at its start, frame time so far, and the
    // last window's rate (-1 before the first).
    int64_t windowBytes_ = -1;
    float windowTime_ = 0;
    int32_t liveSpeed_ = -1;
};

}  // namespace Tarqo
