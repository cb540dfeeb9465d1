#include "apps/player/ContentUpdate.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "apps/player/ProgressBar.h"
#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetMgr.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_manager.h"
#include "platform/task/task.h"
#include "services/MessageBox.h"

namespace player {

namespace {

using Tarqo::AssetComponent;
using Tarqo::AssetComponentConfig;

// The dialog template of the built-in resources.
constexpr const char* kMessageBoxTemplate = R"({"name": "MessageBox", "children": [
  {"name": "Title", "components": [{"type": "Text"}]},
  {"name": "Content", "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
  {"name": "Buttons", "children": [
    {"name": "Ok", "components": [{"type": "Button"}],
     "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
    {"name": "No", "components": [{"type": "Button"}],
     "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]}]})";

// One frame: the engine's, then the bundle manager's tick, as the updater component does.
void Frame() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    engine::Engine::Tick(dt);
    AssetComponent::Update();
}

template <class T>
T RunUntilDone(task::Task<T> t) {
    while (!t.IsCompleted()) Frame();
    return t.GetResult();
}

int Fail(int status, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "quarn_player: %s\n", message.c_str());
    return status;
}

}  // namespace

int RunContentUpdate(const Options& options) {
    engine::Resources::RegisterPrefab("MessageBox", kMessageBoxTemplate);
    AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Build;
    std::string url = options.serverUrl;
    if (url.empty() || url.back() != '/') url += "/";
    AssetComponentConfig::BundleServerUrl = url;
    AssetComponentConfig::DefaultBundlePackageName = options.package;
    AssetComponentConfig::HotfixPath() =
        options.dataFolder.empty() ? engine::Application::persistentDataPath() : options.dataFolder;
    AssetComponentConfig::LocalBundlePath() = options.shippedFolder.empty()
                                                  ? engine::Application::streamingAssetsPath()
                                                  : options.shippedFolder;
    std::printf("checking package %s against %s%s\n", options.package.c_str(), url.c_str(),
                options.deep ? " (deep)" : "");
    std::fflush(stdout);

    auto info = RunUntilDone(
        AssetComponent::CheckAllBundlePackageUpdate({{options.package, options.deep}}));
    if (!info->PackageNeedUpdateBundlesInfos.Contains(options.package)) {
        if (auto box = MessageBox::Show("Error", "Cannot get server information", "Back", "Exit")) {
            std::fprintf(stderr, "[%s] %s\n", "Error", "Cannot get server information");
        }
        MessageBox::Dispose();
        return Fail(2, "the content server at " + url + " cannot be reached or has no package " +
                           options.package);
    }
    if (info->NeedUpdate) {
        std::printf("downloading %d file(s), %s\n", info->NeedDownLoadBundleCount,
                    FormatBytes(static_cast<double>(info->NeedUpdateSize)).c_str());
        ProgressBar bar;
        std::weak_ptr<Tarqo::UpdateBundleDataInfo> weak = info;
        info->ProgressCallback.Add([&bar, weak](float percent) {
            if (auto i = weak.lock()) {
                bar.Draw(percent, i->DownLoadSpeed(), i->FinishUpdateSize, i->NeedUpdateSize);
            }
        });
        // The finish event comes before the bundle manager's closing log line: end the bar
        // there so that line starts on a line of its own.
        info->DownLoadFinishCallback.Add([&bar, weak] {
            if (auto i = weak.lock()) {
                bar.Draw(100, i->DownLoadSpeed(), i->FinishUpdateSize, i->NeedUpdateSize);
            }
            bar.Finish();
        });
        RunUntilDone(AssetComponent::DownLoadUpdate(info));
        bar.Finish();
        if (info->Cancel) {
            return Fail(3, "the download from " + url + " failed; run again to fetch the rest");
        }
    } else {
        std::printf("package %s is up to date\n", options.package.c_str());
    }

    if (!RunUntilDone(AssetComponent::Initialize(options.package))) {
        return Fail(4, "the package " + options.package + " could not be registered");
    }
    bool finished = false;
    Quarn::Core::AssetMgr::LoadSceneAsync(
        options.scene, false, options.package, nullptr,
        [&finished](engine::AsyncOperation&) { finished = true; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished && std::chrono::steady_clock::now() < deadline) Frame();
    auto scene = engine::SceneManager::GetSceneByPath(options.scene);
    if (!finished || !scene.isLoaded()) {
        return Fail(4, "the scene " + options.scene + " could not be loaded from the package");
    }
    std::printf("scene %s loaded:", scene.name().c_str());
    for (const auto& root : scene.GetRootGameObjects()) std::printf(" %s", root->name().c_str());
    std::printf("\n");
    return 0;
}

}  // namespace player
