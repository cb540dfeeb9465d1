// Shared set-up of the host tests that touch files and packages: a temporary project folder made
// the working folder (the editor paths are relative to it), a downloaded-copy folder for the
// bundle manager, the fixture packages built in the build, and frame pumping.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetMgr.h"
#include "host/core/IRegisterHelper.h"
#include "host/core/InitQuarn.h"
#include "platform/engine/asset_bundle.h"
#include "platform/engine/engine.h"
#include "tests/support/thrown.h"

namespace hosttest {

namespace fs = std::filesystem;

inline std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}
inline void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
inline fs::path FixtureDll() {
    return fs::path(QUARN_FIXTURE_ASSEMBLIES) / "HotUpdateScripts.dll";
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        Tarqo::AssetComponent::ResetForTests();
        Quarn::Core::AssetMgr::ForgetForTests();
        Quarn::Interface::RegisterHelperCatalogue::ForgetForTests();
        InitQuarn::ResetForTests();
        static int counter = 0;
        root_ = fs::temp_directory_path() /
                ("quarn_host_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(root_);
        fs::create_directories(root_ / "project");
        fs::create_directories(root_ / "hotfix");
        fs::create_directories(root_ / "local");
        previousDir_ = fs::current_path();
        fs::current_path(root_ / "project");
        Tarqo::AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Build;
        Tarqo::AssetComponentConfig::HotfixPath() = (root_ / "hotfix").string();
        Tarqo::AssetComponentConfig::LocalBundlePath() = (root_ / "local").string();
        Tarqo::AssetComponentConfig::DefaultBundlePackageName = "Main";
    }
    void TearDown() override {
        fs::current_path(previousDir_);
        Tarqo::AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Build;
        Tarqo::AssetComponent::UnInitializeAll();
        Tarqo::AssetComponent::ResetForTests();
        Quarn::Core::AssetMgr::ForgetForTests();
        engine::AssetBundle::UnloadAllAssetBundles(true);
        Quarn::Interface::RegisterHelperCatalogue::ForgetForTests();
        InitQuarn::ResetForTests();
        engine::Engine::Reset();
        fs::remove_all(root_);
    }

    // The project's editor folder of the plain assembly.
    fs::path EditorDll() const {
        return root_ / "project" / "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll";
    }
    fs::path EditorPdb() const {
        return root_ / "project" / "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.pdb";
    }
    // Puts the plain fixture assembly (and its symbol file, written at the same time) into the
    // project's editor folder.
    void InstallEditorAssembly(bool withPdb) {
        fs::create_directories(EditorDll().parent_path());
        fs::copy_file(FixtureDll(), EditorDll(), fs::copy_options::overwrite_existing);
        if (withPdb) {
            fs::copy_file(fs::path(FixtureDll().string() + ".mdb"), EditorPdb(),
                          fs::copy_options::overwrite_existing);
            fs::last_write_time(EditorPdb(), fs::last_write_time(EditorDll()));
        }
    }

    // Copies a built package into the downloaded copy and initialises it.
    void InstallPackage(const std::string& package) {
        fs::path to = root_ / "hotfix" / package;
        fs::create_directories(to);
        fs::copy(fs::path(QUARN_HOST_PACKAGES) / package, to,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(Await(Tarqo::AssetComponent::Initialize(package, std::nullopt)));
    }

    static void Frame() {
        engine::Engine::Tick(0.0f);
        Tarqo::AssetComponent::Update();
    }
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

    fs::path root_;
    fs::path previousDir_;
};

using testsupport::ThrownType;

}  // namespace hosttest
