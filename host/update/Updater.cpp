#include "host/update/Updater.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "bundles/AssetComponent.h"
#include "bundles/AssetMgr.h"
#include "bundles/DownloadBundleHelper.h"
#include "bundles/NameValidator.h"
#include "host/core/Log.h"
#include "host/update/UpdateScreen.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/serialization.h"
#include "platform/runtime/culture.h"
#include "platform/runtime/exception.h"
#include "services/core/MessageBox.h"
#include "services/core/Tools.h"

using Tarqo::AssetComponent;
using Tarqo::AssetComponentConfig;
using Tarqo::AssetLoadMode;
using Tarqo::DownloadBundleHelper;
using Tarqo::UpdateBundleDataInfo;

namespace {

// Progress reports a retry notice stays on the screen for (about half a second of frames).
constexpr int kNoticeFrames = 30;

bool BuildMode() {
    return AssetComponentConfig::AssetLoadMode == AssetLoadMode::Build;
}

// A percentage as the download message shows it: two decimals at most, a midpoint to even.
std::string PercentText(float percent) {
    double scaled = std::nearbyint(static_cast<double>(percent) * 100.0);  // ties to even
    return runtime::FormatGeneral(scaled / 100.0, 15, runtime::CultureInfo::CurrentCulture());
}

}  // namespace

void Updater::Awake() {
    if (_instance) {
        engine::Object::DestroyImmediate(sceneObject());
        return;
    }
    Init();
}

void Updater::Init() {
    if (!baseURL.ends_with("/")) baseURL += "/";
    AssetComponentConfig::AssetLoadMode = mode;
    AssetComponentConfig::BundleServerUrl = baseURL;
    AssetComponentConfig::DefaultBundlePackageName = mainPackageName;
    engine::Object::KeepAcrossSceneLoads(sceneObject());
    _instance = SharedAs<Updater>();
    StartUpdate();
}

void Updater::StartUpdate() {
    // Without a screen the flow is refused (System.ArgumentNullException in the log).
    UpdatePackage(mainPackageName, engine::FindObjectOfType<UpdateScreen>(), mainPackageCheckCRC,
                  nullptr, mainPackageKey, gameScene);
}

void Updater::Update() {
    AssetComponent::Update();
}

bool Updater::ReceiveMessage(std::string_view name, const engine::MessageArgs& args) {
    if (name == "ClearPackageForButton") {
        const std::string* package =
            args.empty() ? nullptr : std::get_if<std::string>(&args.front());
        ClearPackageForButton(package ? *package : std::string());
        return true;
    }
    return ScriptBehaviour::ReceiveMessage(name, args);
}

void Updater::OnDestroy() {
    // A second updater that removed itself has shown nothing: the live flow's dialogs stay.
    if (_instance.Is(SharedAs<Updater>())) MessageBox::Dispose();
}

void Updater::UpdatePackage(const std::string& bundlePackageName, std::shared_ptr<IUpdater> updater,
                            bool checkCRC, std::shared_ptr<UpdateBundleDataInfo> package,
                            const std::string& key, const std::string& nextScene) {
    if (!updater) runtime::Throw("System.ArgumentNullException", "Value cannot be null: updater");
    std::optional<std::string> secret;
    if (!key.empty()) secret = key;
    task::Forget(RunUpdatePackage(bundlePackageName, std::move(updater), checkCRC,
                                  std::move(package), std::move(secret), nextScene));
}

void Updater::UpdatePackage(const std::string& bundlePackageName, std::shared_ptr<IUpdater> updater,
                            bool checkCRC, const std::string& key, const std::string& nextScene) {
    UpdatePackage(bundlePackageName, std::move(updater), checkCRC, nullptr, key, nextScene);
}

void Updater::UpdatePackage(const std::string& bundlePackageName, bool checkCRC,
                            std::shared_ptr<UpdateBundleDataInfo> package, const std::string& key,
                            const std::string& nextScene,
                            std::function<void(const std::string&)> onMessage,
                            std::function<void(float)> onProgress,
                            std::function<void(const std::string&)> onVersion,
                            std::function<void(float)> onLoadSceneProgress,
                            std::function<void()> onLoadSceneFinished,
                            std::function<void(bool)> onUpdateFinished) {
    auto sink =
        std::make_shared<BaseUpdater>(std::move(onMessage), std::move(onProgress),
                                      std::move(onVersion), std::move(onLoadSceneProgress),
                                      std::move(onLoadSceneFinished), std::move(onUpdateFinished));
    UpdatePackage(bundlePackageName, std::move(sink), checkCRC, std::move(package), key, nextScene);
}

