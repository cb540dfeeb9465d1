// The updater component of the start-up scene. When it wakes it writes the bundle manager's
// settings (load mode, content-server base URL, main package name), stays alive across scene
// loads and runs the package-update flow for the main package with the scene's UpdateScreen as
// its sink; from then on it calls the bundle manager's per-frame tick for the life of the
// process. Only the first one counts: a later one removes its own scene object when it wakes.
//
// The package-update flow (UpdatePackage): update check, server version, download of what
// changed (Build mode only), registration of the package, then the load of the next scene.
// Fire and forget: each step reports to the sink; an exception ends the flow and goes to the
// engine's exception log. A download that fails after its retries does not stop the flow: the
// package is registered from what is there and the scene is loaded.
//
// Ownership: a flow keeps its sink alive until its last report. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bundles/AssetComponentConfig.h"
#include "bundles/UpdateBundleDataInfo.h"
#include "host/update/IUpdater.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"
#include "platform/task/task.h"

namespace engine {
class FieldReader;
}

class Updater : public engine::ScriptBehaviour {
public:
    std::string TypeName() const override { return "Updater"; }

    // Scene settings.
    std::string baseURL = "http://127.0.0.1:7888/DLC/";
    std::string gameScene = "Assets/HotUpdateResources/Scene/Game.scene";
    std::string mainPackageName = "Main";
    std::string mainPackageKey;  // empty: the package is not scrambled
    bool mainPackageCheckCRC = true;
    Tarqo::AssetLoadMode mode = Tarqo::AssetLoadMode::Develop;

    // The live updater component, or null.
    static std::shared_ptr<Updater> Instance() { return _instance.get(); }

    // The flow for a package. `package` may carry an earlier check's result (null: the flow
    // checks); an empty key means no scrambling; an empty nextScene loads no scene. A null
    // updater is refused (System.ArgumentNullException).
    static void UpdatePackage(const std::string& bundlePackageName,
                              std::shared_ptr<IUpdater> updater, bool checkCRC,
                              std::shared_ptr<Tarqo::UpdateBundleDataInfo> package,
                              const std::string& key, const std::string& nextScene);
    static void UpdatePackage(const std::string& bundlePackageName,
                              std::shared_ptr<IUpdater> updater, bool checkCRC,
                              const std::string& key, const std::string& nextScene);
    // The same with the reports going to callbacks (any of them may be empty).
    static void UpdatePackage(const std::string& bundlePackageName, bool checkCRC,
                              std::shared_ptr<Tarqo::UpdateBundleDataInfo> package,
                              const std::string& key, const std::string& nextScene,
                              std::function<void(const std::string&)> onMessage,
                              std::function<void(float)> onProgress,
                              std::function<void(const std::string&)> onVersion,
                              std::function<void(float)> onLoadSceneProgress,
                              std::function<void()> onLoadSceneFinished,
                              std::function<void(bool)> onUpdateFinished);

    // The bundle manager's update check of one package.
    static task::Task<std::shared_ptr<Tarqo::UpdateBundleDataInfo>> CheckPackage(
        std::string bundlePackageName, bool checkCRC);
    // Local and server version of a package from `package` (null: a fast check first); -1 when
    // the check holds none (outside Build mode, or no server information).
    static task::Task<int> GetLocalPackageVersion(
        std::string bundlePackageName, std::shared_ptr<Tarqo::UpdateBundleDataInfo> package);
    static task::Task<int> GetRemotePackageVersion(
        std::string bundlePackageName, std::shared_ptr<Tarqo::UpdateBundleDataInfo> package);

    // Asks the user, then deletes the package's downloaded copy. A name that could leave the
    // downloaded-copy folder is refused with an error in the log.
    static void ClearPackage(const std::string& bundlePackageName);
    // Asks the engine to quit.
    static void Quit();

    // For a button's click.
    void ClearPackageForButton(const std::string& bundlePackageName) {
        ClearPackage(bundlePackageName);
    }

    // The wake-up steps: the settings, keep-alive, the instance, then StartUpdate.
    void Init();
    // The main package's flow with the first active UpdateScreen of the loaded scenes.
    void StartUpdate();

    // Makes "Updater" known to scene documents: "baseURL", "gameScene", "mainPackageName",
    // "mainPackageKey" (texts), "mainPackageCheckCRC" (bool) and "mode" (number: 0 Develop,
    // 1 Local, 2 Build); absent settings keep their defaults.
    static void RegisterSceneType();
    static void ReadSceneFields(Updater& updater, const engine::FieldReader& fields);

    // Forgets the live instance (tests only).
    static void ResetForTests() { _instance.reset(); }

    // Button calls stored in the scene: "ClearPackageForButton" with the package name.
    bool ReceiveMessage(std::string_view name, const engine::MessageArgs& args) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static task::Task<void> RunUpdatePackage(std::string bundlePackageName,
                                             std::shared_ptr<IUpdater> updater, bool checkCRC,
                                             std::shared_ptr<Tarqo::UpdateBundleDataInfo> package,
                                             std::optional<std::string> key, std::string nextScene);
    // The finishing step; after a failed download its messages say the flow goes on with the
    // files already there.
    static task::Task<void> Finish(std::string bundlePackageName, std::shared_ptr<IUpdater> updater,
                                   std::optional<std::string> key, std::string nextScene,
                                   bool downloadFailed);

    static inline engine::Ref<Updater> _instance;
};
