// The update side of AssetComponent: the package update check against the
// content server and the parallel download of the changed bundle files.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetLogHelper.h"
#include "bundles/DownLoadTask.h"
#include "bundles/DownloadBundleHelper.h"
#include "bundles/NameIndex.h"
#include "bundles/NameValidator.h"
#include "bundles/UrlEscape.h"
#include "bundles/VerifyHelper.h"
#include "bundles/VersionLogs.h"
#include "platform/engine/web_request.h"
#include "platform/runtime/durable_file.h"

namespace Tarqo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersionFile = "VersionLogs.txt";
constexpr const char* kCrcLogFile = "CRCLog.txt";
constexpr const char* kManifests[] = {"FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"};
constexpr int kCrcBatch = 5;  // local reads in flight at once in the deep calculation

// The check's time as the CRC log records it.
std::string NowText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
}

// A GET through the engine's web request: the body text (shared, so that awaiting it copies no
// text), or null when the read failed.
task::Task<std::shared_ptr<const std::string>> ReadText(std::string location) {
    auto request = engine::WebRequest::Get(location);
    auto operation = request->SendWebRequest();
    task::CompletionSource<void> done;
    operation->completed(
        [done](engine::WebRequestAsyncOperation&) mutable { done.TrySetResult(); });
    co_await done.GetTask();
    std::shared_ptr<const std::string> text;
    if (request->result() == engine::WebRequestResult::Success)
        text = std::make_shared<const std::string>(request->text());
    request->Dispose();
    co_return text;
}

// A local or shipped version file; unreadable, empty or malformed (a crash
// mid-write) reads as no version at all. Without `files` only the header is kept.
VersionLog LocalVersionLog(std::shared_ptr<const std::string> text, bool files = true) {
    std::optional<VersionLog> log;
    if (text) log = ParseVersionLog(std::move(text), 2);
    if (!log) log = ParseVersionLog(kInitVersionLog, 2);
    if (!files) {
        log->files = {};
        log->text.reset();
    }
    return std::move(*log);
}

