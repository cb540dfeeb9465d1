// A test of the bundle manager over package folders of its own: the downloaded copy ("hotfix")
// and the shipped copy ("local") under a fresh folder, the default package "Main" read from built
// bundles, and frames run until a task completes; the bundle manager and the engine reset around.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/TimeAwaitHelper.h"
#include "platform/engine/asset_bundle.h"
#include "platform/engine/engine.h"
#include "platform/task/task.h"
#include "tests/support/frame_pump.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

class BundleFoldersTest : public ::testing::Test {
protected:
    // prefix names the test's folder.
    explicit BundleFoldersTest(const std::string& prefix)
        : folder_(prefix), root_(folder_.path()) {}

    void SetUp() override {
        engine::Engine::Reset();
        Tarqo::AssetComponent::ResetForTests();
        // Empty again when a test sets up anew for its next case.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "hotfix");
        std::filesystem::create_directories(root_ / "local");
        Tarqo::AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Build;
        Tarqo::AssetComponentConfig::HotfixPath() = (root_ / "hotfix").string();
        Tarqo::AssetComponentConfig::LocalBundlePath() = (root_ / "local").string();
        Tarqo::AssetComponentConfig::DefaultBundlePackageName = "Main";
    }
    void TearDown() override {
        Tarqo::AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Build;
        Tarqo::AssetComponent::UnInitializeAll();
        Tarqo::AssetComponent::ResetForTests();
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Engine::Reset();
    }

    static void Frame(float dt = 0.0f) {
        engine::Engine::Tick(dt);
        Tarqo::AssetComponent::Update();
    }
    // Frame-time pauses count down only while frames run.
    static bool FrameBusy() { return Tarqo::TimeAwaitHelper::RunningCount() > 0; }
    // Runs frames until done(), waiting between them for posted work.
    template <class F>
    static bool Until(F done) {
        return PumpUntil([] { Frame(); }, done, FrameBusy);
    }
    // Runs frames until no read is in flight and nothing is left to run.
    static bool Settle() {
        return PumpUntilSettled([] { Frame(); }, FrameBusy);
    }
    // Runs frames until the task completes (web reads finish on the worker and post their end
    // meanwhile); the bound only ends a failure.
    template <class T>
    static T Await(task::Task<T> t) {
        EXPECT_TRUE(Until([&] { return t.IsCompleted(); }));
        if (!t.IsCompleted()) throw std::runtime_error("task did not complete");
        return t.GetResult();
    }

    TempFolder folder_;
    std::filesystem::path root_;
};

}  // namespace testsupport
