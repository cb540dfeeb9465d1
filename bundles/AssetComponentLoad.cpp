// Asset, scene and shader loads.
#include "bundles/AssetComponent.h"
#include "bundles/AssetLogHelper.h"

namespace Tarqo {
namespace {

bool IsDevelop() {
    return AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop;
}

void LogDevelopAsset(const std::string& path) {
    AssetLogHelper::LogError("加载资源: " + path + " 失败(资源加载Develop模式只能在编辑器下运行)");
}

std::shared_ptr<BundleRuntimeInfo> Registered(const std::string& package) {
    auto it = AssetComponent::BundleNameToRuntimeInfo.find(package);
    if (it == AssetComponent::BundleNameToRuntimeInfo.end()) {
        AssetLogHelper::LogError(package + "分包没有初始化");
        return nullptr;
    }
    return it->second;
}

AssetPtr LoadFromBundle(const std::shared_ptr<engine::AssetBundle>& bundle, const std::string& path,
                        const std::type_info* type) {
    return bundle ? bundle->LoadAsset(path, type) : nullptr;
}

// Completes when an engine operation raises its completion event.
task::Task<void> AwaitOperation(const std::shared_ptr<engine::AsyncOperation>& op) {
    task::CompletionSource<void> done;
    op->completed([done](engine::AsyncOperation&) mutable { done.TrySetResult(); });
    return done.GetTask();
}

// The handler of the cached load of a path, created and registered on first use.
std::shared_ptr<LoadHandler> CachedHandler(BundleRuntimeInfo& info, const std::string& path) {
    auto it = info.AllAssetLoadHandler.find(path);
    if (it != info.AllAssetLoadHandler.end()) return it->second;
    auto handler = LoadHandlerFactory::GetLoadHandler(path, info.BundlePackageName, true, true);
    info.AllAssetLoadHandler[path] = handler;
    info.UnLoadHandler[handler->UniqueId] = handler;
    return handler;
}

}  // namespace

AssetPtr AssetComponent::Load(const std::string& assetPath, const PackageName& bundlePackageName) {
    return LoadCached(assetPath, bundlePackageName, nullptr);
}

task::Task<AssetPtr> AssetComponent::LoadAsync(const std::string& assetPath,
                                               const PackageName& bundlePackageName) {
    return LoadCachedAsync(assetPath, bundlePackageName, nullptr);
}

AssetPtr AssetComponent::Load(LoadHandlerRef& handler, const std::string& assetPath, bool isPool,
                              const PackageName& bundlePackageName) {
    return LoadPerCall(handler, assetPath, isPool, bundlePackageName, nullptr);
}

task::Task<AssetPtr> AssetComponent::LoadAsync(LoadHandlerRef& handler,
                                               const std::string& assetPath, bool isPool,
                                               const PackageName& bundlePackageName) {
    return LoadPerCallAsync(handler, assetPath, isPool, bundlePackageName, nullptr);
}

AssetPtr AssetComponent::LoadCached(const std::string& assetPath, const PackageName& package,
                                    const std::type_info* type) {
    if (IsDevelop()) {
        LogDevelopAsset(assetPath);
        return nullptr;
    }
    auto info = Registered(PackageOrDefault(package));
    if (!info) return nullptr;
    auto handler = CachedHandler(*info, assetPath);
    switch (handler->LoadState) {
        case LoadState::Finish:
            // Bundles loaded but the asynchronous asset request still out: load the asset now.
            if (!handler->Asset && !handler->AwaitTasks.empty())
                handler->Asset = LoadFromBundle(handler->FileAssetBundle, assetPath, type);
            return handler->Asset;
        case LoadState::NoLoad:
            handler->Load();
            handler->Asset = LoadFromBundle(handler->FileAssetBundle, assetPath, type);
            return handler->Asset;
        case LoadState::Loading:
            handler->ForceAsyncLoadFinish();
            handler->Asset = LoadFromBundle(handler->FileAssetBundle, assetPath, type);
            return handler->Asset;
    }
    return nullptr;
}

task::Task<AssetPtr> AssetComponent::LoadCachedAsync(std::string assetPath, PackageName package,
                                                     const std::type_info* type) {
    if (IsDevelop()) {
        LogDevelopAsset(assetPath);
        co_return nullptr;
    }
    auto info = Registered(PackageOrDefault(package));
    if (!info) co_return nullptr;
    auto handler = CachedHandler(*info, assetPath);
    const uint32_t id = handler->UniqueId;
    const bool assetOnItsWay =
        handler->LoadState == LoadState::Finish && !handler->Asset && !handler->AwaitTasks.empty();
    switch (handler->LoadState) {
        case LoadState::Finish:
            if (!assetOnItsWay) co_return handler->Asset;
            [[fallthrough]];
        case LoadState::Loading: {
            auto wait = task::CompletionSource<AssetPtr>::Pooled();
            handler->AwaitTasks.push_back(wait);
            co_return co_await wait.GetTask();
        }
        case LoadState::NoLoad:
            break;
    }
    auto own = task::CompletionSource<AssetPtr>::Pooled();
    handler->AwaitTasks.push_back(own);
    co_await handler->LoadAsync();
    // A release during the load completed every waiter (this one too) with nothing.
    if (handler->UniqueId == id && !handler->UnloadFinish) {
        auto bundle = handler->FileAssetBundle;
        if (!bundle) {
            handler->Asset = nullptr;
            handler->CompleteAwaitTasks();
        } else {
            auto request = bundle->LoadAssetAsync(assetPath, type);
            request->completed([handler, id, request](engine::AsyncOperation&) {
                if (handler->UniqueId != id || handler->UnloadFinish) return;
                handler->Asset = request->asset();
                handler->CompleteAwaitTasks();
            });
        }
    }
    co_return co_await own.GetTask();
}

AssetPtr AssetComponent::LoadPerCall(LoadHandlerRef& handlerOut, const std::string& assetPath,
                                     bool isPool, const PackageName& package,
                                     const std::type_info* type) {
    const std::string name = PackageOrDefault(package);
    std::shared_ptr<LoadHandler> handler;
    if (IsDevelop()) {
        handler = LoadHandlerFactory::GetLoadHandler(assetPath, name, false, isPool);
        handlerOut = handler;
        LogDevelopAsset(assetPath);
    } else {
        auto info = Registered(name);
        if (!info) {
            handlerOut = LoadHandlerRef();
            return nullptr;
        }
        handler = LoadHandlerFactory::GetLoadHandler(assetPath, name, false, isPool);
        handlerOut = handler;
        info->UnLoadHandler[handler->UniqueId] = handler;
        handler->Load();
        handler->Asset = LoadFromBundle(handler->FileAssetBundle, assetPath, type);
    }
    handler->RaiseCompleted();
    return handler->Asset;
}

task::Task<AssetPtr> AssetComponent::LoadPerCallAsync(LoadHandlerRef& handlerOut,
                                                      const std::string& assetPath, bool isPool,
                                                      const PackageName& package,
                                                      const std::type_info* type) {
    const std::string name = PackageOrDefault(package);
    task::CompletionSource<AssetPtr> finishTcs;
    if (IsDevelop()) {
        auto handler = LoadHandlerFactory::GetLoadHandler(assetPath, name, false, isPool);
        handlerOut = handler;
        LogDevelopAsset(assetPath);
        finishTcs.TrySetResult(handler->Asset);
        handler->RaiseCompleted();
        return finishTcs.GetTask();
    }
    auto info = Registered(name);
    if (!info) {
        handlerOut = LoadHandlerRef();
        finishTcs.TrySetResult(nullptr);
        return finishTcs.GetTask();
    }
    auto handler = LoadHandlerFactory::GetLoadHandler(assetPath, name, false, isPool);
    handlerOut = handler;
    info->UnLoadHandler[handler->UniqueId] = handler;
    // Released handlers complete their AwaitTasks with null; the result waits there too.
    handler->AwaitTasks.push_back(finishTcs);
    task::Forget(LoadAsyncTcs(handler, handler->UniqueId, assetPath, finishTcs, type));
    return finishTcs.GetTask();
}

task::Task<void> AssetComponent::LoadAsyncTcs(std::shared_ptr<LoadHandler> handler, uint32_t id,
                                              std::string assetPath,
                                              task::CompletionSource<AssetPtr> finishTcs,
                                              const std::type_info* type) {
    co_await handler->LoadAsync();
    if (handler->UniqueId != id || handler->UnloadFinish) co_return;
    AssetPtr asset;
    if (auto bundle = handler->FileAssetBundle) {
        auto request = bundle->LoadAssetAsync(assetPath, type);
        co_await AwaitOperation(request);
        if (handler->UniqueId != id || handler->UnloadFinish) co_return;
        asset = request->asset();
    }
    handler->Asset = asset;
    // Completion callbacks run before the awaiting caller resumes.
    handler->RaiseCompleted();
    handler->CompleteAwaitTasks();
    finishTcs.TrySetResult(asset);
}

std::shared_ptr<LoadSceneHandler> AssetComponent::LoadScene(const std::string& scenePath,
                                                            const PackageName& bundlePackageName) {
    const std::string name = PackageOrDefault(bundlePackageName);
    if (IsDevelop()) return std::make_shared<LoadSceneHandler>(scenePath, name);
    auto info = Registered(name);
    if (!info) return nullptr;
    auto handler = std::make_shared<LoadSceneHandler>(scenePath, name);
    info->UnLoadHandler[handler->UniqueId] = handler;
    handler->LoadSceneBundle();
    return handler;
}

task::Task<std::shared_ptr<LoadSceneHandler>> AssetComponent::LoadSceneAsync(
    std::string scenePath, PackageName bundlePackageName) {
    const std::string name = PackageOrDefault(bundlePackageName);
    if (IsDevelop()) co_return std::make_shared<LoadSceneHandler>(scenePath, name);
    auto info = Registered(name);
    if (!info) co_return nullptr;
    auto handler = std::make_shared<LoadSceneHandler>(scenePath, name);
    info->UnLoadHandler[handler->UniqueId] = handler;
    task::CompletionSource<void> finishTask;
    co_await handler->LoadSceneBundleAsync(finishTask);
    co_return handler;
}

task::Task<void> AssetComponent::LoadSceneAsync(std::shared_ptr<LoadSceneHandler>& loadSceneHandler,
                                                const std::string& scenePath,
                                                const PackageName& bundlePackageName) {
    const std::string name = PackageOrDefault(bundlePackageName);
    task::CompletionSource<void> finishTask;
    if (IsDevelop()) {
        loadSceneHandler = std::make_shared<LoadSceneHandler>(scenePath, name);
        finishTask.TrySetResult();
        return finishTask.GetTask();
    }
    auto info = Registered(name);
    if (!info) {
        // A handler without records (the package is unknown, so nothing resolves).
        loadSceneHandler = std::make_shared<LoadSceneHandler>(scenePath, name);
        finishTask.TrySetResult();
        return finishTask.GetTask();
    }
    auto handler = std::make_shared<LoadSceneHandler>(scenePath, name);
    loadSceneHandler = handler;
    info->UnLoadHandler[handler->UniqueId] = handler;
    task::Forget(handler->LoadSceneBundleAsync(finishTask));
    return finishTask.GetTask();
}

std::shared_ptr<engine::Shader> AssetComponent::LoadShader(const std::string& shaderPath,
                                                           const PackageName& bundlePackageName) {
    if (IsDevelop()) {
        AssetLogHelper::LogError("资源加载Develop模式只能在编辑器下运行");
        return nullptr;
    }
    const std::string name = PackageOrDefault(bundlePackageName);
    auto it = BundleNameToRuntimeInfo.find(name);
    if (it == BundleNameToRuntimeInfo.end()) {
        AssetLogHelper::LogError("加载Shader没有此分包: " + name);
        return nullptr;
    }
    if (!it->second->Shader) return nullptr;
    return it->second->Shader->LoadAsset<engine::Shader>(shaderPath);
}

task::Task<std::shared_ptr<engine::Shader>> AssetComponent::LoadShaderAsync(
    std::string shaderPath, PackageName bundlePackageName) {
    if (IsDevelop()) {
        AssetLogHelper::LogError("资源加载Develop模式只能在编辑器下运行");
        co_return nullptr;
    }
    const std::string name = PackageOrDefault(bundlePackageName);
    auto it = BundleNameToRuntimeInfo.find(name);
    if (it == BundleNameToRuntimeInfo.end()) {
        AssetLogHelper::LogError("加载Shader没有此分包: " + name);
        co_return nullptr;
    }
    auto bundle = it->second->Shader;
    if (!bundle) co_return nullptr;
    auto request = bundle->LoadAssetAsync<engine::Shader>(shaderPath);
    co_await AwaitOperation(request);
    co_return std::dynamic_pointer_cast<engine::Shader>(request->asset());
}

}  // namespace Tarqo
