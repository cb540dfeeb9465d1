// The update record: smoothed progress, speed samples, CRC records, versions and cancellation.
#include "bundles/UpdateBundleDataInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "bundles/AssetComponentConfig.h"
#include "platform/engine/debug.h"
#include "tests/support/temp_folder.h"

namespace Tarqo {
namespace {

namespace fs = std::filesystem;

// Exercises the update record on its own, with no server or download: the tests fill its public
// counters and maps by hand, call its methods, and read the results from callbacks, the CRC log on
// disk and the captured engine log. The load mode and the download count are process-wide settings
// that change what the record does, so the fixture saves them, sets known values and puts them
// back after each test.
class UpdateBundleDataInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedMode_ = AssetComponentConfig::AssetLoadMode;
        savedCount_ = AssetComponentConfig::MaxDownLoadCount;
        AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
        // The speed tests rely on this value: the average of the queued samples is multiplied by
        // it.
        AssetComponentConfig::MaxDownLoadCount = 8;
    }
    void TearDown() override {
        AssetComponentConfig::AssetLoadMode = savedMode_;
        AssetComponentConfig::MaxDownLoadCount = savedCount_;
    }
    // Returns the raw bytes of the file, or an empty string if it cannot be opened.
    std::string ReadLog(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    AssetLoadMode savedMode_{};
    int32_t savedCount_ = 0;
    testsupport::TempFolder folder_{"quarn_udi"};
    fs::path dir_ = folder_.path();
};

TEST_F(UpdateBundleDataInfoTest, ProgressSmoothsOverATenthOfASecond) {
    UpdateBundleDataInfo info;
    std::vector<float> reported;
    info.ProgressCallback.Add([&](float p) { reported.push_back(p); });
    info.NeedUpdateSize = 200;
    info.NeedDownLoadBundleCount = 2;
    info.FinishUpdateSize = 100;  // target 50
    // Each 0.05 s step is half of the tenth of a second, so it covers half of the remaining gap: 0
    // to 25, then 37.5, then 43.75.
    for (int i = 0; i < 3; ++i) info.UpdateProgress(0.05f);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_FLOAT_EQ(reported[0], 25);
    EXPECT_FLOAT_EQ(reported[1], 37.5);
    EXPECT_FLOAT_EQ(reported[2], 43.75);
    // The share of the gap has to stop at one whole: 0.5 s is five times the smoothing time and
    // would otherwise overshoot 50.
    info.UpdateProgress(0.5f);  // a long frame jumps to the target
    EXPECT_FLOAT_EQ(info.SmoothProgress, 50);
    info.FinishUpdate = true;
    // With no time passed and only half of the bytes counted, the finished flag alone takes the
    // bar to 100.
    info.UpdateProgress(0);
    EXPECT_FLOAT_EQ(info.SmoothProgress, 100);
}

// During a long transfer the speed follows the bytes as they come (not the last finished file's
// figure), and a retry that starts a file's bytes again never moves the bar back.
TEST_F(UpdateBundleDataInfoTest, SpeedFollowsTheBytesAndTheBarNeverStepsBack) {
    UpdateBundleDataInfo info;
    info.NeedUpdateSize = 100000;
    info.NeedDownLoadBundleCount = 1;
    // If this sample still decided the speed during the transfer, the result would be 7 * 8 = 56.
    info.AddSpeedQueue(7);  // a finished file's sample
    // The count is shared and atomic, so whoever receives the bytes can raise it while the record
    // reads it. Here the test plays the receiver.
    auto received = std::make_shared<std::atomic<uint64_t>>(0);
    info.AddTransfer(received, 100000);
    // A first frame without bytes gives the later frames a starting point to measure from.
    info.UpdateProgress(0.1f);
    for (int frame = 0; frame < 5; ++frame) {
        *received += 2000;  // 2000 bytes per 0.1 s frame
        info.UpdateProgress(0.1f);
    }
    // 2000 bytes in 0.1 s is 20000 per second. Bytes in flight are already a total, so the
    // download count does not multiply them.
    EXPECT_EQ(info.DownLoadSpeed(), 20000);
    for (int frame = 0; frame < 5; ++frame) {
        *received += 500;
        info.UpdateProgress(0.1f);
    }
    // Five slower frames are enough to push the faster ones out of the figure: 500 / 0.1 = 5000.
    EXPECT_EQ(info.DownLoadSpeed(), 5000);
    const float before = info.SmoothProgress;
    EXPECT_GT(before, 0);
    *received = 0;  // the attempt failed; the next one starts over
    for (int frame = 0; frame < 3; ++frame) {
        info.UpdateProgress(0.1f);
        // The received total is back at zero, so the computed target lies below the bar, which
        // must hold its place until the bytes catch up.
        EXPECT_GE(info.SmoothProgress, before);
    }
}

TEST_F(UpdateBundleDataInfoTest, ProgressStaysWithinBoundsWithoutSizes) {
    struct Case {
        int64_t need, done;
        int32_t files, filesDone;
        float progress;
    } cases[] = {
        {0, 0, 0, 0, 0},        // nothing to count: no division by zero
        {0, 0, 2, 1, 50},       // only empty files: counted by files
        {100, 150, 1, 1, 100},  // more bytes than listed never passes 100
        {100, -5, 1, 0, 0},
    };
    for (const auto& c : cases) {
        UpdateBundleDataInfo info;
        info.NeedUpdateSize = c.need;
        info.FinishUpdateSize = c.done;
        info.NeedDownLoadBundleCount = c.files;
        info.FinishDownLoadBundleCount = c.filesDone;
        // Progress() is the unsmoothed target. For 150 of 100 bytes the plain ratio would be 150,
        // and for -5 it would be negative; both are held to the 0 to 100 range.
        EXPECT_FLOAT_EQ(info.Progress(), c.progress) << c.need << " " << c.done;
        info.UpdateProgress(1);
        EXPECT_GE(info.SmoothProgress, 0);
        EXPECT_LE(info.SmoothProgress, 100);
    }
}

TEST_F(UpdateBundleDataInfoTest, SpeedKeepsTheLastTenSamplesTimesTheChains) {
    UpdateBundleDataInfo info;
    EXPECT_EQ(info.DownLoadSpeed(), 0);
    std::vector<int32_t> reported;
    info.DownLoadSpeedCallback.Add([&](int32_t s) { reported.push_back(s); });
    info.AddSpeedQueue(100);
    info.AddSpeedQueue(300);
    // The average of 100 and 300 is 200, times the 8 parallel downloads.
    EXPECT_EQ(info.DownLoadSpeed(), 1600);
    EXPECT_EQ(reported.back(), 1600);
    for (int i = 0; i < 10; ++i) info.AddSpeedQueue(50);  // 12 samples: the first two drop out
    EXPECT_EQ(info.SpeedSamples().size(), 10u);
    // Ten samples of 50 times 8. Had the first two stayed, the result would be 900 / 12 * 8 = 600.
    EXPECT_EQ(info.DownLoadSpeed(), 400);
    EXPECT_EQ(UpdateBundleDataInfo::SpeedSample(1000, 0), 0);  // no time passed
    EXPECT_EQ(UpdateBundleDataInfo::SpeedSample(1000, 0.5), 2000);
}

TEST_F(UpdateBundleDataInfoTest, CrcRecordsAppendAndFlushOneLinePerFile) {
    UpdateBundleDataInfo info;
    info.UpdateTime = "01/01/2027 10:00:00";
    // Indexing creates an empty CRC map for the package. "Other", which gets neither a map nor a
    // log, is refused further down.
    info.PackageCRCDictionary["Main"];
    auto path = dir_ / "CRCLog.txt";
    // The log already holds a line break when the writer opens it, so the check below also shows
    // that the writer appends rather than truncates.
    std::ofstream(path) << "\n";
    info.PackageCRCFile["Main"] = std::make_shared<CrcLogWriter>(path.string());
    // The largest 32-bit value; handled as a signed number it would be written as -1.
    EXPECT_TRUE(info.AddCRCFileInfo("Main", "ui\\a.bundle", 4294967295u));
    // The writer is still open here, so the line can be read back only if the call itself handed
    // it to the system.
    EXPECT_EQ(ReadLog(path), "\nui\\a.bundle|4294967295|01/01/2027 10:00:00\n");  // flushed
    EXPECT_EQ(info.PackageCRCDictionary["Main"]["ui\\a.bundle"], 4294967295u);

    engine::ScopedLogCapture log;
    EXPECT_FALSE(info.AddCRCFileInfo("Other", "x", 1));
    EXPECT_TRUE(log->Contains("获取索引号没有找到分包: Other"));
    // The same package was accepted a moment ago; now the load mode alone makes the call fail.
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
    EXPECT_FALSE(info.AddCRCFileInfo("Main", "y", 1));
    EXPECT_TRUE(log->Contains("AssetLoadMode != Build 不涉及更新"));
}

// The CRC map of a package: a name added once keeps its first CRC unless assigned, across the
// growth of a large map.
TEST(UpdateCrcMap, FirstAddKeepsAssignReplacesAtAnySize) {
    CrcMap crcs;
    constexpr uint32_t kFiles = 5000;
    auto name = [](uint32_t i) { return "dir\\file " + std::to_string(i); };
    for (uint32_t i = 0; i < kFiles; ++i) crcs.emplace(name(i), i);
    // The offered value differs from the stored one for every name, so an emplace that overwrote
    // would show up below.
    for (uint32_t i = 0; i < kFiles; ++i) crcs.emplace(name(i), i + 1);  // kept
    for (uint32_t i = 0; i < kFiles; i += 2) crcs.insert_or_assign(name(i), 7);
    EXPECT_EQ(crcs.size(), kFiles);
    for (uint32_t i = 0; i < kFiles; ++i) {
        const uint32_t* crc = crcs.Find(name(i));
        ASSERT_TRUE(crc) << i;
        // Even indices were reassigned and odd ones keep their first value: file 4 holds 7, file 5
        // holds 5.
        EXPECT_EQ(*crc, i % 2 ? i : 7) << i;
    }
    // A prefix shared by all the stored names is not itself a key, so the lookup returns null.
    EXPECT_FALSE(crcs.Find("dir\\file"));
    // Indexing an unknown name inserts it with a CRC of zero, which is why the size grows by one.
    // Find leaves the map as it is.
    EXPECT_EQ(crcs["new"], 0u);
    EXPECT_EQ(crcs.size(), kFiles + 1);
}

TEST_F(UpdateBundleDataInfoTest, VersionsOnlyInBuildMode) {
    UpdateBundleDataInfo info;
    // The local version comes first, then the server's.
    info.PackageToVersion["Main"] = {4, 3};
    auto v = info.GetVersion("Main");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)[0], 4);
    EXPECT_EQ((*v)[1], 3);
    engine::ScopedLogCapture log;
    // An unknown package gives an empty result and a log line, so callers have to test the result
    // before reading it.
    EXPECT_FALSE(info.GetVersion("None"));
    EXPECT_TRUE(log->Contains("获取索引号没有找到分包: None"));
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Develop;
    EXPECT_FALSE(info.GetVersion("Main"));
    EXPECT_TRUE(log->Contains("仅Build模式可用获取版本索引"));
}

