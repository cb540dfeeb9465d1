// The update check and the download against the loopback content server: what is scheduled,
// what is fetched, what is written, and how each server fault ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "bundles/DownLoadTask.h"
#include "bundles/DownloadBundleHelper.h"
#include "bundles/VerifyHelper.h"
#include "bundles/VersionLogs.h"
#include "platform/runtime/durable_file.h"
#include "tests/bundles/update/UpdateFixture.h"
#include "tests/support/recording_file_layer.h"

namespace Tarqo::testing {
namespace {

const UpdateFixture::Contents kV2 = {
    {"a.bundle", "first asset"},
    {"ui\\b b.bundle", "second asset, in a subfolder with a space"},
    {"c.bundle", "third asset"},
};

std::vector<std::string> Scheduled(const UpdateBundleDataInfo& info) {
    std::vector<std::string> files;
    if (auto* m = info.PackageNeedUpdateBundlesInfos.Find("Main")) {
        for (const auto& [file, size] : *m) files.push_back(file);
    }
    return files;
}

class UpdateCheckAndDownload : public UpdateFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdateCheckAndDownload, SecondCheckFindsNothingThenOnlyTheChangedFileDownloads) {
    const bool deep = GetParam();
    engine::ScopedLogCapture log;
    BuildServer(2, kV2);

    auto info = Check(deep);
    ASSERT_TRUE(info->NeedUpdate);
    EXPECT_EQ(Scheduled(*info),
              (std::vector<std::string>{"a.bundle", "c.bundle", "ui\\b b.bundle"}));
    EXPECT_EQ(info->NeedDownLoadBundleCount, 3);
    int64_t size = 0;
    for (const char* f : {"a.bundle", "c.bundle", "ui/b b.bundle"})
        size += static_cast<int64_t>(fs::file_size(ServerFile(f)));
    EXPECT_EQ(info->NeedUpdateSize, size);
    EXPECT_EQ((info->PackageToVersion["Main"]), (std::array<int32_t, 2>{0, 2}));

    auto outcome = Download(info);
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(outcome.cancelled, 0);
    EXPECT_TRUE(info->FinishUpdate);
    EXPECT_FLOAT_EQ(info->SmoothProgress, 100);
    for (float p : outcome.progress) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
    for (const char* f : {"a.bundle", "c.bundle", "ui/b b.bundle", "VersionLogs.txt"}) {
        std::string local = ReadText(LocalFile(f));
        std::string served = ReadText(ServerFile(f));
        if (std::string(f) == "VersionLogs.txt") served += "\n";  // stored with one line break
        EXPECT_TRUE(local == served) << f;
    }
    EXPECT_EQ(ReadText(LocalFile("FileLogs.txt")), ReadText(ServerFile("FileLogs.txt")) + "\n");
    auto crcLog = ParseCrcLog(ReadText(LocalFile("CRCLog.txt")));
    EXPECT_EQ(crcLog.size(), 3u);
    std::string served = ReadText(ServerFile("ui/b b.bundle"));
    EXPECT_EQ(crcLog["ui\\b b.bundle"],
              VerifyHelper::GetCRC32(std::vector<uint8_t>(served.begin(), served.end())));
    // The server saw the subfolder path with the space sent as "+".
    bool sawEscaped = false;
    for (const auto& r : server_->Served()) sawEscaped |= r.target == "/Main/ui/b+b.bundle";
    EXPECT_TRUE(sawEscaped);
    EXPECT_TRUE(log->Contains("DownLoadUpdate Finish"));

    auto again = Check(deep);
    EXPECT_FALSE(again->NeedUpdate);
    EXPECT_TRUE(Scheduled(*again).empty());
    EXPECT_TRUE(again->PackageCRCFile.empty());  // closed when nothing is to be downloaded

