// Shared set-up of the bundle manager tests: the packages built by the package builder, a
// downloaded-copy folder per test, and frame pumping.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/TimeAwaitHelper.h"
#include "platform/engine/asset_bundle.h"
#include "platform/engine/engine.h"
#include "platform/task/task.h"

namespace Tarqo::testing {

namespace fs = std::filesystem;

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        AssetComponent::ResetForTests();
        static int counter = 0;
        tmp_ = fs::temp_directory_path() /
               ("quarn_bundles_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(tmp_);
        fs::create_directories(tmp_ / "hotfix");
        fs::create_directories(tmp_ / "local");
        AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
        AssetComponentConfig::HotfixPath() = (tmp_ / "hotfix").string();
        AssetComponentConfig::LocalBundlePath() = (tmp_ / "local").string();
        AssetComponentConfig::DefaultBundlePackageName = "Main";
    }
    void TearDown() override {
        AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
        AssetComponent::UnInitializeAll();
        AssetComponent::ResetForTests();
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Engine::Reset();
        fs::remove_all(tmp_);
    }

    static fs::path Built(const std::string& package) {
        return fs::path(QUARN_BUNDLE_FIXTURES) / package;
    }
    // Puts a built package into the downloaded copy ("hotfix") or the shipped copy ("local").
    fs::path Install(const std::string& package, const std::string& where = "hotfix") {
        fs::path to = tmp_ / where / package;
        fs::create_directories(to);
        fs::copy(Built(package), to,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return to;
    }

    static void Frame(float dt = 0.0f) {
        engine::Engine::Tick(dt);
        AssetComponent::Update();
    }
    // Runs frames until the task completes (web reads finish on the worker meanwhile).
    template <class T>
    static T Await(task::Task<T> t) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!t.IsCompleted() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            Frame();
        }
        EXPECT_TRUE(t.IsCompleted());
        if (!t.IsCompleted()) throw std::runtime_error("task did not complete");
        return t.GetResult();
    }
    bool Init(const std::string& package, std::optional<std::string> key = std::nullopt) {
        return Await(AssetComponent::Initialize(package, key));
    }
    static std::string Text(const AssetPtr& a) {
        auto t = std::dynamic_pointer_cast<engine::TextAsset>(a);
        return t ? t->text() : "<none>";
    }
    static std::shared_ptr<BundleRuntimeInfo> Info(const std::string& package) {
        auto it = AssetComponent::BundleNameToRuntimeInfo.find(package);
        return it == AssetComponent::BundleNameToRuntimeInfo.end() ? nullptr : it->second;
    }
    static std::shared_ptr<LoadBase> Record(const std::string& package, const std::string& key) {
        auto info = Info(package);
        if (!info) return nullptr;
        if (auto f = info->LoadFileDic.find(key); f != info->LoadFileDic.end()) return f->second;
        if (auto d = info->LoadDependDic.find(key); d != info->LoadDependDic.end())
            return d->second;
        if (auto g = info->LoadGroupDic.find(key); g != info->LoadGroupDic.end()) return g->second;
        return nullptr;
    }

    fs::path tmp_;
};

}  // namespace Tarqo::testing