[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Versions of both calculations. False when the local copy is newer (nothing is
// scheduled).
bool RecordVersions(UpdateBundleDataInfo& info, const std::string& package,
                    const VersionLog& remote, const VersionLog& local) {
    info.PackageToVersion[package] = {local.version, remote.version};
    info.PackageToType[package] = remote.type;
    if (local.version > remote.version) {
        AssetLogHelper::LogError("Local ver gt Remote ver " + std::to_string(local.version) + ">" +
                                 std::to_string(remote.version) + "\nlocalBundleTime: " +
                                 local.time + "\nremoteBundleTime: " + remote.time +
                                 "\nNote: Find version rewind or forget to increase version");
        return false;
    }
    return true;
}

// The listed files that need a download, by position in the server's listing.
void AddNeeds(UpdateBundleDataInfo& info, const std::string& package, const VersionLog& remote,
              const std::vector<uint32_t>& needed) {
    OrderedMap<std::string, int64_t> needs;
    needs.reserve(needed.size());
    std::vector<uint32_t> crcs;
    crcs.reserve(needed.size());
    for (uint32_t i : needed) {
        const auto& entry = remote.files[i];
        needs[std::string(entry.file)] = entry.size;
        crcs.push_back(entry.crc);
        info.NeedUpdateSize += entry.size;
        info.NeedDownLoadBundleCount += 1;
    }
    info.PackageNeedUpdateBundlesInfos[package] = std::move(needs);
    info.PackageNeedUpdateBundlesCrcs[package] = std::move(crcs);
}

// The package file as the server lists it, read from the downloaded copy (if
// any).
std::string DownloadedPath(const std::string& package, std::string_view file) {
    return PathJoin(PathJoin(AssetComponentConfig::HotfixPath(), package), LocalBundleName(file));
}

// The listed files by package in the check's order; a chain makes a file's task when it takes it.
std::shared_ptr<DownLoadShared> QueueDownloads(const std::shared_ptr<UpdateBundleDataInfo>& info) {
    auto shared = std::make_shared<DownLoadShared>();
    for (const auto& [package, files] : info->PackageNeedUpdateBundlesInfos) {
        const std::string folder = PathJoin(AssetComponentConfig::HotfixPath(), package);
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Said with its own reason here, not later as a log file that cannot be found.
        if (ec) throw std::runtime_error("cannot make the folder " + folder + ": " + ec.message());
        runtime::RemoveLeftoverTemporaries(folder);
        shared->queues.push_back({package, folder, 0});
        shared->total += static_cast<int32_t>(files.size());
    }
    return shared;
}

// Starts the parallel chains and the progress tick; with nothing queued the download is done at
// once.
void StartDownloads(const std::shared_ptr<UpdateBundleDataInfo>& info,
                    const std::shared_ptr<DownLoadShared>& shared) {
    info->onCancelled = [shared] { shared->done.TrySetResult(); };
    if (shared->total == 0) {
        info->FinishUpdate = true;
        shared->done.TrySetResult();
    }
    // Every chain takes its first file before any starts: a starting chain lines up its next
    // file from what is left.
    const int chains = std::max(1, AssetComponentConfig::MaxDownLoadCount);
    std::vector<std::shared_ptr<DownLoadTask>> heads;
    for (int i = 0; i < chains; ++i) {
        auto next = shared->Next(info);
        if (!next) break;
        heads.push_back(std::move(next));
    }
    for (auto& head : heads) task::Forget(head->DownLoad());
    if (!info->Cancel && !info->FinishUpdate && shared->total > 0) {
        std::weak_ptr<UpdateBundleDataInfo> weak = info;
        auto token = AssetComponent::DownLoadAction.Add([weak](float deltaTime) {
            if (auto alive = weak.lock()) alive->UpdateProgress(deltaTime);
        });
        info->detachFromTick = [token] { AssetComponent::DownLoadAction.Remove(token); };
    }
}

bool IsOriginPackage(const UpdateBundleDataInfo& info, const std::string& package) {
    auto type = info.PackageToType.find(package);
    return type != info.PackageToType.end() && type->second == BundlePackageType::Origin;
}

// The package's manifests (none for an origin package) and version file, by name; nullopt when
// one cannot be had. Everything is fetched before anything is written, so a failure leaves the
// package's manifests and version file as they were.
task::Task<std::optional<UpdateLogTexts>> FetchUpdateLogs(std::string base, bool origin) {
    UpdateLogTexts fetched;
    if (!origin) {
        for (const char* manifest : kManifests) {
            auto bytes = co_await DownloadBundleHelper::DownloadDataByUrl(PathJoin(base, manifest));
            if (!bytes) co_return std::nullopt;
            fetched.emplace_back(manifest, std::string(bytes->begin(), bytes->end()));
        }
    }
    auto version = co_await DownloadBundleHelper::DownloadDataByUrl(
        PathJoin(base, kVersionFile),
        [](const DownloadBundleHelper::Bytes& body, uint32_t, std::string& why) {
            std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
            return ParseVersionLog(text, 3, &why).has_value();
        });
    if (!version) co_return std::nullopt;
    fetched.emplace_back(kVersionFile, std::string(version->begin(), version->end()));
    co_return fetched;
}

}  // namespace

void AssetComponent::CreateUpdateLogFile(const std::string& filePath, const std::string* fileData) {
    std::string text = fileData ? *fileData + "\n" : std::string("\n");
    std::string error;
    if (!runtime::ReplaceFile(filePath, text, &error)) throw std::runtime_error(error);
}

task::Task<std::shared_ptr<const std::string>> AssetComponent::GetRemoteBundlePackageVersionLog(
    std::string bundlePackageName) {
    std::string url =
        PathJoin(PathJoin(AssetComponentConfig::BundleServerUrl, bundlePackageName), kVersionFile);
    auto bytes = co_await DownloadBundleHelper::DownloadDataByUrl(url);
    if (!bytes) {
        AssetLogHelper::LogError(bundlePackageName + "获取更新索引列表失败");
        co_return nullptr;
    }
    co_return std::make_shared<const std::string>(bytes->begin(), bytes->end());
}

task::Task<std::shared_ptr<UpdateBundleDataInfo>> AssetComponent::CheckAllBundlePackageUpdate(
    std::vector<std::pair<std::string, bool>> bundlePackageNames) {
    auto info = std::make_shared<UpdateBundleDataInfo>();
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        info->NeedUpdate = false;
        if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Local) {
            AssetComponentConfig::HotfixPath() = AssetComponentConfig::LocalBundlePath();
        } else {
            AssetLogHelper::LogError("AssetLoadMode = AssetLoadMode.Develop 只能在编辑器下运行");
        }
        co_return info;
    }
    info->UpdateTime = NowText();
    for (const auto& [package, deep] : bundlePackageNames) {
        if (!NameValidator::IsSafeRelativeName(package) ||
            package.find_first_of("/\\") != std::string::npos) {
            AssetLogHelper::LogError("未找到远程分包: " + package);
            continue;
        }
        auto remoteText = co_await GetRemoteBundlePackageVersionLog(package);
        if (!remoteText) {
            AssetLogHelper::LogError("未找到远程分包: " + package);
            continue;
        }
        std::string why;
        auto remote = ParseVersionLog(std::move(remoteText), 3, &why);
        if (!remote) {
            // An error page or a broken file gives no information, like no file at
            // all.
            AssetLogHelper::LogError(package + " VersionLogs.txt: " + why);
            AssetLogHelper::LogError("未找到远程分包: " + package);
            continue;
        }

        const std::string folder = PathJoin(AssetComponentConfig::HotfixPath(), package);
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Said with its own reason here, not later as a log file that cannot be found.
        if (ec) throw std::runtime_error("cannot make the folder " + folder + ": " + ec.message());
        runtime::RemoveLeftoverTemporaries(folder);  // left by a process killed mid-write
        auto& crcs = info->PackageCRCDictionary[package];
        const std::string crcLog = PathJoin(folder, kCrcLogFile);
        std::string logText;
        if (ReadWholeFile(crcLog, logText)) {
            ForEachCrcLogEntry(logText, [&crcs](std::string_view file, uint32_t crc) {
                crcs.insert_or_assign(file, crc);
            });
            logText = std::string();
        } else {
            CreateUpdateLogFile(crcLog, nullptr);
        }
        info->PackageCRCFile[package] = std::make_shared<CrcLogWriter>(crcLog);

        VersionLog local =
            LocalVersionLog(co_await ReadText(BundleFileExistPath(package, kVersionFile)), false);
        if (deep) {
            co_await CalcNeedUpdateBundleFileCRC(info, package, std::move(*remote),
                                                 std::move(local));
        } else {
            co_await CalcNeedUpdateBundle(info, package, std::move(*remote), std::move(local));
        }
    }
    // Any differing bundle file counts, whatever its size; so does a server version above the
    // local one with no file to fetch (a cancelled update, or only manifests changed), so that
    // the manifests and the version file are brought up to date.
    bool newerVersion = false;
    for (const auto& [package, files] : info->PackageNeedUpdateBundlesInfos) {
        auto v = info->PackageToVersion.find(package);
        if (v != info->PackageToVersion.end() && v->second[0] < v->second[1]) newerVersion = true;
    }
    if (info->NeedDownLoadBundleCount >= 1 || newerVersion) {
        info->NeedUpdate = true;
    } else {
        info->CloseCrcLogs();
    }
    co_return info;
}