    auto v3 = kV2;
    v3["c.bundle"] = "third asset, changed";
    BuildServer(3, v3);
    server_->ResetRecords();
    auto changed = Check(deep);
    ASSERT_TRUE(changed->NeedUpdate);
    EXPECT_EQ(Scheduled(*changed), (std::vector<std::string>{"c.bundle"}));
    EXPECT_EQ(Download(changed).finished, 1);
    std::vector<std::string> bundlesServed;
    for (const auto& r : server_->Served()) {
        if (r.path.find(".bundle") != std::string::npos) bundlesServed.push_back(r.path);
    }
    EXPECT_EQ(bundlesServed, (std::vector<std::string>{"Main/c.bundle"}));
    EXPECT_TRUE(ReadText(LocalFile("c.bundle")) == ReadText(ServerFile("c.bundle")));
    EXPECT_FALSE(Check(deep)->NeedUpdate);
}

INSTANTIATE_TEST_SUITE_P(FastAndDeep, UpdateCheckAndDownload, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Deep" : "Fast"; });

using UpdateCheck = UpdateFixture;

TEST_F(UpdateCheck, ShippedCopyThatMatchesTheServerNeedsNothing) {
    BuildShipped(2, kV2);
    BuildServer(2, kV2);
    for (bool deep : {false, true}) {
        auto info = Check(deep);
        EXPECT_FALSE(info->NeedUpdate) << deep;
        EXPECT_TRUE(Scheduled(*info).empty()) << deep;
        // The downloaded copy got an empty CRC log.
        EXPECT_EQ(ReadText(LocalFile("CRCLog.txt")), "\n");
    }
}

TEST_F(UpdateCheck, AChangedEmptyFileIsAnUpdate) {
    BuildShipped(2, kV2);
    BuildServer(2, kV2);
    // The server now lists an empty file that the shipped copy holds with other bytes.
    WriteText(ServerFile("empty.bin"), "");
    WriteText(root_ / "shipped" / "Main" / "empty.bin", "old");
    auto append = [](const fs::path& p, const std::string& line) {
        WriteText(p, ReadText(p) + line);
    };
    append(ServerFile("VersionLogs.txt"), "empty.bin|0|4294967295\n");
    append(root_ / "shipped" / "Main" / "VersionLogs.txt",
           "empty.bin|3|" +
               std::to_string(VerifyHelper::GetCRC32(std::vector<uint8_t>{'o', 'l', 'd'})) + "\n");
    for (bool deep : {false, true}) {
        auto info = Check(deep);
        EXPECT_TRUE(info->NeedUpdate) << deep;
        EXPECT_EQ(info->NeedUpdateSize, 0) << deep;
        EXPECT_EQ(Scheduled(*info), (std::vector<std::string>{"empty.bin"})) << deep;
    }
    auto info = Check(false);
    auto outcome = Download(info);
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_TRUE(fs::exists(LocalFile("empty.bin")));
    EXPECT_EQ(fs::file_size(LocalFile("empty.bin")), 0u);
    for (float p : outcome.progress) EXPECT_TRUE(p >= 0 && p <= 100);
    EXPECT_FALSE(Check(false)->NeedUpdate);
}

TEST_F(UpdateCheck, MalformedServerVersionFileGivesNoInformation) {
    BuildServer(2, kV2);
    const char* bodies[] = {
        "<html><body>502 Bad Gateway</body></html>",
        "",
        "t|2|false\n..\\..\\outside.txt|1|1\n",
        "t|2|false\nCRCLog.txt|1|1\n",
        // Shaped like a temporary: the sweep would delete it on every run.
        "t|2|false\nui\\a.bundle.tmp-12-3|1|1\n",
        "t|2|false\na.bundle|1\n",
    };
    for (const char* body : bodies) {
        WriteText(ServerFile("VersionLogs.txt"), body);
        engine::ScopedLogCapture log;
        auto info = Check(false);  // never throws
        EXPECT_FALSE(info->NeedUpdate) << body;
        EXPECT_FALSE(info->PackageNeedUpdateBundlesInfos.Contains("Main")) << body;
        EXPECT_TRUE(log->Contains("未找到远程分包: Main")) << body;
    }
    EXPECT_FALSE(fs::exists(root_ / "outside.txt"));
}

TEST_F(UpdateCheck, EmptyOrBrokenLocalVersionFileMeansNoLocalVersion) {
    BuildServer(2, kV2);
    auto info = Check(false);
    Download(info);
    for (const char* broken : {"", "\n", "garbage", "t|x|y"}) {
        WriteText(LocalFile("VersionLogs.txt"), broken);
        auto again = Check(false);
        EXPECT_EQ((again->PackageToVersion["Main"]), (std::array<int32_t, 2>{0, 2})) << broken;
        // Files are current, but the version file is rewritten by the next download.
        EXPECT_TRUE(again->NeedUpdate) << broken;
        EXPECT_TRUE(Scheduled(*again).empty()) << broken;
    }
    auto repair = Check(false);
    EXPECT_EQ(Download(repair).finished, 1);
    EXPECT_EQ(ReadText(LocalFile("VersionLogs.txt")),
              ReadText(ServerFile("VersionLogs.txt")) + "\n");
    EXPECT_FALSE(Check(false)->NeedUpdate);
}

TEST_F(UpdateCheck, VersionRewindSchedulesNothing) {
    BuildShipped(4, kV2);
    auto v3 = kV2;
    v3["a.bundle"] = "other";
    BuildServer(3, v3);
    engine::ScopedLogCapture log;
    auto info = Check(false);
    EXPECT_FALSE(info->NeedUpdate);
    EXPECT_FALSE(info->PackageNeedUpdateBundlesInfos.Contains("Main"));
    EXPECT_EQ((info->PackageToVersion["Main"]), (std::array<int32_t, 2>{4, 3}));
    EXPECT_TRUE(
        log->Contains("Local ver gt Remote ver 4>3\nlocalBundleTime: t4\nremoteBundleTime: t3"));
}

TEST_F(UpdateCheck, MissingPackageIsSkippedAndTheNextOneChecked) {
    BuildServer(2, kV2);
    engine::ScopedLogCapture log;
    auto info =
        Run(AssetComponent::CheckAllBundlePackageUpdate({{"Absent", false}, {"Main", false}}));
    EXPECT_TRUE(info->NeedUpdate);
    EXPECT_FALSE(info->PackageNeedUpdateBundlesInfos.Contains("Absent"));
    EXPECT_EQ(Scheduled(*info).size(), 3u);
    EXPECT_TRUE(log->Contains("Absent获取更新索引列表失败"));
    EXPECT_TRUE(log->Contains("未找到远程分包: Absent"));
}

TEST_F(UpdateCheck, LocalModeUsesTheShippedFolder) {
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
    auto info = Check(false);
    EXPECT_FALSE(info->NeedUpdate);
    EXPECT_EQ(AssetComponentConfig::HotfixPath(), AssetComponentConfig::LocalBundlePath());
    EXPECT_TRUE(server_->Served().empty());
}

// Each server fault on one bundle file: fewer failures than attempts are retried to success;
// as many as the attempts cancel the update and leave the package's own files untouched.
struct FaultCase {
    testsupport::FaultKind kind;
    const char* name;
};

class UpdateFaults : public UpdateFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UpdateFaults, RetriedUpToTheAttemptCountThenCancelled) {
    const auto kind = GetParam().kind;
    engine::ScopedLogCapture log;
    BuildServer(2, kV2);
    ASSERT_EQ(Download(Check(false)).finished, 1);
    const std::string before = LocalState();