task::Task<void> Updater::RunUpdatePackage(std::string bundlePackageName,
                                           std::shared_ptr<IUpdater> updater, bool checkCRC,
                                           std::shared_ptr<UpdateBundleDataInfo> package,
                                           std::optional<std::string> key, std::string nextScene) {
    try {
        MessageBox::Dispose();
        // A failed attempt and its retry are said on the screen, and stay there a little while
        // (the download's progress text would replace them in the next frame).
        auto quiet = std::make_shared<int>(0);
        auto notices = DownloadBundleHelper::RetryNotice.Add([updater, quiet](std::string text) {
            *quiet = kNoticeFrames;
            updater->OnMessage(text);
        });
        struct Unsubscribe {
            decltype(notices) id;
            ~Unsubscribe() { DownloadBundleHelper::RetryNotice.Remove(id); }
        } unsubscribe{notices};
        if (!package) package = co_await CheckPackage(bundlePackageName, checkCRC);
        int remote = co_await GetRemotePackageVersion(bundlePackageName, package);
        if (remote < 0 && BuildMode()) {
            auto box = MessageBox::Show("Error", "Cannot get server information", "Back", "Exit");
            // Without the dialog template (logged by the box) nobody can answer: the flow ends.
            if (!box) co_return;
            box->onComplete = [updater](MessageBox::EventId id) {
                if (id == MessageBox::EventId::Ok) {
                    updater->OnUpdateFinish(false);
                } else {
                    Quit();
                }
            };
            co_return;
        }
        if (remote < 0) Quarn::Core::Log::PrintWarning("Not in Build Mode, skip update");
        updater->OnVersion("Resource version: v" + engine::Application::version() + "res" +
                           std::to_string(remote));
        if (package->NeedUpdate && BuildMode()) {
            updater->OnMessage(
                "Need to Update, size: " +
                Quarn::Core::Tools::GetDisplaySize(static_cast<float>(package->NeedUpdateSize)));
            std::weak_ptr<UpdateBundleDataInfo> info = package;
            package->ProgressCallback.Add([updater, info, quiet](float p) {
                auto alive = info.lock();
                float speed = alive ? static_cast<float>(alive->DownLoadSpeed()) : 0.0f;
                if (*quiet > 0) {
                    --*quiet;
                } else {
                    updater->OnMessage("Downloading..." +
                                       Quarn::Core::Tools::GetDisplaySize(speed) +
                                       "/s, Progress：" + PercentText(p) + "%");
                }
                updater->OnProgress(p / 100.0f);
            });
            co_await AssetComponent::DownLoadUpdate(package);
        }
        // A cancelled download goes on like a complete one: what is there is registered (and
        // the screen says so instead of a completion).
        const bool failed = package && package->Cancel && BuildMode();
        task::Forget(Finish(std::move(bundlePackageName), std::move(updater), std::move(key),
                            std::move(nextScene), failed));
    } catch (...) {
        engine::Debug::LogException(runtime::FromCurrentException());
    }
}

task::Task<void> Updater::Finish(std::string bundlePackageName, std::shared_ptr<IUpdater> updater,
                                 std::optional<std::string> key, std::string nextScene,
                                 bool downloadFailed) {
    try {
        updater->OnProgress(1.0f);
        updater->OnMessage(downloadFailed ? "Download failed, going on with the files already here"
                                          : "Download Complete");
        // A package that cannot be registered has been logged by the bundle manager; the scene
        // load below then reports its own failure.
        (void)co_await AssetComponent::Initialize(bundlePackageName, std::move(key));
        updater->OnUpdateFinish(true);
        if (nextScene.empty()) co_return;
        updater->OnMessage(downloadFailed ? "Loading Scene from the files already here"
                                          : "Loading Scene");
        Quarn::Core::AssetMgr::LoadSceneAsync(
            nextScene, false, bundlePackageName,
            [updater](float progress) { updater->OnLoadSceneProgress(progress); },
            [updater](engine::AsyncOperation&) { updater->OnLoadSceneFinish(); });
    } catch (...) {
        engine::Debug::LogException(runtime::FromCurrentException());
    }
}

