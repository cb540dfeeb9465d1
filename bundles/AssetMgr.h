// The asset facade: the one entry through which the host and the interpreted
// game load assets and scenes from bundle packages. Every load takes a fresh
// per-call handler from the bundle manager and hands back only the asset; the
// facade keeps those handlers by package and path so that Unload releases what
// the facade itself loaded (instead of leaving it referenced for the life of
// the game). A null package means the default package. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bundles/AssetComponent.h"
#include "platform/engine/async_operation.h"
#include "platform/task/task.h"

namespace Quarn::Core {

class AssetMgr {
public:
    using PackageName = Tarqo::PackageName;
    using AssetPtr = Tarqo::AssetPtr;

    // True unless the load mode is Develop.
    static bool RuntimeMode();

    // The asset, or null after the bundle manager has logged why. The type
    // argument is not used.
    static AssetPtr Load(const std::string& path, const PackageName& package = std::nullopt);
    static AssetPtr Load(const std::string& path, const std::type_info& type);
    static AssetPtr Load(const std::string& path, const PackageName& package,
                         const std::type_info& type);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path,
                                   const PackageName& package = std::nullopt) {
        Tarqo::LoadHandlerRef handler;
        auto asset = Tarqo::AssetComponent::Load<T>(handler, path, false, package);
        Hold(path, package, handler);
        return asset;
    }

    static task::Task<AssetPtr> LoadAsync(std::string path, PackageName package = std::nullopt);
    static task::Task<AssetPtr> LoadAsync(std::string path, const std::type_info& type);
    static task::Task<AssetPtr> LoadAsync(std::string path, PackageName package,
                                          const std::type_info& type);
    template <class T>
    static task::Task<std::shared_ptr<T>> LoadAsync(std::string path,
                                                    PackageName package = std::nullopt) {
        Tarqo::LoadHandlerRef handler;
        auto pending = Tarqo::AssetComponent::LoadAsync<T>(handler, path, false, package);
        Hold(path, package, handler);
        co_return co_await pending;
    }

    // Releases the facade's own loads of the path in the package (a null or empty
    // package is the default one) and the bundle manager's cached load of it;
    // with neither, the bundle manager logs that it found no handler.
    static void Unload(const std::string& path, const PackageName& package = std::nullopt);

    // Loads the scene's bundles, then the scene (additively or as the only one),
    // then unloads every bundle waiting in the unload pools.
    static void LoadScene(const std::string& path, bool additive = false,
                          const PackageName& package = std::nullopt);
    // The same without blocking: loadingCallback gets the progress (0..1, last 1)
    // while the engine holds the activation, finishedCallback the operation once
    // the scene is active.
    static void LoadSceneAsync(
        std::string path, bool additive = false, PackageName package = std::nullopt,
        std::function<void(float)> loadingCallback = nullptr,
        std::function<void(engine::AsyncOperation&)> finishedCallback = nullptr);

    // Unloads every bundle waiting in the pre-unload and true-unload pools at
    // once.
    static void RemoveUnusedAssets();

    // Handlers the facade holds (for tests and diagnostics).
    static std::size_t HeldHandlerCount();
    // Forgets the held handlers without releasing them (after the bundle manager's own reset).
    static void ForgetForTests() { held_.clear(); }

private:
    static void Hold(const std::string& path, const PackageName& package,
                     const Tarqo::LoadHandlerRef& handler);
    static task::Task<void> RunLoadSceneAsync(
        std::string path, bool additive, PackageName package,
        std::function<void(float)> loadingCallback,
        std::function<void(engine::AsyncOperation&)> finishedCallback);

    static inline std::map<std::pair<std::string, std::string>,
                           std::vector<Tarqo::LoadHandlerRef>>
        held_;  // (package, path) -> handlers of facade loads
};

}  // namespace Quarn::Core