    auto v3 = kV2;
    v3["a.bundle"] = "first asset, changed";
    v3["c.bundle"] = "third asset, changed";
    BuildServer(3, v3);

    // Two failures, then the right body: retried within one file's attempts.
    server_->AddFault("Main/c.bundle", {kind, 2});
    server_->ResetRecords();
    auto info = Check(false);
    ASSERT_EQ(Scheduled(*info), (std::vector<std::string>{"a.bundle", "c.bundle"}));
    auto ok = Download(info);
    EXPECT_EQ(ok.finished, 1);
    EXPECT_EQ(ok.cancelled, 0);
    EXPECT_EQ(server_->RequestCount("Main/c.bundle"), 3u);
    EXPECT_TRUE(ReadText(LocalFile("c.bundle")) == ReadText(ServerFile("c.bundle")));
    EXPECT_TRUE(log->Contains("下载Bundle失败 重试\n"));

    // Every attempt fails: cancelled once, nothing of the package's own files rewritten.
    v3["a.bundle"] = "first asset, changed again";
    v3["c.bundle"] = "third asset, changed again";
    BuildServer(4, v3);
    const std::string afterV3 = LocalState();
    const std::string oldC = ReadText(LocalFile("c.bundle"));
    server_->AddFault("Main/c.bundle", {kind, 3});
    server_->ResetRecords();
    log->Clear();
    auto failing = Check(false);
    auto bad = Download(failing);
    EXPECT_EQ(bad.finished, 0);
    EXPECT_EQ(bad.cancelled, 1);
    EXPECT_TRUE(failing->Cancel);
    EXPECT_EQ(server_->RequestCount("Main/c.bundle"), 3u);
    EXPECT_TRUE(log->Contains("下载资源失败: " + server_->BaseUrl() + "Main/c.bundle"));
    EXPECT_FALSE(log->Contains("DownLoadUpdate Finish"));
    EXPECT_EQ(LocalState(), afterV3);
    EXPECT_NE(LocalState(), before);
    // The real name still holds the previous complete file; no partial file is left behind.
    EXPECT_TRUE(ReadText(LocalFile("c.bundle")) == oldC);
    for (const auto& e : fs::recursive_directory_iterator(root_ / "hotfix")) {
        EXPECT_FALSE(runtime::IsTemporaryFileName(e.path().filename().string())) << e.path();
    }

