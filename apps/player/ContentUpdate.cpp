#include "apps/player/ContentUpdate.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "apps/player/ProgressBar.h"
#include "bindings/clr/CLRBindings.h"
#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/DownLoadTask.h"
#include "bundles/DownloadBundleHelper.h"
#include "host/core/InitQuarn.h"
#include "host/core/Log.h"
#include "host/startup/SceneTypes.h"
#include "host/update/BackgroundAdapter.h"
#include "host/update/UpdateScreen.h"
#include "host/update/Updater.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/serialization.h"
#include "platform/engine/ui.h"
#include "platform/engine/web_request.h"
#include "platform/runtime/durable_file.h"
#include "services/core/MessageBox.h"

namespace player {

namespace {

using Tarqo::AssetComponentConfig;
using Clock = std::chrono::steady_clock;

constexpr const char* kStartupScenePath = "Assets/Startup.scene";

// One frame of real time; the scene's updater ticks the bundle manager inside it.
void Frame() {
    static Clock::time_point last = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    engine::Engine::Tick(dt);
}

[[nodiscard]] int Fail(int status, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "quarn_player: %s\n", message.c_str());
    return status;
}

// Passes every entry on and notes exceptions (the first one's text kept): an exception ends
// the update flow and the game. Runs the before-entry hook first (main thread only), so a
// progress line can end before a log line. The framework's log lines ("[Quarn] ...", the
// interpreted stack after the first line) are also shown on standard output as "game: ...".
class ExceptionWatch final : public engine::ILogHandler {
public:
    explicit ExceptionWatch(std::shared_ptr<engine::ILogHandler> next) : next_(std::move(next)) {}
    void LogFormat(engine::LogType type, const engine::Object* context, std::string_view format,
                   const std::vector<runtime::Object>& args) override {
        if (type == engine::LogType::Exception) Note(format);
        BeforeEntry();
        if (type == engine::LogType::Log && format == "{0}" && args.size() == 1) {
            std::string text = runtime::TextOf(args[0]);
            if (std::string_view(text).starts_with(Quarn::Core::Log::kPrintPrefix)) {
                text = text.substr(Quarn::Core::Log::kPrintPrefix.size());
                std::printf("game: %s\n", text.substr(0, text.find('\n')).c_str());
                std::fflush(stdout);
            }
        }
        if (next_) next_->LogFormat(type, context, format, args);
    }
    void LogException(const runtime::ExceptionPtr& exception,
                      const engine::Object* context) override {
        Note(exception ? exception->TypeName() + ": " + exception->Message() : "Null");
        BeforeEntry();
        if (next_) next_->LogException(exception, context);
    }
    void beforeEntry(std::function<void()> hook) { beforeEntry_ = std::move(hook); }
    bool seen() const { return seen_; }
    // The first exception's type and message.
    const std::string& first() const { return first_; }
    const std::shared_ptr<engine::ILogHandler>& next() const { return next_; }

private:
    void BeforeEntry() {
        if (beforeEntry_ && engine::Engine::IsMainThread()) beforeEntry_();
    }
    void Note(std::string_view text) {
        if (!seen_.exchange(true)) first_ = std::string(text.substr(0, text.find('\n')));
    }

