// Shared set-up of the bundle manager tests: the packages built by the package builder, installed
// into the test's own package folders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "bundles/AssetComponent.h"
#include "bundles/TimeAwaitHelper.h"
#include "platform/engine/asset_bundle.h"
#include "tests/support/bundle_folders.h"

namespace Tarqo::testing {

namespace fs = std::filesystem;

class BundleTest : public testsupport::BundleFoldersTest {
protected:
    BundleTest() : BundleFoldersTest("quarn_bundles") {}

    static fs::path Built(const std::string& package) {
        return fs::path(QUARN_BUNDLE_FIXTURES) / package;
    }
    // Puts a built package into the downloaded copy ("hotfix") or the shipped copy ("local").
    fs::path Install(const std::string& package, const std::string& where = "hotfix") {
        fs::path to = root_ / where / package;
        fs::create_directories(to);
        fs::copy(Built(package), to,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return to;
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
};

}  // namespace Tarqo::testing