    // The next check schedules what is missing again, and a clean server completes it.
    auto next = Check(false);
    auto scheduled = Scheduled(*next);
    EXPECT_NE(std::find(scheduled.begin(), scheduled.end(), "c.bundle"), scheduled.end());
    EXPECT_EQ(Download(next).finished, 1);
    EXPECT_FALSE(Check(false)->NeedUpdate);
    EXPECT_TRUE(ReadText(LocalFile("c.bundle")) == ReadText(ServerFile("c.bundle")));
}

INSTANTIATE_TEST_SUITE_P(
    ServerFaults, UpdateFaults,
    ::testing::Values(FaultCase{testsupport::FaultKind::Status404, "NotFound"},
                      FaultCase{testsupport::FaultKind::Status500, "ServerError"},
                      FaultCase{testsupport::FaultKind::DropMidBody, "DroppedMidBody"},
                      FaultCase{testsupport::FaultKind::Stall, "Stalled"},
                      FaultCase{testsupport::FaultKind::WrongBody, "WrongBody"},
                      FaultCase{testsupport::FaultKind::ShortBody, "ShortBody"},
                      // A body longer than listed is refused, announced or sent: no memory is
                      // taken for what the peer claims.
                      FaultCase{testsupport::FaultKind::HugeLength, "HugeAnnouncedLength"},
                      FaultCase{testsupport::FaultKind::Endless, "EndlessBody"}),
    [](const auto& param) { return std::string(param.param.name); });

using UpdateDownload = UpdateFixture;

// The version file and the manifests have a ceiling: an endless one fails its attempts.
TEST_F(UpdateDownload, EndlessVersionFileOrManifestFailsInsteadOfFillingMemory) {
    const uint64_t ceiling = DownloadBundleHelper::TextCeiling;
    DownloadBundleHelper::TextCeiling = 1 << 20;
    BuildServer(2, kV2);
    {
        server_->AddFault("Main/VersionLogs.txt", {testsupport::FaultKind::Endless, 3});
        engine::ScopedLogCapture log;
        auto info = Check(false);
        EXPECT_FALSE(info->NeedUpdate);
        EXPECT_TRUE(log->Contains("more than the 1048576 bytes expected"));
        EXPECT_TRUE(log->Contains("未找到远程分包: Main"));
    }
    {
        server_->AddFault("Main/DependLogs.txt", {testsupport::FaultKind::Endless, 3});
        engine::ScopedLogCapture log;
        auto outcome = Download(Check(false));
        EXPECT_EQ(outcome.cancelled, 1);
        EXPECT_TRUE(log->Contains("获取Log表失败, PackageName: Main"));
    }
    DownloadBundleHelper::TextCeiling = ceiling;
    EXPECT_EQ(Download(Check(false)).finished, 1);
}

TEST_F(UpdateDownload, MissingManifestCancelsAndTheNextCheckFetchesItAgain) {
    BuildServer(2, kV2);
    server_->AddFault("Main/GroupLogs.txt", {testsupport::FaultKind::Status404, 3});
    engine::ScopedLogCapture log;
    auto info = Check(false);
    auto outcome = Download(info);
    EXPECT_EQ(outcome.cancelled, 1);
    EXPECT_EQ(outcome.finished, 0);
    EXPECT_TRUE(log->Contains("获取Log表失败, PackageName: Main"));
    // Nothing of the package's own files was written, not even the manifests that arrived.
    for (const char* f : {"VersionLogs.txt", "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"})
        EXPECT_FALSE(fs::exists(LocalFile(f))) << f;
    // Every bundle file is in; the next check still brings the manifests and version file.
    auto next = Check(false);
    EXPECT_TRUE(next->NeedUpdate);
    EXPECT_TRUE(Scheduled(*next).empty());
    EXPECT_EQ(Download(next).finished, 1);
    EXPECT_TRUE(fs::exists(LocalFile("GroupLogs.txt")));
    EXPECT_FALSE(Check(false)->NeedUpdate);
}

TEST_F(UpdateDownload, OriginPackageGetsOnlyItsVersionFile) {
    BuildServer(2, kV2, "origin");
    auto info = Check(false);
    EXPECT_EQ(info->PackageToType["Main"], BundlePackageType::Origin);
    EXPECT_EQ(Download(info).finished, 1);
    EXPECT_TRUE(fs::exists(LocalFile("VersionLogs.txt")));
    for (const char* f : {"FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"}) {
        EXPECT_FALSE(fs::exists(LocalFile(f))) << f;
        EXPECT_EQ(server_->RequestCount(std::string("Main/") + f), 0u) << f;
    }
}

TEST_F(UpdateDownload, NeverMoreThanTheConfiguredParallelRequests) {
    UpdateFixture::Contents many;
    for (int i = 0; i < 12; ++i)
        many["f" + std::to_string(i) + ".bundle"] = "asset " + std::to_string(i);
    BuildServer(2, many);
    AssetComponentConfig::MaxDownLoadCount = 3;
    auto info = Check(false);
    server_->ResetRecords();
    // The first answers wait until three requests are in, then a while longer, in which a
    // fourth would be seen.
    server_->HoldUntilInFlight(3, std::chrono::milliseconds(100));
    EXPECT_EQ(Download(info).finished, 1);
    EXPECT_EQ(server_->PeakConcurrent(), 3u);
    EXPECT_EQ(info->FinishDownLoadBundleCount, 12);
    EXPECT_GT(info->DownLoadSpeed(), 0);
}

// A chain's next file is on the wire as soon as the file before it is in, without waiting for a
// frame of the game to hand the completion over.
TEST_F(UpdateDownload, AChainsNextTransferStartsWithoutWaitingForAFrame) {
    BuildServer(2, kV2);
    AssetComponentConfig::MaxDownLoadCount = 1;
    auto info = Check(false);
    server_->ResetRecords();
    auto running = AssetComponent::DownLoadUpdate(info);
    // No frame runs from here: the first file and the one lined up behind it both go out, one
    // after the other (the chain lines up the third when it takes up the second, in a frame).
    auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // a failure bound
    while (server_->Served().size() < 2 && std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
    ASSERT_EQ(server_->Served().size(), 2u);
    EXPECT_EQ(server_->PeakConcurrent(), 1u);
    EXPECT_FALSE(running.IsCompleted());
    Run(std::move(running));
    EXPECT_TRUE(info->FinishUpdate);
}

// A body served in chunks that the test lets out one at a time.
class PacedDownload : public UpdateFixture {
protected:
    static constexpr std::size_t kChunks = 40;
    void SetUp() override {
        UpdateFixture::SetUp();
        body_ = std::string(3 * 1024 * 1024 + 7, 'x');  // above 2 MiB: written off the main thread
        BuildServer(2, {{"big.bundle", body_}});
        testsupport::Fault paced(testsupport::FaultKind::Slow);
        paced.paced = true;
        paced.chunkBytes = fs::file_size(ServerFile("big.bundle")) / kChunks + 1;
        chunk_ = paced.chunkBytes;
        server_->AddFault("Main/big.bundle", paced);
    }
    // Bytes of a paced transfer arrive without anything posted, and its pacing is real time (the
    // stall limit is the point): frames follow one another, the thread only giving way.
    void Frame() {
        UpdateFixture::Frame();
        std::this_thread::yield();
    }
    // Steps frames until the client holds the bytes of the chunks let out so far (a failure
    // bound only).
    void CatchUp(const UpdateBundleDataInfo& info, const task::Task<void>& running,
                 std::size_t released) {
        const auto want = static_cast<int64_t>(
            std::min<std::size_t>(released * chunk_, fs::file_size(ServerFile("big.bundle"))));
        auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!running.IsCompleted() && info.ReceivedBytes() < want &&
               std::chrono::steady_clock::now() < bound) {
            Frame();
        }
    }
    std::string body_;
    std::size_t chunk_ = 0;
};

TEST_F(PacedDownload, ProgressFollowsTheBytesOfAFileInFlight) {
    auto info = Check(false);
    auto running = AssetComponent::DownLoadUpdate(info);
    std::vector<float> progress;
    info->ProgressCallback.Add([&](float p) { progress.push_back(p); });
    server_->ReleaseChunks(kChunks / 2);
    CatchUp(*info, running, kChunks / 2);
    for (int i = 0; i < 60; ++i) Frame();  // the smoothing settles on the bytes received
    EXPECT_EQ(info->FinishDownLoadBundleCount, 0);
    EXPECT_EQ(static_cast<std::size_t>(info->ReceivedBytes()), kChunks / 2 * chunk_);
    ASSERT_FALSE(progress.empty());
    EXPECT_NEAR(progress.back(), 50.0f, 2.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    server_->ReleaseChunks(kChunks);
    Run(std::move(running));
    EXPECT_TRUE(info->FinishUpdate);
    EXPECT_EQ(info->ReceivedBytes(), info->NeedUpdateSize);
    EXPECT_FLOAT_EQ(progress.back(), 100.0f);
    // Never back while the received body is being written.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(PacedDownload, SlowButMovingTransfersAreNotCutByTheStallLimit) {
    DownloadBundleHelper::StallTimeoutSeconds = 1;
    auto info = Check(false);
    auto running = AssetComponent::DownLoadUpdate(info);
    // A chunk every 100 ms at most, each once the last one is in, for over twice the stall
    // limit; bytes never pause for more than a tenth of it.
    const auto start = std::chrono::steady_clock::now();
    std::size_t released = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500)) {
        ASSERT_LT(released, kChunks - 1);
        CatchUp(*info, running, released);
        auto next = start + std::chrono::milliseconds(100) * released;
        while (std::chrono::steady_clock::now() < next) Frame();
        server_->ReleaseChunks(1);
        ++released;
    }
    EXPECT_FALSE(running.IsCompleted());
    server_->ReleaseChunks(kChunks);
    Run(std::move(running));
    EXPECT_TRUE(info->FinishUpdate);
    EXPECT_FALSE(info->Cancel);
    EXPECT_EQ(server_->RequestCount("Main/big.bundle"), 1u);  // never retried
    EXPECT_TRUE(ReadText(LocalFile("big.bundle")) == ReadText(ServerFile("big.bundle")));
}

