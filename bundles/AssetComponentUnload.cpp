// Unload pools, the per-frame tick and the release family.
#include "bundles/AssetComponent.h"
#include "bundles/AssetLogHelper.h"
#include "bundles/DownLoadTask.h"
#include "bundles/DownloadBundleHelper.h"
#include "bundles/TimeAwaitHelper.h"
#include "platform/engine/time.h"

namespace Tarqo {
namespace {

bool IsDevelop() {
    return AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop;
}

// Every package's live handlers, copied first: releasing one removes it from the tables.
template <class Pred>
void ReleaseHandlers(BundleRuntimeInfo& info, Pred pred) {
    std::vector<std::shared_ptr<LoadHandlerBase>> handlers;
    for (auto& [id, h] : info.UnLoadHandler)
        if (pred(*h)) handlers.push_back(h);
    for (auto& h : handlers) h->UnLoad();
}

void ReleaseCached(BundleRuntimeInfo& info) {
    std::vector<std::shared_ptr<LoadHandler>> handlers;
    for (auto& [path, h] : info.AllAssetLoadHandler) handlers.push_back(h);
    for (auto& h : handlers) h->UnLoad();
    info.AllAssetLoadHandler.clear();
}

std::vector<std::shared_ptr<BundleRuntimeInfo>> AllPackages() {
    std::vector<std::shared_ptr<BundleRuntimeInfo>> out;
    for (auto& [name, info] : AssetComponent::BundleNameToRuntimeInfo) out.push_back(info);
    return out;
}

std::shared_ptr<BundleRuntimeInfo> FindPackageOrInform(const std::string& name) {
    auto it = AssetComponent::BundleNameToRuntimeInfo.find(name);
    if (it == AssetComponent::BundleNameToRuntimeInfo.end()) {
        AssetLogHelper::Log("没有找到这个初始化的分包: " + name);
        return nullptr;
    }
    return it->second;
}

}  // namespace

void AssetComponent::AddPreUnLoadPool(const std::shared_ptr<LoadBase>& loadBase) {
    PreUnLoadPool.emplace(loadBase->SerialId(), loadBase);
}

void AssetComponent::SubPreUnLoadPool(const LoadBase& loadBase) {
    PreUnLoadPool.erase(loadBase.SerialId());
    TrueUnLoadPool.erase(loadBase.SerialId());
}

void AssetComponent::Update() {
    const float dt = engine::Time::deltaTime();
    TimeAwaitHelper::Tick(dt);
    _timer += dt;
    if (_timer >= _unLoadCirculateTime) {
        _timer = 0.0f;
        AutoAddToTrueUnLoadPool();
    }
    if (DownLoadAction.Count() > 0) DownLoadAction.Invoke(dt);
}

void AssetComponent::AutoAddToTrueUnLoadPool() {
    auto waited = std::move(TrueUnLoadPool);
    TrueUnLoadPool.clear();
    for (auto& [id, record] : waited) {
        PreUnLoadPool.erase(id);
        record->UnLoad();
    }
    TrueUnLoadPool = PreUnLoadPool;
}

void AssetComponent::ForceUnLoadAll() {
    TrueUnLoadPool.clear();
    auto waiting = std::move(PreUnLoadPool);
    PreUnLoadPool.clear();
    for (auto& [id, record] : waiting) record->UnLoad();
}

void AssetComponent::UnLoadByPath(const std::string& assetPath,
                                  const PackageName& bundlePackageName) {
    if (IsDevelop()) {
        AssetLogHelper::Log("AssetLoadMode = Develop 不需要卸载");
        return;
    }
    const std::string name = PackageOrDefault(bundlePackageName);
    auto it = BundleNameToRuntimeInfo.find(name);
    if (it == BundleNameToRuntimeInfo.end()) {
        AssetLogHelper::LogError("没有找到这个分包: " + name);
        return;
    }
    auto h = it->second->AllAssetLoadHandler.find(assetPath);
    if (h == it->second->AllAssetLoadHandler.end()) {
        AssetLogHelper::LogError("卸载没有找到这个资源的Handler: " + assetPath);
        return;
    }
    auto handler = h->second;
    handler->UnLoad();
}

void AssetComponent::UnLoad(const LoadHandlerRef& loadHandler) {
    if (loadHandler.stale()) {
        AssetLogHelper::LogError("LoadHandler " + std::to_string(loadHandler.id()) +
                                 " 已经卸载完了 (reused for another load since)");
        return;
    }
    if (auto h = loadHandler.shared()) h->UnLoad();
}

void AssetComponent::UnLoad(const std::shared_ptr<LoadSceneHandler>& loadSceneHandler) {
    if (loadSceneHandler) loadSceneHandler->UnLoad();
}

void AssetComponent::UnLoadAllAssets() {
    if (IsDevelop()) {
        AssetLogHelper::Log("AssetLoadMode = Develop 不需要卸载");
        return;
    }
    for (auto& info : AllPackages()) {
        ReleaseHandlers(*info, [](const LoadHandlerBase&) { return true; });
        info->AllAssetLoadHandler.clear();
    }
}

void AssetComponent::UnLoadPackageAssets(const std::string& bundlePackageNames) {
    if (IsDevelop()) {
        AssetLogHelper::Log("AssetLoadMode = Develop 不需要卸载");
        return;
    }
    if (auto info = FindPackageOrInform(bundlePackageNames)) {
        ReleaseHandlers(*info, [](const LoadHandlerBase&) { return true; });
        info->AllAssetLoadHandler.clear();
    }
}

void AssetComponent::UnLoadAllNoHandlerAssets() {
    if (IsDevelop()) {
        AssetLogHelper::Log("AssetLoadMode = Develop 不需要卸载");
        return;
    }
    for (auto& info : AllPackages()) ReleaseCached(*info);
}

void AssetComponent::UnLoadPackageNoHandlerAssets(const std::string& bundlePackageNames) {
    if (IsDevelop()) {
        AssetLogHelper::Log("AssetLoadMode = Develop 不需要卸载");
        return;
    }
    if (auto info = FindPackageOrInform(bundlePackageNames)) ReleaseCached(*info);
}

void AssetComponent::UnLoadAllHaveHandlerAssets() {
    if (IsDevelop()) {
        AssetLogHelper::Log("AssetLoadMode = Develop 不需要卸载");
        return;
    }
    for (auto& info : AllPackages())
        ReleaseHandlers(*info, [](const LoadHandlerBase& h) { return !h.HaveHandler; });
}

void AssetComponent::UnLoadPackageHaveHandlerAssets(const std::string& bundlePackageNames) {
    if (IsDevelop()) {
        AssetLogHelper::Log("AssetLoadMode = Develop 不需要卸载");
        return;
    }
    if (auto info = FindPackageOrInform(bundlePackageNames))
        ReleaseHandlers(*info, [](const LoadHandlerBase& h) { return !h.HaveHandler; });
}

void AssetComponent::UnInitializePackage(const std::string& bundlePackageName) {
    auto it = BundleNameToRuntimeInfo.find(bundlePackageName);
    if (it == BundleNameToRuntimeInfo.end()) {
        AssetLogHelper::LogError("找不到要取消初始化的分包: " + bundlePackageName);
        return;
    }
    auto info = it->second;
    ReleaseHandlers(*info, [](const LoadHandlerBase&) { return true; });
    info->AllAssetLoadHandler.clear();
    if (info->Shader) info->Shader->Unload(true);
    info->Shader.reset();
    BundleNameToRuntimeInfo.erase(bundlePackageName);
}

void AssetComponent::UnInitialize(const std::string& bundlePackageName) {
    if (IsDevelop()) {
        AssetLogHelper::Log("AssetLoadMode = Develop 无法取消初始化分包");
        return;
    }
    UnInitializePackage(bundlePackageName);
    ForceUnLoadAll();
}

void AssetComponent::UnInitializeAll() {
    if (IsDevelop()) {
        AssetLogHelper::Log("AssetLoadMode = Develop 无法取消初始化分包");
        return;
    }
    for (auto& info : AllPackages()) UnInitializePackage(info->BundlePackageName);
    ForceUnLoadAll();
}

void AssetComponent::ResetForTests() {
    BundleNameToRuntimeInfo.clear();
    PreUnLoadPool.clear();
    TrueUnLoadPool.clear();
    DownLoadAction.Clear();
    _timer = 0.0f;
    TimeAwaitHelper::ResetForTests();
    DownloadBundleHelper::ResetForTests();
    LoadHandlerFactory::ClearPool();
    DownLoadTask::FinishWrites();
    CancelledDownLoads = 0;
    LocalWriteFailure.clear();
    UnreadableBundles.clear();
}

}  // namespace Tarqo