task::Task<void> AssetComponent::CalcNeedUpdateBundle(std::shared_ptr<UpdateBundleDataInfo> info,
                                                      std::string bundlePackageName,
                                                      VersionLog remote, VersionLog local) {
    const std::string& package = bundlePackageName;
    if (!RecordVersions(*info, package, remote, local)) co_return;
    VersionLog shipped = LocalVersionLog(co_await ReadText(
        PathJoin(PathJoin(AssetComponentConfig::LocalBundlePath(), package), kVersionFile)));
    auto& crcs = info->PackageCRCDictionary[package];
    // The shipped listing is looked up in place, by position.
    NameIndex shippedIndex;
    auto shippedName = [&shipped](uint32_t i) { return shipped.files[i].file; };
    for (uint32_t i = 0; i < shipped.files.size(); ++i) {
        crcs.emplace(shipped.files[i].file, shipped.files[i].crc);
        (void)shippedIndex.Insert(i, shippedName);
    }
    std::vector<uint32_t> needed;
    for (uint32_t i = 0; i < remote.files.size(); ++i) {
        const auto& entry = remote.files[i];
        const uint32_t* known = crcs.Find(entry.file);
        bool need = false;
        if (!known || *known != entry.crc) {
            need = true;
        } else {
            const uint32_t inShipped = shippedIndex.Find(entry.file, shippedName);
            if (inShipped == NameIndex::kNone || shipped.files[inShipped].crc != entry.crc) {
                std::error_code ec;
                need = !fs::exists(DownloadedPath(package, entry.file), ec);
            }
        }
        if (need) needed.push_back(i);
    }
    AddNeeds(*info, package, remote, needed);
}

