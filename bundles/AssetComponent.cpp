// Registry, package initialisation and file locations.
#include "bundles/AssetComponent.h"

#include <filesystem>

#include "bundles/AssetLogHelper.h"
#include "bundles/ManifestReader.h"
#include "bundles/NameValidator.h"
#include "bundles/VerifyHelper.h"
#include "platform/engine/web_request.h"

namespace Tarqo {
namespace {

std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    return a.back() == '/' ? a + b : a + "/" + b;
}

const char* const kManifestNames[3] = {"FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"};
const char* const kManifestMissing[3] = {
    "初始化分包未找到FileLogs 分包名: ", "初始化分包未找到DependLogs 分包名: ",
    "初始化分包未找到GroupLogs 分包名: "};

bool IsPackageName(const std::string& name) {
    return NameValidator::IsSafeRelativeName(name) &&
           name.find_first_of("/\\") == std::string::npos;
}

// Enters the records of one manifest text; false (with a log line) for a malformed manifest.
bool EnterRecords(BundleRuntimeInfo& info, int which, std::string_view text) {
    const std::string file = kManifestNames[which];
    bool ok = true;
    ManifestReader::ForEachRecord(text, [&](std::string_view record) {
        if (!ok) return;
        auto fields = ManifestReader::SplitFields(record);
        auto fail = [&](const std::string& why) {
            AssetLogHelper::LogError(file + " of package " + info.BundlePackageName + ": " + why +
                                     ": <" + std::string(record) + ">");
            ok = false;
        };
        if (fields.size() < 2) return fail("record with fewer than two fields");
        std::string key(fields[0]), bundle(fields[1]);
        // An empty name escapes nothing: the package registers and only that asset fails to
        // load. A name that would leave the package folder refuses the package.
        if (!bundle.empty() && !NameValidator::IsSafeRelativeName(bundle)) {
            return fail("unsafe bundle name");
        }
        std::vector<std::string> depends;
        for (size_t i = 2; i < fields.size(); ++i) depends.emplace_back(fields[i]);
        switch (which) {
            case 0: {
                if (info.LoadFileDic.count(key)) return fail("asset path listed twice");
                auto r = std::make_shared<LoadFile>();
                r->FilePath = key;
                r->AssetBundleName = bundle;
                r->DependFileName = std::move(depends);
                info.LoadFileDic.emplace(key, std::move(r));
                break;
            }
            case 1: {
                if (info.LoadDependDic.count(key)) return fail("dependency key listed twice");
                auto r = std::make_shared<LoadDepend>();
                r->FilePath = key;
                r->AssetBundleName = bundle;
                info.LoadDependDic.emplace(key, std::move(r));
                break;
            }
            default: {
                if (info.LoadGroupDic.count(key)) return fail("group key listed twice");
                auto r = std::make_shared<LoadGroup>();
                r->FilePath = key;
                r->AssetBundleName = bundle;
                r->DependFileName = std::move(depends);
                info.LoadGroupDic.emplace(key, std::move(r));
                info.LoadGroupDicKey.push_back(key);
                break;
            }
        }
    });
    return ok;
}

}  // namespace

std::string AssetComponent::PackageOrDefault(const PackageName& name) {
    return name ? *name : AssetComponentConfig::DefaultBundlePackageName;
}

std::string AssetComponent::ShaderBundleName(const std::string& bundlePackageName) {
    std::string name = bundlePackageName;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return "shader_" + name;
}

std::string AssetComponent::BundleFileExistPath(const std::string& bundlePackageName,
                                                const std::string& fileName) {
    if (!IsPackageName(bundlePackageName) || !NameValidator::IsSafeRelativeName(fileName)) {
        AssetLogHelper::LogError("Refused a package file name that leaves the package folder: " +
                                 bundlePackageName + " / " + fileName);
        return {};
    }
    std::string relative = fileName;
    for (char& c : relative)
        if (c == '\\') c = '/';
    const std::string local =
        JoinPath(JoinPath(AssetComponentConfig::LocalBundlePath(), bundlePackageName), relative);
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Local) return local;
    const std::string hotfix =
        JoinPath(JoinPath(AssetComponentConfig::HotfixPath(), bundlePackageName), relative);
    std::error_code ec;
    if (std::filesystem::is_regular_file(hotfix, ec)) return engine::WebRequest::FileUrl(hotfix);
    return local;
}