task::Task<std::shared_ptr<UpdateBundleDataInfo>> Updater::CheckPackage(
    std::string bundlePackageName, bool checkCRC) {
    std::vector<std::pair<std::string, bool>> packages;
    packages.emplace_back(std::move(bundlePackageName), checkCRC);
    co_return co_await AssetComponent::CheckAllBundlePackageUpdate(std::move(packages));
}

namespace {

task::Task<int> PackageVersion(std::string bundlePackageName,
                               std::shared_ptr<UpdateBundleDataInfo> package, int which) {
    if (!package) package = co_await Updater::CheckPackage(bundlePackageName, false);
    auto version = package ? package->GetVersion(bundlePackageName) : std::nullopt;
    co_return version ? (*version)[static_cast<std::size_t>(which)] : -1;
}

}  // namespace

task::Task<int> Updater::GetLocalPackageVersion(std::string bundlePackageName,
                                                std::shared_ptr<UpdateBundleDataInfo> package) {
    return PackageVersion(std::move(bundlePackageName), std::move(package), 0);
}

task::Task<int> Updater::GetRemotePackageVersion(std::string bundlePackageName,
                                                 std::shared_ptr<UpdateBundleDataInfo> package) {
    return PackageVersion(std::move(bundlePackageName), std::move(package), 1);
}

void Updater::ClearPackage(const std::string& bundlePackageName) {
    // The name comes from a button or from interpreted code: it must stay one folder name.
    if (!Tarqo::NameValidator::IsSafeRelativeName(bundlePackageName) ||
        bundlePackageName.find_first_of("/\\") != std::string::npos) {
        Quarn::Core::Log::PrintError("ClearPackage: not a package name: " + bundlePackageName);
        return;
    }
    auto box = MessageBox::Show("Note", "Are you sure to clear the cache?", "Yes", "No");
    if (!box) return;
    box->onComplete = [bundlePackageName](MessageBox::EventId id) {
        if (id != MessageBox::EventId::Ok) return;
        // The downloaded copies live where the bundle manager keeps them (the persistent-data
        // folder unless the player moved them). Local mode points that at the shipped copies,
        // which are never deleted: the downloaded ones are then in the persistent-data folder.
        namespace fs = std::filesystem;
        auto same = [](const fs::path& a, const fs::path& b) {
            std::error_code ec;
            return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
        };
        fs::path base = AssetComponentConfig::HotfixPath();
        const fs::path shipped = AssetComponentConfig::LocalBundlePath();
        if (same(base, shipped)) base = engine::Application::persistentDataFolder();
        if (same(base, shipped)) return;
        fs::path folder = base / bundlePackageName;
        std::error_code ec;
        if (!fs::exists(folder, ec)) return;
        fs::remove_all(folder, ec);
        if (ec) {
            Quarn::Core::Log::PrintError("ClearPackage: cannot delete " + folder.string() + ": " +
                                         ec.message());
        }
    };
}

void Updater::Quit() {
    engine::Application::Quit();
}

void Updater::ReadSceneFields(Updater& u, const engine::FieldReader& f) {
    u.baseURL = f.GetString("baseURL", u.baseURL);
    u.gameScene = f.GetString("gameScene", u.gameScene);
    u.mainPackageName = f.GetString("mainPackageName", u.mainPackageName);
    u.mainPackageKey = f.GetString("mainPackageKey", u.mainPackageKey);
    u.mainPackageCheckCRC = f.GetBool("mainPackageCheckCRC", u.mainPackageCheckCRC);
    int m = f.GetInt("mode", static_cast<int>(u.mode));
    if (m >= static_cast<int>(AssetLoadMode::Develop) &&
        m <= static_cast<int>(AssetLoadMode::Build)) {
        u.mode = static_cast<AssetLoadMode>(m);
    } else {
        Quarn::Core::Log::PrintError("Updater: unknown load mode " + std::to_string(m));
    }
}

void Updater::RegisterSceneType() {
    engine::ComponentRegistry::Register<Updater>("Updater", &Updater::ReadSceneFields);
}
