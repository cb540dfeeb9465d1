// The record of one initialised package: its manifest tables, its live load handlers and its
// shader bundle, plus forwarding members that load from this package. Owned by the registry
// (AssetComponent) while the package is registered; handlers refer to it by name. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundles/LoadBase.h"
#include "platform/engine/asset_bundle.h"
#include "platform/task/task.h"

namespace Tarqo {

class LoadHandler;
class LoadHandlerBase;
class LoadSceneHandler;
template <class H>
class HandlerRef;
using LoadHandlerRef = HandlerRef<LoadHandler>;

class BundleRuntimeInfo {
public:
    // A key text makes the package scrambled; an empty or absent one leaves it plain.
    BundleRuntimeInfo(std::string bundlePackageName, const std::optional<std::string>& secretKey);

    std::map<std::string, std::shared_ptr<LoadFile>> LoadFileDic;
    std::map<std::string, std::shared_ptr<LoadDepend>> LoadDependDic;
    std::map<std::string, std::shared_ptr<LoadGroup>> LoadGroupDic;
    std::vector<std::string> LoadGroupDicKey;  // in GroupLogs order
    std::map<std::string, std::shared_ptr<LoadHandler>> AllAssetLoadHandler;
    std::map<uint32_t, std::shared_ptr<LoadHandlerBase>> UnLoadHandler;
    std::string BundlePackageName;
    bool Encrypt = false;
    std::optional<std::u16string> SecretKey;
    std::shared_ptr<engine::AssetBundle> Shader;

    // The package's key for reads: its characters when scrambled, else none.
    const std::u16string* Key() const { return Encrypt && SecretKey ? &*SecretKey : nullptr; }

    // Loads from this package (see AssetComponent).
    std::shared_ptr<engine::Object> Load(const std::string& assetPath);
    std::shared_ptr<engine::Object> Load(LoadHandlerRef& loadHandler, const std::string& assetPath,
                                         bool isPool);
    task::Task<std::shared_ptr<engine::Object>> LoadAsync(const std::string& assetPath);
    task::Task<std::shared_ptr<engine::Object>> LoadAsync(LoadHandlerRef& loadHandler,
                                                          const std::string& assetPath,
                                                          bool isPool);
    // Typed twins (defined in AssetComponent.h).
    template <class T>
    std::shared_ptr<T> Load(const std::string& assetPath);
    template <class T>
    std::shared_ptr<T> Load(LoadHandlerRef& loadHandler, const std::string& assetPath, bool isPool);
    template <class T>
    task::Task<std::shared_ptr<T>> LoadAsync(const std::string& assetPath);
    template <class T>
    task::Task<std::shared_ptr<T>> LoadAsync(LoadHandlerRef& loadHandler,
                                             const std::string& assetPath, bool isPool);
    std::shared_ptr<LoadSceneHandler> LoadScene(const std::string& scenePath);
    task::Task<std::shared_ptr<LoadSceneHandler>> LoadSceneAsync(const std::string& scenePath);
    task::Task<void> LoadSceneAsync(std::shared_ptr<LoadSceneHandler>& loadSceneHandler,
                                    const std::string& scenePath);
    void UnLoadByPath(const std::string& assetPath);
};

}  // namespace Tarqo