TEST_F(UpdateBundleDataInfoTest, CancelOnceClosesLogsAndDropsSubscribers) {
    UpdateBundleDataInfo info;
    info.PackageCRCDictionary["Main"];
    auto path = dir_ / "CRCLog.txt";
    // The test holds its own reference, so it can still ask whether the writer was closed after
    // the record has let go of it.
    auto writer = std::make_shared<CrcLogWriter>(path.string());
    info.PackageCRCFile["Main"] = writer;
    int cancels = 0, progress = 0, detached = 0, woken = 0;
    info.ErrorCancelCallback.Add([&] { ++cancels; });
    info.ProgressCallback.Add([&](float) { ++progress; });
    info.detachFromTick = [&] { ++detached; };
    info.onCancelled = [&] { ++woken; };
    info.CancelUpdate();
    // The second call must change nothing: each counter below would reach 2 if it ran the hooks
    // again.
    info.CancelUpdate();
    EXPECT_TRUE(info.Cancel);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(detached, 1);
    EXPECT_EQ(woken, 1);
    EXPECT_FALSE(writer->IsOpen());
    EXPECT_TRUE(info.PackageCRCFile.empty());
    info.UpdateProgress(1);
    EXPECT_EQ(progress, 0);  // subscribers dropped
    // A file that ends after the cancel is turned away, since the package's log is already closed
    // and removed.
    EXPECT_FALSE(info.AddCRCFileInfo("Main", "late", 1));
}

}  // namespace
}  // namespace Tarqo
