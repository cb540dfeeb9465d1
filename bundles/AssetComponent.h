// The bundle manager's static API: the registry of initialised packages, package initialisation
// from the manifests, the asset, scene and shader loads, the unload pools with their 5-second
// cycle, the per-frame tick and the release family. A null package name means
// AssetComponentConfig::DefaultBundlePackageName in every load and unload operation; Initialize
// and GetBundleRuntimeInfo take the name as passed. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bundles/AssetComponentConfig.h"
#include "bundles/BundleRuntimeInfo.h"
#include "bundles/LoadBase.h"
#include "bundles/LoadHandler.h"
#include "bundles/UpdateBundleDataInfo.h"
#include "bundles/VersionLogs.h"
#include "platform/engine/asset_bundle.h"
#include "platform/engine/event.h"
#include "platform/runtime/exception.h"
#include "platform/task/task.h"

namespace Tarqo {

using PackageName = std::optional<std::string>;
using AssetPtr = std::shared_ptr<engine::Object>;
// Update log files by name, with their text.
using UpdateLogTexts = std::vector<std::pair<std::string, std::string>>;

class AssetComponent {
public:
    // ---- registry and initialisation
    static inline std::map<std::string, std::shared_ptr<BundleRuntimeInfo>> BundleNameToRuntimeInfo;

    // Registers a package and reads its manifests and shader bundle; true when it is ready. A
    // failed initialisation (a manifest missing or malformed) logs why, leaves the package
    // unregistered and can be retried. Never throws.
    static task::Task<bool> Initialize(PackageName bundlePackageName,
                                       std::optional<std::string> secretKey = std::nullopt);
    static std::shared_ptr<BundleRuntimeInfo> GetBundleRuntimeInfo(
        const PackageName& bundlePackageName);
    // Where a package file is read from: the downloaded copy ("file://" + path) in Build mode
    // when it exists, else the shipped copy. Empty for a package or file name that could leave
    // the package folder.
    static std::string BundleFileExistPath(const std::string& bundlePackageName,
                                           const std::string& fileName);
    // "shader_" + the package name in ASCII lower case.
    static std::string ShaderBundleName(const std::string& bundlePackageName);

    // ---- loads (cached: one shared handler per path; per-call: the caller's own handler)
    static AssetPtr Load(const std::string& assetPath,
                         const PackageName& bundlePackageName = std::nullopt);
    static task::Task<AssetPtr> LoadAsync(const std::string& assetPath,
                                          const PackageName& bundlePackageName = std::nullopt);
    static AssetPtr Load(LoadHandlerRef& handler, const std::string& assetPath, bool isPool,
                         const PackageName& bundlePackageName = std::nullopt);
    static AssetPtr Load(LoadHandlerRef& handler, const std::string& assetPath,
                         const PackageName& bundlePackageName = std::nullopt) {
        return Load(handler, assetPath, false, bundlePackageName);
    }
    static task::Task<AssetPtr> LoadAsync(LoadHandlerRef& handler, const std::string& assetPath,
                                          bool isPool,
                                          const PackageName& bundlePackageName = std::nullopt);
    static task::Task<AssetPtr> LoadAsync(LoadHandlerRef& handler, const std::string& assetPath,
                                          const PackageName& bundlePackageName = std::nullopt) {
        return LoadAsync(handler, assetPath, false, bundlePackageName);
    }
    // A package name given as a literal must not turn into the isPool flag.
    static AssetPtr Load(LoadHandlerRef& handler, const std::string& assetPath,
                         const char* package) {
        return Load(handler, assetPath, false, PackageName(package));
    }
    static task::Task<AssetPtr> LoadAsync(LoadHandlerRef& handler, const std::string& assetPath,
                                          const char* package) {
        return LoadAsync(handler, assetPath, false, PackageName(package));
    }

