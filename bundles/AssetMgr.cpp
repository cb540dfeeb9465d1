/*
 * Wraps AssetComponent so that callers get plain assets while the load handlers stay behind in
 * held_. Load and LoadAsync let the bundle manager fill a local handler, and Hold files it under
 * package and path. Unload takes that whole list out and releases it, then turns to the bundle
 * manager's own cached load. Scene loads file no handler: bundles come first, then the scene, then
 * the unload pools are emptied.
 */
#include "bundles/AssetMgr.h"

#include "bundles/AssetComponentConfig.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene_manager.h"
#include "platform/runtime/exception.h"
#include "platform/task/timer.h"

namespace Quarn::Core {

using Tarqo::AssetComponent;
using Tarqo::AssetComponentConfig;

namespace {

std::string PackageKey(const AssetMgr::PackageName& package) {
    return package && !package->empty() ? *package : AssetComponentConfig::DefaultBundlePackageName;
}

}  // namespace

bool AssetMgr::RuntimeMode() {
    return AssetComponentConfig::AssetLoadMode != Tarqo::AssetLoadMode::Develop;
}

void AssetMgr::Hold(const std::string& path, const PackageName& package,
                    const Tarqo::LoadHandlerRef& handler) {
    if (!handler || !RuntimeMode()) return;  // nothing registered, nothing to release later
    // A null package means the default one; an empty one is a package of that
    // name.
    std::string key = package ? *package : AssetComponentConfig::DefaultBundlePackageName;
    held_[{key, path}].push_back(handler);
}

std::size_t AssetMgr::HeldHandlerCount() {
    std::size_t n = 0;
    // Counts handlers, not paths: one path loaded twice and another loaded once give 3. Handlers
    // released elsewhere still count until Unload drops their entry.
    for (const auto& [key, handlers] : held_) n += handlers.size();
    return n;
}

AssetMgr::AssetPtr AssetMgr::Load(const std::string& path, const PackageName& package) {
    Tarqo::LoadHandlerRef handler;
    auto asset = AssetComponent::Load(handler, path, false, package);
    Hold(path, package, handler);
    return asset;
}

AssetMgr::AssetPtr AssetMgr::Load(const std::string& path, const std::type_info&) {
    return Load(path, std::nullopt);
}

AssetMgr::AssetPtr AssetMgr::Load(const std::string& path, const PackageName& package,
                                  const std::type_info&) {
    return Load(path, package);
}

task::Task<AssetMgr::AssetPtr> AssetMgr::LoadAsync(std::string path, PackageName package) {
    Tarqo::LoadHandlerRef handler;
    auto pending = AssetComponent::LoadAsync(handler, path, false, package);
    // Filed before the wait, so an Unload that arrives during the load finds whatever handler the
    // call has set by then.
    Hold(path, package, handler);
    co_return co_await pending;
}

task::Task<AssetMgr::AssetPtr> AssetMgr::LoadAsync(std::string path, const std::type_info&) {
    return LoadAsync(std::move(path), std::nullopt);
}

task::Task<AssetMgr::AssetPtr> AssetMgr::LoadAsync(std::string path, PackageName package,
                                                   const std::type_info&) {
    return LoadAsync(std::move(path), std::move(package));
}

void AssetMgr::Unload(const std::string& path, const PackageName& package) {
    const std::string name = PackageKey(package);
    bool released = false;
    auto it = held_.find({name, path});
    if (it != held_.end()) {
        // The list leaves the map before any release, so a second Unload of the path cannot meet
        // these handlers again. Three loads of one path leave three handlers, and a single Unload
        // goes through all three.
        auto handlers = std::move(it->second);
        held_.erase(it);
        for (const auto& handler : handlers) {
            // A bulk release of the bundle manager may have released it already.
            if (auto h = handler.shared(); h && !h->UnloadFinish) AssetComponent::UnLoad(handler);
        }
        // Set even if every handler had already finished unloading; it records only that the
        // facade held some.
        released = !handlers.empty();
    }
    if (released) {
        // Only the bundle manager's own cached load of the path is left to release.
        auto info = AssetComponent::BundleNameToRuntimeInfo.find(name);
        if (info == AssetComponent::BundleNameToRuntimeInfo.end() ||
            !info->second->AllAssetLoadHandler.count(path)) {
            // Stopping here keeps UnLoadByPath from logging a missing handler after the facade's
            // own loads were released.
            return;
        }
    }
    AssetComponent::UnLoadByPath(path, name);
}

void AssetMgr::LoadScene(const std::string& path, bool additive, const PackageName& package) {
    AssetComponent::LoadScene(path, package);
    engine::SceneManager::LoadScene(
        path, additive ? engine::SceneLoadMode::Additive : engine::SceneLoadMode::Single);
    RemoveUnusedAssets();
}

void AssetMgr::LoadSceneAsync(std::string path, bool additive, PackageName package,
                              std::function<void(float)> loadingCallback,
                              std::function<void(engine::AsyncOperation&)> finishedCallback) {
    // The caller gets no task back, so the callbacks are its only word on the load. The arguments
    // move into the coroutine, which outlives this call.
    task::Forget(RunLoadSceneAsync(std::move(path), additive, std::move(package),
                                   std::move(loadingCallback), std::move(finishedCallback)));
}

task::Task<void> AssetMgr::RunLoadSceneAsync(
    std::string path, bool additive, PackageName package,
    std::function<void(float)> loadingCallback,
    std::function<void(engine::AsyncOperation&)> finishedCallback) {
    co_await AssetComponent::LoadSceneAsync(path, package);
    auto operation = engine::SceneManager::LoadSceneAsync(
        path, additive ? engine::SceneLoadMode::Additive : engine::SceneLoadMode::Single);
    // Neither callback has run at this point, and neither will after the throw.
    if (!operation) {
        runtime::Throw("System.InvalidOperationException", "Cannot load the scene " + path);
    }
    operation->allowSceneActivation(false);
    // Activation is held back, so the loop does not rely on isDone alone: progress of 0.9 ends it
    // too. A progress of 0.45 is reported as it is and polled again; at 0.9 the loop ends and 1.0
    // is reported below.
    while (!operation->isDone() && operation->progress() < 0.9f) {
        if (loadingCallback) loadingCallback(operation->progress());
        co_await task::Delay(1);
    }
    if (loadingCallback) loadingCallback(1.0f);
    co_await task::Delay(30);
    operation->allowSceneActivation(true);
    // The callback is captured by copy because this coroutine may have ended before the scene is
    // active. The unload pools are emptied first, so finishedCallback runs after that cleanup.
    operation->completed([finishedCallback](engine::AsyncOperation& done) {
        RemoveUnusedAssets();
        if (finishedCallback) finishedCallback(done);
    });
}

void AssetMgr::RemoveUnusedAssets() {
    AssetComponent::ForceUnLoadAll();
}

}  // namespace Quarn::Core