// The file-system calls of a download, in order, through a recording layer.
TEST_F(UpdateDownload, EachFileIsDurableBeforeTheCrcLogVouchesForIt) {
    auto contents = kV2;
    contents["large.bundle"] = std::string(DownLoadTask::kSyncWriteLimit + 1, 'L');
    BuildServer(2, contents);
    testsupport::RecordingFileLayer layer;
    {
        runtime::ScopedFileLayer installed(layer);
        EXPECT_EQ(Download(Check(false)).finished, 1);
    }
    const auto calls = layer.Calls();
    const std::string log = LocalFile("CRCLog.txt").string();
    auto logWrites = layer.Find("write", log);
    ASSERT_EQ(logWrites.size(), 4u);  // one line per file, each handed to the system at once
    // The n-th log line names a file whose bytes were synced, renamed into place and the folder
    // synced before the line went out.
    std::istringstream lines(ReadText(LocalFile("CRCLog.txt")));
    std::vector<std::string> logged;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) logged.push_back(line.substr(0, line.find('|')));
    ASSERT_EQ(logged.size(), 4u);
    for (std::size_t n = 0; n < logged.size(); ++n) {
        std::string target = LocalFile(LocalBundleName(logged[n])).string();
        std::size_t rename = 0;
        for (std::size_t i = 0; i < logWrites[n]; ++i)
            if (calls[i].op == "rename" && calls[i].to == target) rename = i;
        ASSERT_GT(rename, 0u) << target;
        auto before = [&](const std::string& op, const std::string& path, std::size_t limit) {
            for (std::size_t i = 0; i < limit; ++i)
                if (calls[i].op == op && calls[i].path == path) return true;
            return false;
        };
        EXPECT_TRUE(before("sync", calls[rename].path, rename)) << target;
        bool folderSynced = false;
        for (std::size_t i = rename + 1; i < logWrites[n]; ++i)
            folderSynced |= calls[i].op == "syncfolder" &&
                            calls[i].path == fs::path(target).parent_path().string();
        EXPECT_TRUE(folderSynced) << target;
    }
    // The package files are replaced durably too.
    auto versionRename = std::find_if(calls.begin(), calls.end(), [&](const auto& c) {
        return c.op == "rename" && c.to == LocalFile("VersionLogs.txt").string();
    });
    ASSERT_NE(versionRename, calls.end());
    EXPECT_EQ(std::next(versionRename)->op, "syncfolder");
}

// A CRC log line that cannot be written is reported; its file is in place all the same, and the
// next check fetches it again rather than trusting a line that was never written.
TEST_F(UpdateDownload, AnUnwrittenCrcLogLineIsReportedAndItsFileFetchedAgain) {
    BuildServer(2, kV2);
    engine::ScopedLogCapture log;
    const std::string crcLog = LocalFile("CRCLog.txt").string();
    bool refused = false;
    testsupport::RecordingFileLayer layer([&](const auto& call, std::size_t) {
        if (refused || call.op != "write" || call.path != crcLog) return false;
        return refused = true;
    });
    {
        runtime::ScopedFileLayer installed(layer);
        EXPECT_EQ(Download(Check(false)).finished, 1);
    }
    ASSERT_TRUE(refused);
    const auto logged = ParseCrcLog(ReadText(LocalFile("CRCLog.txt")));
    ASSERT_EQ(logged.size(), 2u);
    std::string unlogged;
    for (const auto& [file, text] : kV2) {
        if (!logged.count(file)) unlogged = file;
    }
    EXPECT_TRUE(log->Contains("写入CRC日志失败: " + unlogged));
    EXPECT_TRUE(ReadText(LocalFile(LocalBundleName(unlogged))) ==
                ReadText(ServerFile(LocalBundleName(unlogged))));

    auto next = Check(false);
    EXPECT_EQ(Scheduled(*next), (std::vector<std::string>{unlogged}));
    EXPECT_EQ(Download(next).finished, 1);
    EXPECT_FALSE(Check(false)->NeedUpdate);
}