    // Typed twins: the asset loaded as a T. A cached load whose asset was first loaded as
    // something else throws System.InvalidCastException.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& assetPath,
                                   const PackageName& package = std::nullopt) {
        return CastAsset<T>(LoadCached(assetPath, package, &typeid(T)));
    }
    template <class T>
    static task::Task<std::shared_ptr<T>> LoadAsync(std::string assetPath,
                                                    PackageName package = std::nullopt) {
        co_return CastAsset<T>(co_await LoadCachedAsync(assetPath, package, &typeid(T)));
    }
    template <class T>
    static std::shared_ptr<T> Load(LoadHandlerRef& handler, const std::string& assetPath,
                                   bool isPool, const PackageName& package = std::nullopt) {
        return CastAsset<T>(LoadPerCall(handler, assetPath, isPool, package, &typeid(T)));
    }
    template <class T>
    static std::shared_ptr<T> Load(LoadHandlerRef& handler, const std::string& assetPath,
                                   const PackageName& package = std::nullopt) {
        return Load<T>(handler, assetPath, false, package);
    }
    template <class T>
    static task::Task<std::shared_ptr<T>> LoadAsync(LoadHandlerRef& handler,
                                                    const std::string& assetPath, bool isPool,
                                                    const PackageName& package = std::nullopt) {
        return CastTask<T>(LoadPerCallAsync(handler, assetPath, isPool, package, &typeid(T)));
    }
    template <class T>
    static task::Task<std::shared_ptr<T>> LoadAsync(LoadHandlerRef& handler,
                                                    const std::string& assetPath,
                                                    const PackageName& package = std::nullopt) {
        return LoadAsync<T>(handler, assetPath, false, package);
    }

    // Scenes: these make the scene's bundles available; the caller then opens the scene through
    // the engine's scene loading by its path.
    static std::shared_ptr<LoadSceneHandler> LoadScene(
        const std::string& scenePath, const PackageName& bundlePackageName = std::nullopt);
    static task::Task<std::shared_ptr<LoadSceneHandler>> LoadSceneAsync(
        std::string scenePath, PackageName bundlePackageName = std::nullopt);
    static task::Task<void> LoadSceneAsync(std::shared_ptr<LoadSceneHandler>& loadSceneHandler,
                                           const std::string& scenePath,
                                           const PackageName& bundlePackageName = std::nullopt);

    static std::shared_ptr<engine::Shader> LoadShader(
        const std::string& shaderPath, const PackageName& bundlePackageName = std::nullopt);
    static task::Task<std::shared_ptr<engine::Shader>> LoadShaderAsync(
        std::string shaderPath, PackageName bundlePackageName = std::nullopt);

    // ---- unload pools, tick and releases
    // Pools keyed by record (creation serial), so equal bundle names of two packages stay apart.
    static inline std::map<uint64_t, std::shared_ptr<LoadBase>> PreUnLoadPool;
    static inline std::map<uint64_t, std::shared_ptr<LoadBase>> TrueUnLoadPool;
    // Called by the tick with the frame's delta time while a download runs.
    static inline engine::Event<float> DownLoadAction;

    static void AddPreUnLoadPool(const std::shared_ptr<LoadBase>& loadBase);
    static void SubPreUnLoadPool(const LoadBase& loadBase);

    // The per-frame tick: frame timers, the unload cycle, download progress.
    static void Update();
    static void ForceUnLoadAll();

    static void UnLoadByPath(const std::string& assetPath,
                             const PackageName& bundlePackageName = std::nullopt);
    // Releases a handed-out handler; a ref to a handler reused since only logs.
    static void UnLoad(const LoadHandlerRef& loadHandler);
    static void UnLoad(const std::shared_ptr<LoadSceneHandler>& loadSceneHandler);
    static void UnLoadAllAssets();
    static void UnLoadPackageAssets(const std::string& bundlePackageNames);
    static void UnLoadAllNoHandlerAssets();
    static void UnLoadPackageNoHandlerAssets(const std::string& bundlePackageNames);
    static void UnLoadAllHaveHandlerAssets();
    static void UnLoadPackageHaveHandlerAssets(const std::string& bundlePackageNames);
    static void UnInitialize(const std::string& bundlePackageName);
    static void UnInitializeAll();

    // ---- update check and download (AssetComponentUpdate.cpp)
    // Checks packages one after another, in the given order; the flag asks for the CRC-32 of
    // every local bundle file (deep) instead of trusting the CRC log and the shipped version file
    // (fast). A package whose server version file cannot be had or is malformed is left out.
    static task::Task<std::shared_ptr<UpdateBundleDataInfo>> CheckAllBundlePackageUpdate(
        std::vector<std::pair<std::string, bool>> bundlePackageNames);
    // Downloads what the check listed with MaxDownLoadCount parallel chains and ReDownLoadCount
    // attempts per file, then replaces each package's manifests and version file. A failure
    // cancels the update and leaves manifests and version file as they were. Never throws.
    static task::Task<void> DownLoadUpdate(
        std::shared_ptr<UpdateBundleDataInfo> updateBundleDataInfo);

    // ---- what failed, for callers that report an outcome (the player's exit status); since
    // start-up or ResetForTests
    // Downloads (DownLoadUpdate) that ended cancelled.
    static inline int32_t CancelledDownLoads = 0;
    // Why the first download file that could not be written to disk failed (the file and the
    // system's reason); empty when none.
    static inline std::string LocalWriteFailure;
    // Bundle files whose read or creation failed, by file name.
    static inline std::set<std::string> UnreadableBundles;