    std::shared_ptr<engine::ILogHandler> next_;
    std::atomic<bool> seen_{false};
    std::string first_;
    std::function<void()> beforeEntry_;
};

class ScopedWatch {
public:
    ScopedWatch() : watch_(std::make_shared<ExceptionWatch>(engine::Debug::logger().logHandler())) {
        engine::Debug::logger().logHandler(watch_);
    }
    ~ScopedWatch() { engine::Debug::logger().logHandler(watch_->next()); }
    ScopedWatch(const ScopedWatch&) = delete;
    ScopedWatch& operator=(const ScopedWatch&) = delete;
    bool seen() const { return watch_->seen(); }
    const std::string& first() const { return watch_->first(); }
    void beforeEntry(std::function<void()> hook) { watch_->beforeEntry(std::move(hook)); }

private:
    std::shared_ptr<ExceptionWatch> watch_;
};

// The scene document sets the updater's fields; the command line goes over them.
void RegisterSceneTypes(const Options& options) {
    Quarn::Core::RegisterSystemSceneTypes();
    UpdateScreen::RegisterSceneType();
    BackgroundAdapter::RegisterSceneType();
    engine::ComponentRegistry::Register<Updater>(
        "Updater", [options](Updater& u, const engine::FieldReader& fields) {
            Updater::ReadSceneFields(u, fields);
            u.baseURL = options.serverUrl;
            if (options.package) u.mainPackageName = *options.package;
            if (options.scene) u.gameScene = *options.scene;
            if (options.deep) u.mainPackageCheckCRC = true;
        });
    engine::ComponentRegistry::Register<InitQuarn>(
        "InitQuarn", [options](InitQuarn& c, const engine::FieldReader& fields) {
            c.key = fields.GetString("key", c.key);
            c.useJIT = fields.GetInt("useJIT", c.useJIT);
            c.usePdb = fields.GetBool("usePdb", c.usePdb);
            if (options.key) c.key = *options.key;
        });
}

// The path of a scene object from its root, "/" between names.
std::string PathOf(const engine::SceneObject& go) {
    std::string path = go.name();
    for (auto p = go.transform()->parent(); p; p = p->parent()) {
        path = p->sceneObject()->name() + "/" + path;
    }
    return path;
}

// Shows what the UI's texts say, then whenever that changes.
class TextWatch {
public:
    void Look() {
        for (const auto& text : engine::FindObjectsOfType<engine::Text>()) {
            auto go = text->sceneObject();
            if (!go) continue;
            std::string path = PathOf(*go);
            auto [at, added] = seen_.try_emplace(path, text->text);
            if (!added && at->second == text->text) continue;
            at->second = text->text;
            std::printf("text %s: %s\n", path.c_str(), text->text.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, std::string> seen_;
};

// After the hand-over: the game runs until it asks to quit (or for the frames asked); an
// exception ends it.
[[nodiscard]] int RunGame(const Options& options, const ScopedWatch& watch) {
    if (!InitQuarn::Success) {
        // The start-up reads the assembly before it loads it: a package without one ends it with
        // the read's own exception.
        if (!InitQuarn::Appdomain || watch.first().starts_with("System.IO.FileNotFoundException")) {
            return Fail(kNoAssembly, "the package holds no game assembly " +
                                         std::string(InitQuarn::DllName) +
                                         (watch.seen() ? " (" + watch.first() + ")" : ""));
        }
        return Fail(kBadAssembly, "the game assembly " + std::string(InitQuarn::DllName) +
                                      " cannot be decrypted or loaded; is the start-up key right?");
    }
    if (watch.seen()) return Fail(kStartThrew, "the game's start threw " + watch.first());
    TextWatch texts;
    texts.Look();
    int frames = 0;
    while (!engine::Application::quitRequested() && !watch.seen()) {
        if (options.frames && frames >= *options.frames) break;
        Frame();
        ++frames;
        texts.Look();
    }
    if (watch.seen()) return Fail(kGameThrew, "the game threw " + watch.first());
    std::printf("game ended after %d frames\n", frames);
    return kLoaded;
}

std::string TextOf(const engine::Ref<engine::Text>& text) {
    auto t = text.get();
    return t ? t->text : std::string();
}

std::string ChildText(const std::shared_ptr<engine::SceneObject>& go, const char* path) {
    auto t = go->transform()->Find(path);
    auto text = t ? t->sceneObject()->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : std::string();
}

// The error box of the update flow, once it is shown.
std::shared_ptr<engine::SceneObject> ErrorBox() {
    auto go = engine::SceneObject::Find("Error");
    return go && go->transform()->Find("Buttons/No") ? go : nullptr;
}

// Writes, syncs and removes a small file in the folder, as every download will; the system's
// reason when it cannot (read-only, full, out of inodes).
[[nodiscard]] std::string WriteProblem(const std::string& folder) {
    auto& layer = runtime::FileLayer::Current();
    const std::string probe =
        (std::filesystem::path(folder) / (".write-check-" + std::to_string(::getpid()))).string();
    int fd = layer.Open(probe, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    const char byte = '\n';
    bool ok = layer.Write(fd, &byte, 1) == 1 && layer.Sync(fd) == 0;
    int saved = errno;
    if (layer.Close(fd) != 0 && ok) ok = false, saved = errno;
    static_cast<void>(layer.Unlink(probe));
    return ok ? std::string() : std::strerror(saved);
}

// The downloaded-copy folder, made when missing; the reason when it cannot be used.
[[nodiscard]] std::string DataFolderProblem(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return "is not a folder";
    fs::create_directories(folder, ec);
    if (ec) return "cannot be made: " + ec.message();
    if (auto why = WriteProblem(folder); !why.empty()) return "cannot be written: " + why;
    return {};
}

// Signs of life while the flow runs: a request in flight, bytes received, the screen changing.
class Patience {
public:
    explicit Patience(std::chrono::milliseconds limit)
        : limit_(limit), bytes_(engine::WebRequest::TotalReceivedBytes()) {}
    void Changed() { last_ = Clock::now(); }
    // True once nothing has happened for the limit (a tighter one once the download step ended).
    bool Exhausted(bool stepEnded) {
        const uint64_t bytes = engine::WebRequest::TotalReceivedBytes();
        if (bytes != bytes_ || engine::WebRequest::InFlightCount() > 0 ||
            Tarqo::DownloadBundleHelper::WaitingRetries() > 0) {
            bytes_ = bytes;
            Changed();
        }
        auto limit = stepEnded ? std::min(limit_, kAfterStep) : limit_;
        return Clock::now() - last_ > limit;
    }

private:
    static constexpr std::chrono::milliseconds kAfterStep{10000};
    std::chrono::milliseconds limit_;
    uint64_t bytes_;
    Clock::time_point last_ = Clock::now();
};

std::string Names(const std::set<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The downloaded and the shipped copy's folders; the failing status when the downloaded one
// cannot be used.
[[nodiscard]] std::optional<int> UseContentFolders(const Options& options) {
    const std::string dataFolder = options.dataFolder.empty()
                                       ? engine::Application::persistentDataFolder()
                                       : options.dataFolder;
    if (auto problem = DataFolderProblem(dataFolder); !problem.empty()) {
        return Fail(kBadDataFolder, "the data folder " + dataFolder + " " + problem);
    }
    AssetComponentConfig::HotfixPath() = dataFolder;
    AssetComponentConfig::LocalBundlePath() = options.shippedFolder.empty()
                                                  ? engine::Application::shippedAssetsPath()
                                                  : options.shippedFolder;
    return std::nullopt;
}

bool SceneLoaded(const std::string& scene) {
    return engine::SceneManager::GetSceneByPath(scene).isLoaded();
}

// Echoes the update screen's version, status and download progress on the terminal; any change
// counts as a sign of life.
class ScreenEcho {
public:
    ScreenEcho(ProgressBar& bar, Patience& patience, std::string package)
        : bar_(bar), patience_(patience), package_(std::move(package)) {}

    void Look(const UpdateScreen& screen) {
        auto slider = screen.progressBar.get();
        float value = slider ? slider->value() : 0.0f;
        std::string text = TextOf(screen.progressText);
        std::string version = TextOf(screen.version);
        if (text != lastText_ || value != lastValue_ || version != lastVersion_) {
            patience_.Changed();
        }
        if (version != lastVersion_ && !version.empty()) {
            bar_.Finish();
            std::printf("%s\n", version.c_str());
        }
        if (text.rfind("Downloading...", 0) == 0) {
            downloading_ = true;
            lastDownload_ = text;
            lastDownloadValue_ = value;
            bar_.Draw(value * 100.0f, text);
        } else if (text != lastText_) {
            ShowStatus(text);
        }
        lastText_ = text;
        lastValue_ = value;
        lastVersion_ = version;
    }

    // Once the screen says the download step is over.
    bool stepEnded() const { return stepEnded_; }

private:
    void ShowStatus(const std::string& text) {
        // The bar stays where the download left it (the flow's closing "1" is shown for a
        // failed download too).
        if (bar_.drawn()) bar_.Draw(lastDownloadValue_ * 100.0f, lastDownload_);
        bar_.Finish();
        if (!stepEnded_ && (text == "Download Complete" || text.starts_with("Download failed") ||
                            text.starts_with("Loading Scene"))) {
            stepEnded_ = true;
            if (!downloading_) std::printf("package %s is up to date\n", package_.c_str());
        }
        if (!text.empty()) std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }

    ProgressBar& bar_;
    Patience& patience_;
    const std::string package_;
    // The screen's own version line before the flow reports the server's version.
    std::string lastVersion_ = "Resource version: v" + engine::Application::version();
    std::string lastText_, lastDownload_;
    float lastValue_ = -1, lastDownloadValue_ = 0;
    bool downloading_ = false, stepEnded_ = false;
};

// Shows the update flow's error box and answers it.
void AnswerErrorBox(ProgressBar& bar) {
    auto box = ErrorBox();
    if (!box) return;
    bar.Finish();
    std::fprintf(stderr, "[%s] %s\n", ChildText(box, "Title").c_str(),
                 ChildText(box, "Content/Text").c_str());
    // Nobody at the terminal answers: "Exit".
    box->transform()->Find("Buttons/No")->sceneObject()->GetComponent<engine::Button>()->Press();
}

// Follows the update screen until the game scene is in, the flow stops, or the box asks.
void FollowUpdateFlow(const Options& options, const ScopedWatch& watch,
                      const std::shared_ptr<UpdateScreen>& screen, ProgressBar& bar,
                      const std::string& package, const std::string& scene) {
    Patience patience(options.patience);
    ScreenEcho echo(bar, patience, package);
    const auto& unreadable = Tarqo::AssetComponent::UnreadableBundles;
    while (!SceneLoaded(scene) && !watch.seen() && !engine::Application::quitRequested() &&
           unreadable.empty()) {
        Frame();
        if (engine::Object::IsAlive(screen)) echo.Look(*screen);
        AnswerErrorBox(bar);
        // The download's transfers end by its own stall limit; this only ends a flow that went
        // quiet.
        if (patience.Exhausted(echo.stepEnded())) break;
    }
}

// The failing status of a flow that did not bring the game scene in.
[[nodiscard]] std::optional<int> UpdateFailure(const std::string& url, const std::string& package,
                                               const std::string& scene) {
    if (engine::Application::quitRequested()) {
        return Fail(kNoServer, "the content server at " + url +
                                   " cannot be reached or has no package " + package);
    }
    // A failed download is said whatever came after: the flow went on with what is there.
    if (const auto& local = Tarqo::AssetComponent::LocalWriteFailure; !local.empty()) {
        return Fail(kDownloadFailed, "a downloaded file could not be saved: " + local +
                                         "; run again once it can be written");
    }
    if (Tarqo::AssetComponent::CancelledDownLoads > 0) {
        return Fail(kDownloadFailed,
                    "the download from " + url + " failed; run again to fetch the rest");
    }
    if (const auto& unreadable = Tarqo::AssetComponent::UnreadableBundles; !unreadable.empty()) {
        return Fail(kNotLoaded, "the package " + package + " holds bundles that cannot be read (" +
                                    Names(unreadable) + "); run with --deep to repair them");
    }
    if (!SceneLoaded(scene)) {
        return Fail(kNotLoaded,
                    "the scene " + scene + " could not be loaded from the package " + package);
    }
    return std::nullopt;
}

void PrintLoadedScene(const std::string& scene) {
    auto s = engine::SceneManager::GetSceneByPath(scene);
    std::printf("scene %s loaded:", s.name().c_str());
    for (const auto& root : s.GetRootSceneObjects()) std::printf(" %s", root->name().c_str());
    std::printf("\n");
}

}  // namespace

int RunContentUpdate(const Options& options) {
    // The interpreted game's host API, there before the hand-over makes the domain.
    Vessic::Runtime::Generated::CLRBindings::Register();
    // The template is fixed text; were it refused, Resources logs why and Show answers null.
    static_cast<void>(MessageBox::RegisterTemplate());
    RegisterSceneTypes(options);
    if (auto failed = UseContentFolders(options)) return *failed;
    ScopedWatch watch;

    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.startupScene, ec)) {
        return Fail(kNotLoaded, "the start-up scene " + options.startupScene + " is missing");
    }
    engine::SceneManager::AddSceneFile(kStartupScenePath, options.startupScene);
    // The updater wakes inside the load and starts the update flow.
    engine::SceneManager::LoadScene(kStartupScenePath);
    auto updater = Updater::Instance();
    auto screen = engine::FindObjectOfType<UpdateScreen>();
    if (!updater || !screen || watch.seen()) {
        return Fail(kNotLoaded, "the start-up scene " + options.startupScene +
                                    " holds no working updater and update screen");
    }
    const std::string package = updater->mainPackageName;
    const std::string scene = updater->gameScene;
    const std::string url = AssetComponentConfig::BundleServerUrl;
    std::printf("checking package %s against %s%s\n", package.c_str(), url.c_str(),
                updater->mainPackageCheckCRC ? " (deep)" : "");
    std::fflush(stdout);

    // Log entries end the bar's line, in the game too.
    ProgressBar bar;
    watch.beforeEntry([&bar] { bar.Finish(); });
    FollowUpdateFlow(options, watch, screen, bar, package, scene);
    bar.Finish();
    // Large bodies handed to the writer are on disk before anything is reported.
    Tarqo::DownLoadTask::FinishWrites();
    if (auto failed = UpdateFailure(url, package, scene)) return *failed;
    PrintLoadedScene(scene);
    if (!InitQuarn::Instance()) return kLoaded;  // a start-up scene without a game to hand over to
    return RunGame(options, watch);
}

}  // namespace player
