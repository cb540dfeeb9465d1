// Shared set-up of the host tests that touch files and packages: a temporary project folder made
// the working folder (the editor paths are relative to it), a downloaded-copy folder for the
// bundle manager, the fixture packages built in the build, and frame pumping.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundles/AssetComponent.h"
#include "bundles/AssetMgr.h"
#include "host/core/IRegisterHelper.h"
#include "host/core/InitQuarn.h"
#include "tests/support/bundle_folders.h"
#include "tests/support/files.h"
#include "tests/support/thrown.h"

namespace hosttest {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::ThrownType;
using testsupport::WriteFile;

inline fs::path FixtureDll() {
    return fs::path(QUARN_FIXTURE_ASSEMBLIES) / "HotUpdateScripts.dll";
}

class HostTest : public testsupport::BundleFoldersTest {
protected:
    HostTest() : BundleFoldersTest("quarn_host") {}

    void SetUp() override {
        BundleFoldersTest::SetUp();
        Quarn::Core::AssetMgr::ForgetForTests();
        Quarn::Interface::RegisterHelperCatalogue::ForgetForTests();
        InitQuarn::ResetForTests();
        fs::create_directories(root_ / "project");
        previousDir_ = fs::current_path();
        fs::current_path(root_ / "project");
    }
    void TearDown() override {
        fs::current_path(previousDir_);
        Quarn::Core::AssetMgr::ForgetForTests();
        Quarn::Interface::RegisterHelperCatalogue::ForgetForTests();
        InitQuarn::ResetForTests();
        BundleFoldersTest::TearDown();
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

    fs::path previousDir_;
};

}  // namespace hosttest