std::shared_ptr<BundleRuntimeInfo> AssetComponent::GetBundleRuntimeInfo(
    const PackageName& bundlePackageName) {
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop)
        AssetLogHelper::LogError("资源加载Develop模式只能在编辑器下运行");
    const std::string name = bundlePackageName.value_or("");
    auto it = BundleNameToRuntimeInfo.find(name);
    if (!bundlePackageName || it == BundleNameToRuntimeInfo.end()) {
        AssetLogHelper::LogError("初始化的分包里没有这个分包: " + name);
        return nullptr;
    }
    return it->second;
}

task::Task<bool> AssetComponent::ReadManifest(std::shared_ptr<BundleRuntimeInfo> info, int which) {
    auto request = engine::WebRequest::Get(
        BundleFileExistPath(info->BundlePackageName, kManifestNames[which]));
    co_await AwaitWebRequest(request->SendWebRequest());
    bool ok = request->result() == engine::WebRequestResult::Success;
    if (!ok) {
        AssetLogHelper::LogError(kManifestMissing[which] + info->BundlePackageName);
    } else {
        ok = EnterRecords(*info, which, request->text());
    }
    request->Dispose();
    co_return ok;
}

task::Task<void> AssetComponent::LoadShaderBundle(std::shared_ptr<BundleRuntimeInfo> info) {
    const std::string location =
        BundleFileExistPath(info->BundlePackageName, ShaderBundleName(info->BundlePackageName));
    std::optional<std::u16string> key;
    if (info->Key()) key = *info->Key();
    auto bytes = co_await VerifyHelper::GetDecryptDataAsync(location, nullptr, key);
    if (!bytes) co_return;  // a package without shader bundle is fine
    auto request = engine::AssetBundle::LoadFromMemoryAsync(std::move(*bytes));
    task::CompletionSource<void> created;
    request->completed([created](engine::AsyncOperation&) mutable { created.TrySetResult(); });
    co_await created.GetTask();
    info->Shader = request->assetBundle();
}

task::Task<bool> AssetComponent::Initialize(PackageName bundlePackageName,
                                            std::optional<std::string> secretKey) {
    if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) {
        AssetLogHelper::Log("AssetLoadMode = Develop 不需要初始化Bundle配置文件");
        co_return false;
    }
    if (!bundlePackageName) {
        AssetLogHelper::LogError("Initialize: the package name is null");
        co_return false;
    }
    const std::string name = *bundlePackageName;
    if (BundleNameToRuntimeInfo.count(name)) {
        AssetLogHelper::LogError(name + " 重复初始化");
        co_return false;
    }
    if (!IsPackageName(name)) {
        AssetLogHelper::LogError("Initialize: not a package folder name: " + name);
        co_return false;
    }
    auto info = std::make_shared<BundleRuntimeInfo>(name, secretKey);
    BundleNameToRuntimeInfo[name] = info;
    bool ok = true;
    try {
        for (int which = 0; which < 3 && ok; ++which) ok = co_await ReadManifest(info, which);
        if (ok) co_await LoadShaderBundle(info);
    } catch (...) {
        AssetLogHelper::LogError(runtime::FromCurrentException());
        ok = false;
    }
    if (!ok) {
        // Forget the half-read package so that a later Initialize can try again.
        auto it = BundleNameToRuntimeInfo.find(name);
        if (it != BundleNameToRuntimeInfo.end() && it->second == info) UnInitializePackage(name);
    }
    co_return ok;
}

}  // namespace Tarqo