    // For tests: forgets every package, pool, timer, handler and failure record without
    // unloading anything; lets the large-body writes end.
    static void ResetForTests();

    // Internal typed-load plumbing (type null = untyped).
    static AssetPtr LoadCached(const std::string& assetPath, const PackageName& package,
                               const std::type_info* type);
    static task::Task<AssetPtr> LoadCachedAsync(std::string assetPath, PackageName package,
                                                const std::type_info* type);
    static AssetPtr LoadPerCall(LoadHandlerRef& handler, const std::string& assetPath, bool isPool,
                                const PackageName& package, const std::type_info* type);
    static task::Task<AssetPtr> LoadPerCallAsync(LoadHandlerRef& handler,
                                                 const std::string& assetPath, bool isPool,
                                                 const PackageName& package,
                                                 const std::type_info* type);

    template <class T>
    static std::shared_ptr<T> CastAsset(const AssetPtr& asset) {
        if (!asset) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed)
            runtime::Throw("System.InvalidCastException",
                           "Specified cast is not valid: the asset is a " + asset->TypeName());
        return typed;
    }

private:
    template <class T>
    static task::Task<std::shared_ptr<T>> CastTask(task::Task<AssetPtr> t) {
        co_return CastAsset<T>(co_await t);
    }
    static std::string PackageOrDefault(const PackageName& name);
    static void UnInitializePackage(const std::string& bundlePackageName);
    static void AutoAddToTrueUnLoadPool();
    static task::Task<bool> ReadManifest(std::shared_ptr<BundleRuntimeInfo> info, int which);
    static task::Task<void> LoadShaderBundle(std::shared_ptr<BundleRuntimeInfo> info);
    static task::Task<void> LoadAsyncTcs(std::shared_ptr<LoadHandler> handler, uint32_t id,
                                         std::string assetPath,
                                         task::CompletionSource<AssetPtr> finishTcs,
                                         const std::type_info* type);

    // Update side.
    // Creates or replaces a text file (durably, through a temporary name) with the text and a
    // line feed.
    static void CreateUpdateLogFile(const std::string& filePath, const std::string* fileData);
    // Writes the fetched manifests and version file into the package folder; false (logged)
    // when one cannot be written.
    static bool WriteUpdateLogFiles(const std::string& folder, const UpdateLogTexts& logs);
    static task::Task<void> DownLoadPackages(std::shared_ptr<UpdateBundleDataInfo> info);
    // Shared, so that awaiting it copies no text.
    static task::Task<std::shared_ptr<const std::string>> GetRemoteBundlePackageVersionLog(
        std::string bundlePackageName);
    static task::Task<void> CalcNeedUpdateBundle(std::shared_ptr<UpdateBundleDataInfo> info,
                                                 std::string bundlePackageName, VersionLog remote,
                                                 VersionLog local);
    static task::Task<void> CalcNeedUpdateBundleFileCRC(std::shared_ptr<UpdateBundleDataInfo> info,
                                                        std::string bundlePackageName,
                                                        VersionLog remote, VersionLog local);
    static task::Task<void> CheckFileCRC(VersionEntry remoteVersionDataLine,
                                         std::string bundlePackageName, char* differs);

    static inline float _timer = 0.0f;
    static inline float _unLoadCirculateTime = 5.0f;
};

template <class T>
std::shared_ptr<T> BundleRuntimeInfo::Load(const std::string& assetPath) {
    return AssetComponent::Load<T>(assetPath, BundlePackageName);
}
template <class T>
std::shared_ptr<T> BundleRuntimeInfo::Load(LoadHandlerRef& loadHandler,
                                           const std::string& assetPath, bool isPool) {
    return AssetComponent::Load<T>(loadHandler, assetPath, isPool, BundlePackageName);
}
template <class T>
task::Task<std::shared_ptr<T>> BundleRuntimeInfo::LoadAsync(const std::string& assetPath) {
    return AssetComponent::LoadAsync<T>(assetPath, BundlePackageName);
}
template <class T>
task::Task<std::shared_ptr<T>> BundleRuntimeInfo::LoadAsync(LoadHandlerRef& loadHandler,
                                                            const std::string& assetPath,
                                                            bool isPool) {
    return AssetComponent::LoadAsync<T>(loadHandler, assetPath, isPool, BundlePackageName);
}

}  // namespace Tarqo