task::Task<void> AssetComponent::CalcNeedUpdateBundleFileCRC(
    std::shared_ptr<UpdateBundleDataInfo> info, std::string bundlePackageName, VersionLog remote,
    VersionLog local) {
    const std::string& package = bundlePackageName;
    if (!RecordVersions(*info, package, remote, local)) co_return;
    // Results land by position so the download order stays that of the version
    // file.
    std::vector<char> differs(remote.files.size(), 0);
    for (std::size_t first = 0; first < remote.files.size(); first += kCrcBatch) {
        std::size_t last = std::min(remote.files.size(), first + kCrcBatch);
        std::vector<task::Task<void>> batch;
        for (std::size_t i = first; i < last; ++i) {
            batch.push_back(CheckFileCRC(remote.files[i], package, &differs[i]));
        }
        co_await task::WhenAll(std::move(batch));
    }
    std::vector<uint32_t> needed;
    for (uint32_t i = 0; i < remote.files.size(); ++i) {
        if (differs[i]) needed.push_back(i);
    }
    AddNeeds(*info, package, remote, needed);
}

task::Task<void> AssetComponent::CheckFileCRC(VersionEntry remoteVersionDataLine,
                                              std::string bundlePackageName, char* differs) {
    uint32_t crc = co_await VerifyHelper::GetFileCRC32(
        BundleFileExistPath(bundlePackageName, LocalBundleName(remoteVersionDataLine.file)));
    *differs = crc != remoteVersionDataLine.crc ? 1 : 0;
}

task::Task<void> AssetComponent::DownLoadUpdate(std::shared_ptr<UpdateBundleDataInfo> info) {
    co_await DownLoadPackages(info);
    if (info && info->Cancel) ++CancelledDownLoads;
}

bool AssetComponent::WriteUpdateLogFiles(const std::string& folder, const UpdateLogTexts& logs) {
    try {
        for (const auto& [name, text] : logs) CreateUpdateLogFile(PathJoin(folder, name), &text);
    } catch (const std::exception& e) {
        AssetLogHelper::LogError(e.what());
        return false;
    }
    return true;
}

task::Task<void> AssetComponent::DownLoadPackages(std::shared_ptr<UpdateBundleDataInfo> info) {
    if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
        AssetLogHelper::LogError("AssetLoadMode != AssetLoadMode.Build 不需要更新");
        co_return;
    }
    if (!info || info->Cancel) co_return;
    auto shared = QueueDownloads(info);
    StartDownloads(info, shared);
    co_await shared->done.GetTask();
    // Files still waiting (after a cancel) hold the queues they sit in: let them go.
    shared->queues.clear();
    info->onCancelled = nullptr;
    info->CloseCrcLogs();

    for (const auto& [package, files] : info->PackageNeedUpdateBundlesInfos) {
        if (info->Cancel) co_return;
        const std::string folder = PathJoin(AssetComponentConfig::HotfixPath(), package);
        auto logs =
            co_await FetchUpdateLogs(PathJoin(AssetComponentConfig::BundleServerUrl, package),
                                     IsOriginPackage(*info, package));
        if (!logs || !WriteUpdateLogFiles(folder, *logs)) {
            info->CancelUpdate();
            AssetLogHelper::LogError("获取Log表失败, PackageName: " + package);
        }
    }
    if (info->Cancel) co_return;
    info->SmoothProgress = 100;
    info->DetachFromTick();
    info->DownLoadFinishCallback.Invoke();
    AssetLogHelper::LogError("DownLoadUpdate Finish");
}

}  // namespace Tarqo
