/*
 * Sets up the record of one package and forwards its loads, scene loads and unloads to the static
 * AssetComponent functions. Each forwarder adds only BundlePackageName, so the record's tables are
 * not touched here and the bundle manager finds the package by that name. The constructor alone
 * decides whether the package counts as scrambled.
 */
#include "bundles/BundleRuntimeInfo.h"

#include "bundles/AssetComponent.h"
#include "bundles/VerifyHelper.h"

namespace Tarqo {

BundleRuntimeInfo::BundleRuntimeInfo(std::string bundlePackageName,
                                     const std::optional<std::string>& secretKey)
    : BundlePackageName(std::move(bundlePackageName)) {
    // An empty key text has no character to combine with: the package is plain.
    if (secretKey && !secretKey->empty()) {
        // SecretKey and Encrypt are set together, since Key() returns the characters only when
        // both are present and null otherwise.
        SecretKey = VerifyHelper::KeyCharacters(*secretKey);
        Encrypt = true;
    }
}

std::shared_ptr<engine::Object> BundleRuntimeInfo::Load(const std::string& assetPath) {
    return AssetComponent::Load(assetPath, BundlePackageName);
}

std::shared_ptr<engine::Object> BundleRuntimeInfo::Load(LoadHandlerRef& loadHandler,
                                                        const std::string& assetPath, bool isPool) {
    return AssetComponent::Load(loadHandler, assetPath, isPool, BundlePackageName);
}

task::Task<std::shared_ptr<engine::Object>> BundleRuntimeInfo::LoadAsync(
    const std::string& assetPath) {
    return AssetComponent::LoadAsync(assetPath, BundlePackageName);
}

task::Task<std::shared_ptr<engine::Object>> BundleRuntimeInfo::LoadAsync(
    LoadHandlerRef& loadHandler, const std::string& assetPath, bool isPool) {
    return AssetComponent::LoadAsync(loadHandler, assetPath, isPool, BundlePackageName);
}

std::shared_ptr<LoadSceneHandler> BundleRuntimeInfo::LoadScene(const std::string& scenePath) {
    return AssetComponent::LoadScene(scenePath, BundlePackageName);
}

task::Task<std::shared_ptr<LoadSceneHandler>> BundleRuntimeInfo::LoadSceneAsync(
    const std::string& scenePath) {
    return AssetComponent::LoadSceneAsync(scenePath, BundlePackageName);
}

task::Task<void> BundleRuntimeInfo::LoadSceneAsync(
    std::shared_ptr<LoadSceneHandler>& loadSceneHandler, const std::string& scenePath) {
    // A plain forward, not a coroutine: no frame here keeps the arguments alive, so the caller's
    // handler variable must last as long as the load may write to it.
    return AssetComponent::LoadSceneAsync(loadSceneHandler, scenePath, BundlePackageName);
}

void BundleRuntimeInfo::UnLoadByPath(const std::string& assetPath) {
    AssetComponent::UnLoadByPath(assetPath, BundlePackageName);
}

}  // namespace Tarqo