// A line torn by a failed write (a file-size limit cuts it) is never glued onto: the next line
// starts on a line of its own, whether the tear is from an earlier run or from this one.
class TornLineLayer final : public runtime::FileLayer {
public:
    explicit TornLineLayer(std::string path) : path_(std::move(path)) {}
    int Open(const std::string& path, int flags, int mode) override {
        int fd = FileLayer::Open(path, flags, mode);
        if (path == path_) fd_ = fd;
        return fd;
    }
    // The first write of the log lands only in part, then fails as at a size limit.
    ssize_t Write(int fd, const void* data, size_t size) override {
        if (fd != fd_ || torn_ || size < 2) return FileLayer::Write(fd, data, size);
        torn_ = true;
        static_cast<void>(FileLayer::Write(fd, data, size / 2));
        errno = EFBIG;
        return -1;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool torn_ = false;
};

TEST_F(UpdateDownload, ATornCrcLogLineIsNotGluedOnto) {
    BuildServer(2, kV2);
    const std::string crcLog = LocalFile("CRCLog.txt").string();
    fs::create_directories(LocalFile(""));
    WriteText(LocalFile("CRCLog.txt"), "old.bundle|12");  // an earlier run's torn line
    {
        TornLineLayer layer(crcLog);
        runtime::ScopedFileLayer installed(layer);
        EXPECT_EQ(Download(Check(false)).finished, 1);
    }
    // One line was torn in this run (what of it landed may still read as a line); every line
    // after a tear is whole and read back.
    const std::string text = ReadText(LocalFile("CRCLog.txt"));
    EXPECT_GE(ParseCrcLog(text).size(), 2u) << text;
    EXPECT_EQ(text.rfind("old.bundle|12\n", 0), 0u) << text;
    auto next = Check(false);
    EXPECT_LE(Scheduled(*next).size(), 1u);
    if (next->NeedUpdate) {
        EXPECT_EQ(Download(next).finished, 1);
    }
    EXPECT_FALSE(Check(false)->NeedUpdate);
}

// Large bodies are written by a thread the download owns: what it was given is on disk when it is
// finished (before shutdown), and the download goes on to commit it.
TEST_F(UpdateDownload, LargeBodiesHandedToTheWriterAreOnDiskWhenItFinishes) {
    const std::string large(DownLoadTask::kSyncWriteLimit + 1, 'L');
    BuildServer(2, {{"large.bundle", large}});
    testsupport::RecordingFileLayer layer;
    runtime::ScopedFileLayer installed(layer);
    auto info = Check(false);
    auto running = AssetComponent::DownLoadUpdate(info);
    const std::string target = LocalFile("large.bundle").string();
    auto writing = [&] {
        for (const auto& call : layer.Calls())
            if (call.op == "open" && call.path.starts_with(target + ".tmp-")) return call.path;
        return std::string();
    };
    // Each file call off the main thread wakes the frame loop.
    layer.Observe(
        [](const testsupport::RecordingFileLayer::Call&) { engine::Engine::Post([] {}); });
    EXPECT_TRUE(testsupport::PumpUntil([] { engine::Engine::Tick(0.016f); },
                                       [&] { return !writing().empty(); }, Busy));
    layer.Observe(nullptr);
    const std::string temp = writing();
    ASSERT_FALSE(temp.empty());
    DownLoadTask::FinishWrites();
    // Written and synced, not yet committed: that is the main thread's, in a frame.
    EXPECT_FALSE(layer.Find("sync", temp).empty());
    EXPECT_FALSE(layer.Find("close", temp).empty());
    EXPECT_EQ(fs::file_size(temp), fs::file_size(ServerFile("large.bundle")));
    EXPECT_FALSE(fs::exists(target));
    Run(std::move(running));
    EXPECT_TRUE(info->FinishUpdate);
    EXPECT_TRUE(ReadText(target) == ReadText(ServerFile("large.bundle")));
    EXPECT_FALSE(fs::exists(temp));
}

// A process killed at any file-system call of a check and download: the next run removes what
// the kill left, its CRC log never vouches for bytes that are not on disk, and it completes.
TEST_F(UpdateDownload, AKillAtAnyFileCallIsRepairedByTheNextRun) {
    engine::ScopedLogCapture quiet;
    // Small files only: the large ones are written by the same calls on another thread, and the
    // loop stays quick under the sanitizers.
    const auto contents = kV2;
    BuildServer(2, contents);
    auto runToEnd = [&](auto t) {
        (void)testsupport::PumpUntil(
            Frame, [&] { return t.IsCompleted(); }, Busy);
        return t.IsCompleted() && !t.IsFaulted();
    };
    std::size_t calls = 0;
    {
        testsupport::RecordingFileLayer count;
        runtime::ScopedFileLayer installed(count);
        auto info = Check(false);
        ASSERT_EQ(Download(info).finished, 1);
        calls = count.Calls().size();
    }
    ASSERT_GT(calls, 20u);
    for (std::size_t kill = 0; kill < calls; ++kill) {
        fs::remove_all(root_ / "hotfix");
        AssetComponent::ResetForTests();
        {
            testsupport::RecordingFileLayer dying;
            dying.KillAt(kill);
            runtime::ScopedFileLayer installed(dying);
            auto check = AssetComponent::CheckAllBundlePackageUpdate({{"Main", false}});
            if (runToEnd(check)) {
                auto info = check.GetResult();
                if (info->NeedUpdate) runToEnd(AssetComponent::DownLoadUpdate(info));
            }
            DownLoadTask::FinishWrites();
        }
        // The restart.
        AssetComponent::ResetForTests();
        auto info = Check(false);
        for (const auto& e : fs::recursive_directory_iterator(root_ / "hotfix")) {
            ASSERT_FALSE(runtime::IsTemporaryFileName(e.path().filename().string()))
                << "kill at " << kill << ": " << e.path();
        }
        for (const auto& [file, crc] : ParseCrcLog(ReadText(LocalFile("CRCLog.txt")))) {
            std::string bytes = ReadText(LocalFile(LocalBundleName(file)));
            ASSERT_EQ(VerifyHelper::GetCRC32(std::vector<uint8_t>(bytes.begin(), bytes.end())), crc)
                << "kill at " << kill << ": the log vouches for " << file;
        }
        if (info->NeedUpdate) {
            ASSERT_EQ(Download(info).finished, 1) << "kill at " << kill;
        }
        for (const auto& [file, text] : contents) {
            ASSERT_TRUE(ReadText(LocalFile(LocalBundleName(file))) ==
                        ReadText(ServerFile(LocalBundleName(file))))
                << "kill at " << kill << ": " << file;
        }
        ASSERT_FALSE(Check(false)->NeedUpdate) << "kill at " << kill;
    }
}

TEST_F(UpdateDownload, RedirectsOnlyToWebAddresses) {
    BuildServer(2, kV2);
    WriteText(root_ / "secret.txt", "not for the client");
    testsupport::Fault toFile(testsupport::FaultKind::Redirect, 3);
    toFile.location = "file://" + (root_ / "secret.txt").string();
    server_->AddFault("Main/a.bundle", toFile);
    auto info = Check(false);
    auto outcome = Download(info);
    EXPECT_EQ(outcome.cancelled, 1);
    EXPECT_EQ(server_->RequestCount("Main/a.bundle"), 3u);
    EXPECT_FALSE(fs::exists(LocalFile("a.bundle")));
}

TEST_F(UpdateDownload, CancelFromTheCallerEndsTheDownload) {
    BuildServer(2, kV2);
    server_->AddFault("Main/a.bundle", {testsupport::FaultKind::Stall, 1});
    DownloadBundleHelper::StallTimeoutSeconds = 30;
    AssetComponentConfig::MaxDownLoadCount = 1;  // the other files wait in the queue
    auto info = Check(false);
    int cancelled = 0;
    info->ErrorCancelCallback.Add([&] { ++cancelled; });
    server_->ObserveRecords([] { engine::Engine::Post([] {}); });
    auto running = AssetComponent::DownLoadUpdate(info);
    // Frames run until the stalled file has reached the server and nothing else is left to
    // happen: the download waits on it.
    EXPECT_TRUE(testsupport::PumpUntil(
        Frame,
        [&] {
            return running.IsCompleted() || (server_->RequestCount("Main/a.bundle") == 1 &&
                                             engine::Engine::mainThreadContext()->Pending() == 0 &&
                                             !Busy() && !engine::Engine::FrameWorkPending());
        },
        Busy));
    server_->ObserveRecords(nullptr);
    EXPECT_FALSE(running.IsCompleted());
    info->CancelUpdate();
    EXPECT_TRUE(running.IsCompleted());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(AssetComponent::DownLoadAction.Count(), 0u);
    server_.reset();  // releases the stalled request; its late completion changes nothing
    // The cancelled chain still ends its attempts (their pauses count frame time); wait for it
    // so nothing arrives after the test.
    Settle(info, 1);
    EXPECT_FALSE(fs::exists(LocalFile("VersionLogs.txt")));
}

// A body of exactly the limit is written inside the call; one byte more goes to the writer
// thread, and the chain only goes on in a later frame.
TEST_F(UpdateDownload, BodiesUpToTheLimitAreWrittenAtOnceLargerOnesInTheBackground) {
    fs::create_directories(LocalFile(""));
    struct Case {
        std::size_t size;
        bool atOnce;
    };
    for (const Case c : {Case{DownLoadTask::kSyncWriteLimit, true},
                         Case{DownLoadTask::kSyncWriteLimit + 1, false}}) {
        const std::string target = LocalFile("body-" + std::to_string(c.size)).string();
        auto file = std::make_shared<runtime::FileReplacement>(target);
        auto bytes = std::make_shared<std::vector<uint8_t>>(c.size, uint8_t{'B'});
        auto written = DownLoadTask::Write(file, bytes);
        EXPECT_EQ(written.IsCompleted(), c.atOnce) << c.size;
        DownLoadTask::FinishWrites();
        engine::Engine::Tick(0.016f);  // the writer's answer arrives through the frame's queue
        ASSERT_TRUE(written.IsCompleted()) << c.size;
        EXPECT_TRUE(written.GetResult()) << c.size;
        ASSERT_TRUE(file->Commit()) << file->error();
        EXPECT_EQ(fs::file_size(target), c.size);
    }
}

// A listing of many files, long names in subfolders, with every way the fast check decides a
// file: each one the decision names is fetched exactly once and logged with the server's CRC,
// nothing else is fetched, and both kinds of check find nothing left afterwards.
TEST_F(UpdateFixture, LargeListingLosesNoFile) {
    engine::ScopedLogCapture log;
    enum Kind {
        Unknown,
        ShippedSame,
        ShippedOld,
        LoggedSame,
        LoggedOnDisk,
        LoggedMissing,
        LoggedOld
    };
    struct Case {
        Kind kind;
        bool shipped, shippedSame, logged, loggedSame, onDisk, fetched;
    };
    const Case kCases[] = {
        {Unknown, false, false, false, false, false, true},
        {ShippedSame, true, true, false, false, false, false},
        {ShippedOld, true, false, false, false, false, true},
        {LoggedSame, true, true, true, true, false, false},
        {LoggedOnDisk, true, false, true, true, true, false},
        {LoggedMissing, true, false, true, true, false, true},
        {LoggedOld, true, true, true, false, false, true},
    };
    constexpr int kFiles = 7 * 80;
    auto crcOf = [](const std::string& text) {
        return VerifyHelper::GetCRC32(std::vector<uint8_t>(text.begin(), text.end()));
    };
    std::string served = "t2|2|false\n", shipped = "t1|1|false\n", logged;
    std::vector<std::string> expected;
    int64_t expectedSize = 0;
    for (int i = 0; i < kFiles; ++i) {
        const Case& c = kCases[i % 7];
        const std::string name = "set" + std::to_string(i % 5) + "\\a rather long bundle name " +
                                 std::to_string(i) + ".bundle";
        const std::string local = LocalBundleName(name);
        const std::string now = "now " + std::to_string(i), old = "old " + std::to_string(i);
        WriteText(ServerFile(local), now);
        served += name + "|" + std::to_string(now.size()) + "|" + std::to_string(crcOf(now)) + "\n";
        if (c.shipped) {
            const std::string& body = c.shippedSame ? now : old;
            WriteText(root_ / "shipped" / "Main" / local, body);
            shipped +=
                name + "|" + std::to_string(body.size()) + "|" + std::to_string(crcOf(body)) + "\n";
        }
        if (c.logged) {
            logged +=
                name + "|" + std::to_string(c.loggedSame ? crcOf(now) : crcOf("gone")) + "|t\n";
        }
        if (c.onDisk) WriteText(LocalFile(local), now);
        if (c.fetched) {
            expected.push_back(name);
            expectedSize += static_cast<int64_t>(now.size());
        }
    }
    WriteText(ServerFile("VersionLogs.txt"), served);
    for (const char* m : {"FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"})
        WriteText(ServerFile(m), "m");
    WriteText(root_ / "shipped" / "Main" / "VersionLogs.txt", shipped);
    WriteText(LocalFile("CRCLog.txt"), logged);

    auto info = Check(false);
    ASSERT_TRUE(info->NeedUpdate);
    EXPECT_EQ(Scheduled(*info), expected);  // in listing order
    EXPECT_EQ(info->NeedDownLoadBundleCount, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(info->NeedUpdateSize, expectedSize);

    server_->ResetRecords();
    auto outcome = Download(info);
    ASSERT_EQ(outcome.finished, 1);
    EXPECT_EQ(outcome.cancelled, 0);
    std::map<std::string, int> requests;
    for (const auto& r : server_->Served()) ++requests[r.target];
    // A starved machine may fail an attempt (no byte within the fixture's short stall limit),
    // which the download logs and retries: a file is asked for at most once more per failed
    // attempt the log names for it (an attempt may fail before the server saw it), never otherwise.
    auto failedAttempts = [&](const std::string& target) {
        std::string why;
        int n = 0;
        for (const auto& t : log->Texts()) {
            if (t.find("下载Bundle失败 重试") == std::string::npos ||
                t.find(target) == std::string::npos)
                continue;
            ++n;
            why += "\n" + t;
        }
        return std::make_pair(n, why);
    };
    auto crcLog = ParseCrcLog(ReadText(LocalFile("CRCLog.txt")));
    for (int i = 0; i < kFiles; ++i) {
        const Case& c = kCases[i % 7];
        const std::string local = "set" + std::to_string(i % 5) + "/a rather long bundle name " +
                                  std::to_string(i) + ".bundle";
        const std::string target = "/Main/set" + std::to_string(i % 5) +
                                   "/a+rather+long+bundle+name+" + std::to_string(i) + ".bundle";
        const std::string now = "now " + std::to_string(i);
        const auto [failed, why] = failedAttempts(target);
        if (c.fetched) {
            EXPECT_GE(requests[target], 1) << local << " kind " << c.kind << why;
            EXPECT_LE(requests[target], 1 + failed) << local << " kind " << c.kind << why;
            EXPECT_EQ(ReadText(LocalFile(local)), now) << local;
            std::string name = local;
            std::replace(name.begin(), name.end(), '/', '\\');
            EXPECT_EQ(crcLog[name], crcOf(now)) << local;
        } else {
            EXPECT_EQ(requests[target], 0) << local << " kind " << c.kind;
        }
    }
    for (bool deep : {false, true}) {
        auto again = Check(deep);
        EXPECT_FALSE(again->NeedUpdate) << deep;
        EXPECT_TRUE(Scheduled(*again).empty()) << deep;
    }
}

}  // namespace
}  // namespace Tarqo::testing
