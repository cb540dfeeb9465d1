// A seeded soak of the update: rounds of checks and downloads of a changing multi-file package
// against a server that answers each request with a fault picked at random, and a caller that
// cancels at random. After every round the CRC log vouches only for bytes that are on disk; after
// a final clean round the copy is the server's, byte for byte, and nothing lies outside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "bundles/DownLoadTask.h"
#include "bundles/VerifyHelper.h"
#include "bundles/VersionLogs.h"
#include "platform/runtime/durable_file.h"
#include "tests/bundles/update/UpdateFixture.h"

namespace Tarqo::testing {
namespace {

using testsupport::Fault;
using testsupport::FaultKind;

uint32_t Crc(const std::string& bytes) {
    return VerifyHelper::GetCRC32(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

class UpdateSoak : public UpdateFixture {
protected:
    // The fault of the `earlier`-th request of a path: a function of the seed, so a run is the
    // same whatever order the requests come in.
    static Fault FaultFor(uint32_t seed, const std::string& path, std::size_t earlier) {
        std::seed_seq mix{seed, static_cast<uint32_t>(std::hash<std::string>{}(path)),
                          static_cast<uint32_t>(earlier)};
        std::mt19937 rng(mix);
        static const FaultKind kinds[] = {
            FaultKind::Status404, FaultKind::Status500, FaultKind::DropMidBody, FaultKind::Stall,
            FaultKind::WrongBody, FaultKind::ShortBody, FaultKind::Slow,
        };
        Fault fault;
        if (rng() % 3 == 0) fault.kind = kinds[rng() % std::size(kinds)];
        // A manifest carries no checksum: wrong bytes under a 200 cannot be told from right ones,
        // so only faults the transfer shows are injected there.
        const bool manifest = path.ends_with("Logs.txt") && !path.ends_with("VersionLogs.txt");
        if (manifest && (fault.kind == FaultKind::WrongBody || fault.kind == FaultKind::ShortBody))
            fault.kind = FaultKind::None;
        fault.chunkBytes = 256 * 1024;
        fault.chunkDelay = std::chrono::milliseconds(1);
        return fault;
    }

    // Every line of the CRC log (the last one of each file) names bytes that are on disk.
    void ExpectTheLogTellsTheTruth(const std::string& when) {
        for (const auto& [file, crc] : ParseCrcLog(ReadText(LocalFile("CRCLog.txt")))) {
            fs::path local = LocalFile(LocalBundleName(file));
            ASSERT_TRUE(fs::exists(local)) << when << ": the log lists " << file;
            EXPECT_EQ(Crc(ReadText(local)), crc) << when << ": the log vouches for " << file;
        }
    }

    // Only the package's own files, in the package folder.
    void ExpectNothingOutside(const std::set<std::string>& allowed, const std::string& when) {
        for (const auto& e : fs::directory_iterator(root_ / "hotfix"))
            EXPECT_EQ(e.path().filename(), "Main") << when;
        if (!fs::exists(root_ / "hotfix" / "Main")) return;  // no check has reached the server
        for (const auto& e : fs::recursive_directory_iterator(root_ / "hotfix" / "Main")) {
            if (e.is_directory()) continue;
            std::string name = fs::relative(e.path(), root_ / "hotfix" / "Main").string();
            EXPECT_TRUE(allowed.count(name)) << when << ": " << name;
        }
        for (const auto& e : fs::directory_iterator(root_)) {
            std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "server" || name == "shipped" || name == "hotfix" ||
                        name.rfind("src", 0) == 0)
                << when << ": " << name;
        }
    }
};

TEST_F(UpdateSoak, RandomFaultsAndCancelsNeverLeaveAWrongCopy) {
    uint32_t seed = 20260101;
    if (const char* given = std::getenv("QUARN_SOAK_SEED")) seed = std::stoul(given);
    SCOPED_TRACE("QUARN_SOAK_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    engine::ScopedLogCapture quiet;

    Contents contents;
    for (int i = 0; i < 6; ++i)
        contents["b" + std::to_string(i) + ".bundle"] = "asset " + std::to_string(i);
    contents["sub dir\\c.bundle"] = "in a subfolder";
    contents["large.bundle"] = std::string(DownLoadTask::kSyncWriteLimit + 100, 'L');
    std::set<std::string> allowed = {"CRCLog.txt", "VersionLogs.txt", "FileLogs.txt",
                                     "DependLogs.txt", "GroupLogs.txt"};
    for (const auto& [file, text] : contents) allowed.insert(LocalBundleName(file));

    AssetComponentConfig::MaxDownLoadCount = 4;
    AssetComponentConfig::ReDownLoadCount = 2;
    server_->SetStallLimit(std::chrono::milliseconds(50));  // a stalled answer ends with a 503
    server_->SetFaultChooser([seed](const std::string& path, std::size_t earlier) {
        return FaultFor(seed, path, earlier);
    });

    int version = 1;
    const int rounds = 16;
    for (int round = 0; round < rounds; ++round) {
        const std::string when = "round " + std::to_string(round);
        // A new version changes a few files (the large one now and then).
        auto it = contents.begin();
        for (int changes = 1 + static_cast<int>(rng() % 3); changes > 0; --changes) {
            it = std::next(contents.begin(), static_cast<long>(rng() % contents.size()));
            it->second =
                it->second.substr(0, it->second.size() - 1) + static_cast<char>('a' + round);
        }
        BuildServer(++version, contents);

        auto info = Check(rng() % 2 == 0);
        if (info->NeedUpdate) {
            const long holders = info.use_count();
            std::vector<float> progress;
            info->ProgressCallback.Add([&progress](float p) { progress.push_back(p); });
            auto running = AssetComponent::DownLoadUpdate(info);
            // Cancelled by the caller after a random number of frames, or left to end.
            const int cancelAt = rng() % 2 == 0 ? static_cast<int>(rng() % 40) : -1;
            for (int frame = 0; !running.IsCompleted(); ++frame) {
                if (frame == cancelAt) info->CancelUpdate();
                engine::Engine::Tick(0.016f);
                AssetComponent::Update();
                if (running.IsCompleted()) break;
                ASSERT_TRUE(AwaitWork()) << when << ": the download never ended";
                ASSERT_LT(frame, 60000) << when << ": the download never ended";
            }
            Settle(info, holders);
            for (float p : progress) ASSERT_TRUE(p >= 0 && p <= 100) << when;
        }
        ExpectTheLogTellsTheTruth(when);
        ExpectNothingOutside(allowed, when);
    }

    // The clean round.
    server_->ClearFaults();
    auto info = Check(false);
    if (info->NeedUpdate) {
        EXPECT_EQ(Download(info).finished, 1);
    }
    for (const auto& [file, text] : contents) {
        EXPECT_TRUE(ReadText(LocalFile(LocalBundleName(file))) ==
                    ReadText(ServerFile(LocalBundleName(file))))
            << file;
    }
    for (const char* f : {"VersionLogs.txt", "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"})
        EXPECT_EQ(ReadText(LocalFile(f)), ReadText(ServerFile(f)) + "\n") << f;
    auto logged = ParseCrcLog(ReadText(LocalFile("CRCLog.txt")));
    auto served = ParseVersionLog(ReadText(ServerFile("VersionLogs.txt")), 3);
    ASSERT_TRUE(served);
    for (const auto& entry : served->files)
        EXPECT_EQ(logged[std::string(entry.file)], entry.crc) << entry.file;
    ExpectNothingOutside(allowed, "after the clean round");
    EXPECT_FALSE(Check(true)->NeedUpdate);
}

}  // namespace
}  // namespace Tarqo::testing
