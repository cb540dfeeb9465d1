#include "bundles/UpdateBundleDataInfo.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <stdexcept>

#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetLogHelper.h"

namespace Tarqo {

namespace {

// Whether a non-empty file's last byte is something other than a line feed.
bool EndsInsideALine(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    char last = '\n';
    in.get(last);
    return last != '\n';
}

}  // namespace

CrcLogWriter::CrcLogWriter(const std::string& path)
    : out_(path), newLineFirst_(EndsInsideALine(path)) {}

bool CrcLogWriter::Flush() {
    // A failed write may still have put part of its text in the file.
    if (out_.Flush()) return true;
    newLineFirst_ = true;
    return false;
}

bool CrcLogWriter::WriteLine(std::string_view line) {
    if (!out_.IsOpen()) return false;
    if (newLineFirst_) out_.Append("\n");
    newLineFirst_ = false;
    out_.Append(line);
    out_.Append("\n");
    return true;
}

const uint32_t* CrcMap::Find(std::string_view file) const {
    const uint32_t at = index_.Find(file, [this](uint32_t i) { return NameAt(i); });
    return at == NameIndex::kNone ? nullptr : &entries_[at].crc;
}

void CrcMap::emplace(std::string_view file, uint32_t crc) {
    if (!Find(file)) (*this)[file] = crc;
}

uint32_t& CrcMap::operator[](std::string_view file) {
    auto nameOf = [this](uint32_t i) { return NameAt(i); };
    const uint32_t found = index_.Find(file, nameOf);
    if (found != NameIndex::kNone) return entries_[found].crc;
    if (names_.size() + file.size() > UINT32_MAX) throw std::length_error("CRC map too large");
    entries_.push_back(
        {static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(file.size()), 0});
    names_.append(file);
    index_.Insert(static_cast<uint32_t>(entries_.size() - 1), nameOf);
    return entries_.back().crc;
}

UpdateBundleDataInfo::UpdateBundleDataInfo() = default;

UpdateBundleDataInfo::~UpdateBundleDataInfo() {
    CloseCrcLogs();
}

int64_t UpdateBundleDataInfo::ReceivedBytes() const {
    int64_t bytes = FinishUpdateSize;
    for (const auto& [received, size] : transfers_) {
        const uint64_t got = received->load(std::memory_order_relaxed);
        bytes += static_cast<int64_t>(std::min<uint64_t>(got, static_cast<uint64_t>(size)));
    }
    return bytes;
}

void UpdateBundleDataInfo::AddTransfer(ReceivedCounter received, int64_t size) {
    transfers_.emplace_back(std::move(received), std::max<int64_t>(0, size));
}

void UpdateBundleDataInfo::RemoveTransfer(const ReceivedCounter& received) {
    std::erase_if(transfers_, [&](const auto& t) { return t.first == received; });
}

float UpdateBundleDataInfo::Progress() const {
    float progress = 0;
    if (NeedUpdateSize > 0) {
        progress = static_cast<float>(ReceivedBytes()) / static_cast<float>(NeedUpdateSize) * 100;
    } else if (NeedDownLoadBundleCount > 0) {
        progress = static_cast<float>(FinishDownLoadBundleCount) /
                   static_cast<float>(NeedDownLoadBundleCount) * 100;
    } else {
        progress = FinishUpdate ? 100.0f : 0.0f;
    }
    if (!(progress >= 0)) return 0;  // also NaN
    return std::min(progress, 100.0f);
}

void UpdateBundleDataInfo::UpdateProgress(float deltaTime) {
    float progress = 100;
    if (!FinishUpdate) {
        float target = Progress();
        float k = deltaTime > 0 ? std::min(deltaTime / 0.1f, 1.0f) : 0.0f;
        progress = SmoothProgress + k * (target - SmoothProgress);
        progress = std::clamp(std::max(progress, SmoothProgress), 0.0f, 100.0f);
    }
    SmoothProgress = progress;
    constexpr float kSpeedWindow = 0.5f;
    const int64_t bytes = ReceivedBytes();
    if (windowBytes_ < 0 || bytes < windowBytes_) {
        windowBytes_ = bytes;  // the first frame, or a retry took its file's bytes back
        windowTime_ = 0;
    } else if (deltaTime > 0 && (windowTime_ += deltaTime) >= kSpeedWindow) {
        liveSpeed_ = SpeedSample(static_cast<uint64_t>(bytes - windowBytes_), windowTime_);
        windowBytes_ = bytes;
        windowTime_ = 0;
    }
    ProgressCallback.Invoke(progress);
}

int32_t UpdateBundleDataInfo::DownLoadSpeed() const {
    if (liveSpeed_ >= 0 && !FinishUpdate) return liveSpeed_;
    if (downLoadSpeedQueue_.empty()) return 0;
    int64_t sum =
        std::accumulate(downLoadSpeedQueue_.begin(), downLoadSpeedQueue_.end(), int64_t{0});
    int64_t mean = sum / static_cast<int64_t>(downLoadSpeedQueue_.size());
    int64_t speed = mean * std::max(1, AssetComponentConfig::MaxDownLoadCount);
    return static_cast<int32_t>(std::clamp<int64_t>(speed, INT32_MIN, INT32_MAX));
}

void UpdateBundleDataInfo::AddSpeedQueue(int32_t speed) {
    while (!downLoadSpeedQueue_.empty() &&
           static_cast<int32_t>(downLoadSpeedQueue_.size()) >= std::max(1, speedAvgCount)) {
        downLoadSpeedQueue_.erase(downLoadSpeedQueue_.begin());
    }
    downLoadSpeedQueue_.push_back(speed);
    DownLoadSpeedCallback.Invoke(DownLoadSpeed());
}

int32_t UpdateBundleDataInfo::SpeedSample(uint64_t bytes, double seconds) {
    if (!(seconds > 0)) return 0;
    double speed = static_cast<double>(bytes) / seconds;
    if (speed >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(speed);
}

std::optional<std::array<int32_t, 2>> UpdateBundleDataInfo::GetVersion(
    const std::string& bundlePackageName) const {
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        AssetLogHelper::Log("仅Build模式可用获取版本索引");
        return std::nullopt;
    }
    auto it = PackageToVersion.find(bundlePackageName);
    if (it == PackageToVersion.end()) {
        AssetLogHelper::LogError("获取索引号没有找到分包: " + bundlePackageName);
        return std::nullopt;
    }
    return it->second;
}

bool UpdateBundleDataInfo::AddCRCFileInfo(const std::string& bundlePackageName,
                                          const std::string& fileName, uint32_t crc) {
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        AssetLogHelper::LogError("AssetLoadMode != Build 不涉及更新");
        return false;
    }
    auto crcs = PackageCRCDictionary.find(bundlePackageName);
    if (crcs == PackageCRCDictionary.end()) {
        AssetLogHelper::LogError("获取索引号没有找到分包: " + bundlePackageName);
        return false;
    }
    if (Cancel) return false;
    crcs->second.insert_or_assign(fileName, crc);  // the map follows what is on disk
    auto writer = PackageCRCFile.find(bundlePackageName);
    if (writer == PackageCRCFile.end() || !writer->second) return false;
    return writer->second->WriteLine(fileName + "|" + std::to_string(crc) + "|" + UpdateTime) &&
           writer->second->Flush();
}

void UpdateBundleDataInfo::CancelUpdate() {
    if (Cancel) return;
    Cancel = true;
    ErrorCancelCallback.Invoke();
    DestroySelf();
    if (auto wake = std::exchange(onCancelled, nullptr)) wake();
}

void UpdateBundleDataInfo::CloseCrcLogs() {
    for (auto& [name, writer] : PackageCRCFile) {
        if (writer) writer->Close();
    }
    PackageCRCFile.clear();
}

void UpdateBundleDataInfo::DetachFromTick() {
    if (auto detach = std::exchange(detachFromTick, nullptr)) detach();
}

void UpdateBundleDataInfo::DestroySelf() {
    CloseCrcLogs();
    DetachFromTick();
    ProgressCallback.Clear();
    DownLoadFinishCallback.Clear();
    DownLoadSpeedCallback.Clear();
    ErrorCancelCallback.Clear();
}

}  // namespace Tarqo
