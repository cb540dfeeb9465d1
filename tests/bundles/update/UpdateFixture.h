// A content update end to end: packages built by the package builder into a server folder, the
// loopback content server in front of it, and the shipped and downloaded copies in temporary
// folders. The frame loop is stepped by hand until an awaited task completes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "apps/pack/PackageBuilder.h"
#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/DownloadBundleHelper.h"
#include "bundles/TimeAwaitHelper.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "tests/support/bundle_settings.h"
#include "tests/support/content_server.h"
#include "tests/support/files.h"
#include "tests/support/frame_pump.h"
#include "tests/support/temp_folder.h"

namespace Tarqo::testing {

namespace fs = std::filesystem;

using testsupport::ReadText;
using testsupport::WriteText;

class UpdateFixture : public ::testing::Test {
public:
    // Bundle name -> the text of its one asset.
    using Contents = std::map<std::string, std::string>;

protected:
    void SetUp() override {
        engine::Engine::Reset();
        AssetComponent::ResetForTests();
        fs::create_directories(root_ / "server");
        fs::create_directories(root_ / "shipped");
        fs::create_directories(root_ / "hotfix");
        server_ = std::make_unique<testsupport::ContentServer>(root_ / "server");
        AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
        AssetComponentConfig::BundleServerUrl = server_->BaseUrl();
        AssetComponentConfig::HotfixPath() = (root_ / "hotfix").string();
        AssetComponentConfig::LocalBundlePath() = (root_ / "shipped").string();
        AssetComponentConfig::MaxDownLoadCount = 8;
        AssetComponentConfig::ReDownLoadCount = 3;
        DownloadBundleHelper::StallTimeoutSeconds = 1;
    }

    void TearDown() override {
        server_.reset();
        saved_.Restore();
        AssetComponent::ResetForTests();
        engine::Engine::Reset();
    }

    // Builds package "Main" (version `version`) with the bundles into `out`/Main.
    void BuildPackage(const fs::path& out, int version, const Contents& bundles,
                      const std::string& type = "") {
        fs::path src = root_ / ("src" + std::to_string(++builds_));
        fs::create_directories(src);
        std::string desc = "package|Main\nversion|" + std::to_string(version) + "\ntime|t" +
                           std::to_string(version) + "\n";
        if (!type.empty()) desc += "type|" + type + "\n";
        int i = 0;
        for (const auto& [bundle, text] : bundles) {
            std::string source = "asset" + std::to_string(i++) + ".txt";
            WriteText(src / source, text);
            std::string asset = "Assets/" + source;
            desc += "bundle|" + bundle + "\nasset|" + asset + "|" + source + "\nfile|" + asset +
                    "|" + bundle + "\n";
        }
        WriteText(src / "package.txt", desc);
        fs::remove_all(out / "Main");
        std::string error = pack::BuildPackage(src / "package.txt", src, out);
        ASSERT_EQ(error, "");
    }
    void BuildServer(int version, const Contents& bundles, const std::string& type = "") {
        BuildPackage(root_ / "server", version, bundles, type);
    }
    void BuildShipped(int version, const Contents& bundles) {
        BuildPackage(root_ / "shipped", version, bundles);
    }

    static void Frame() {
        engine::Engine::Tick(0.016f);
        AssetComponent::Update();
    }
    // Frame-time pauses (between retries) count down only while frames run.
    static bool Busy() { return TimeAwaitHelper::RunningCount() > 0; }
    // Between the frames of a loop a test drives itself: waits for posted work unless a frame
    // would move something on by itself; false when nothing came within the bound.
    static bool AwaitWork() {
        if (Busy() || engine::Engine::FrameWorkPending()) return true;
        return engine::Engine::mainThreadContext()->WaitForPosted(testsupport::kFailureBound);
    }
    // Steps frames until the task completes, waiting between them for posted work.
    template <class T>
    T Run(task::Task<T> t) {
        EXPECT_TRUE(testsupport::PumpUntil(
            Frame, [&] { return t.IsCompleted(); }, Busy))
            << "the task never completed";
        if (!t.IsCompleted()) std::abort();  // leaving would destroy state the task still uses
        return t.GetResult();
    }

    std::shared_ptr<UpdateBundleDataInfo> Check(bool deep) {
        return Run(AssetComponent::CheckAllBundlePackageUpdate({{"Main", deep}}));
    }

    struct Outcome {
        int finished = 0, cancelled = 0;
        std::vector<float> progress;
    };
    Outcome Download(const std::shared_ptr<UpdateBundleDataInfo>& info) {
        Outcome o;
        info->DownLoadFinishCallback.Add([&o] { ++o.finished; });
        info->ErrorCancelCallback.Add([&o] { ++o.cancelled; });
        info->ProgressCallback.Add([&o](float p) { o.progress.push_back(p); });
        const long holders = info.use_count();
        Run(AssetComponent::DownLoadUpdate(info));
        Settle(info, holders);
        return o;
    }
    // A cancelled update completes while other chains may still be ending their attempts; steps
    // frames until they let go of the update (back to `holders` owners), so that nothing is left
    // suspended when the test resets the engine.
    void Settle(const std::shared_ptr<UpdateBundleDataInfo>& info, long holders) {
        // A chain lets go in the frame that takes its attempt's posted end.
        (void)testsupport::PumpUntil(
            Frame, [&] { return info.use_count() <= holders; }, Busy);
        EXPECT_EQ(info.use_count(), holders) << "a download chain never ended";
    }

    fs::path ServerFile(const std::string& name) const { return root_ / "server" / "Main" / name; }
    fs::path LocalFile(const std::string& name) const { return root_ / "hotfix" / "Main" / name; }

    // The downloaded copy's package files (manifests and version file).
    std::string LocalState() const {
        std::string s;
        for (const char* f :
             {"VersionLogs.txt", "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"}) {
            s += std::string(f) + "=" + ReadText(LocalFile(f)) + ";";
        }
        return s;
    }

    testsupport::TempFolder folder_{"quarn_update"};
    fs::path root_ = folder_.path();
    std::unique_ptr<testsupport::ContentServer> server_;
    int builds_ = 0;
    testsupport::SavedBundleSettings saved_;
};

}  // namespace Tarqo::testing
