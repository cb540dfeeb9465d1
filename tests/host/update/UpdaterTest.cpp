// The start-up scene's update flow end to end: a start-up scene document holding the updater and
// the update screen, packages built by the package builder, the loopback content server, and the
// shipped and downloaded copies in temporary folders. Frames are stepped by hand.
#include "host/update/Updater.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "apps/pack/PackageBuilder.h"
#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetMgr.h"
#include "bundles/DownloadBundleHelper.h"
#include "bundles/TimeAwaitHelper.h"
#include "host/core/InitQuarn.h"
#include "host/core/Logger.h"
#include "host/update/BackgroundAdapter.h"
#include "host/update/UpdateScreen.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui.h"
#include "platform/runtime/exception.h"
#include "services/core/MessageBox.h"
#include "tests/support/bundle_settings.h"
#include "tests/support/content_server.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Tarqo::AssetComponent;
using Tarqo::AssetComponentConfig;
using Tarqo::AssetLoadMode;

// One path ties three places together: the asset line in the package description, the updater's
// gameScene field and the scene lookups. They have to agree for the scene to be found.
constexpr const char* kGameScene = "Assets/HotUpdateResources/Scene/Game.scene";
constexpr const char* kStartupScene = "Assets/Startup.scene";

using testsupport::WriteText;

// What the screen showed, frame by frame.
struct ScreenLog {
    std::vector<std::string> messages;  // each new status text
    std::vector<float> bar;             // each new slider value
    std::string version;
    // Starts true so that a run that never reaches "Loading Scene" fails the tests that expect
    // false.
    bool barActiveWhenLoading = true;
};

// Gives each test its own server, shipped and download folders, and drives the update by stepping
// frames until a condition holds. The updater, the bundle manager and their settings are static,
// so state is cleared on both sides of a test.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        MessageBox::Dispose();
        AssetComponent::ResetForTests();
        Quarn::Core::AssetMgr::ForgetForTests();
        Updater::ResetForTests();
        InitQuarn::ResetForTests();
        // The error and question boxes are made from this template. Tests that reset the engine
        // again register it again, whereas the scene types below are registered this once.
        ASSERT_TRUE(MessageBox::RegisterTemplate());
        Updater::RegisterSceneType();
        UpdateScreen::RegisterSceneType();
        BackgroundAdapter::RegisterSceneType();
        for (const char* d : {"server", "shipped", "hotfix"}) fs::create_directories(root_ / d);
        server_ = std::make_unique<testsupport::ContentServer>(root_ / "server");
        AssetComponentConfig::HotfixPath() = (root_ / "hotfix").string();
        AssetComponentConfig::LocalBundlePath() = (root_ / "shipped").string();
        // A low retry count and a one-second stall limit keep the tests with failing downloads
        // short.
        AssetComponentConfig::ReDownLoadCount = 2;
        Tarqo::DownloadBundleHelper::StallTimeoutSeconds = 1;
    }

    void TearDown() override {
        // The server goes first, so nothing is served while the rest is taken down. The bundle
        // settings are restored last, after the resets.
        server_.reset();
        MessageBox::Dispose();
        AssetComponent::ResetForTests();
        Quarn::Core::AssetMgr::ForgetForTests();
        Updater::ResetForTests();
        engine::Engine::Reset();
        saved_.Restore();
    }

    // Package "Main" with the game scene (one root object named `sceneRoot`) in "game.ab" and a
    // text in "texts.ab".
    void BuildPackage(const fs::path& out, int version, const std::string& sceneRoot,
                      const std::string& key = "") {
        // Each build gets a source folder of its own, src1, src2 and so on, so a test that builds
        // two packages does not mix their files.
        fs::path src = root_ / ("src" + std::to_string(++builds_));
        WriteText(src / "Game.scene", R"({"objects": [{"name": ")" + sceneRoot + R"("}]})");
        WriteText(src / "Welcome.txt", "welcome " + std::to_string(version));
        // The description names the package, adds a key line if a key was given, then version and
        // time. Each bundle line is followed by the assets it holds, and the file lines map every
        // asset path to its bundle.
        WriteText(src / "package.txt",
                  "package|Main\n" + (key.empty() ? "" : "key|" + key + "\n") + "version|" +
                      std::to_string(version) + "\ntime|t\nbundle|game.ab\nasset|" + kGameScene +
                      "|Game.scene\nbundle|texts.ab\nasset|Assets/Welcome.txt|Welcome.txt\nfile|" +
                      kGameScene + "|game.ab\nfile|Assets/Welcome.txt|texts.ab\n");
        fs::remove_all(out / "Main");
        // The builder returns its error text, so a failure is printed by the comparison. The
        // assertion leaves this helper and not the calling test.
        ASSERT_EQ(pack::BuildPackage(src / "package.txt", src, out), "");
    }

    // The start-up scene: the updater's settings and the screen with its widgets.
    static std::string StartupScene(const std::string& url, int mode,
                                    const std::string& extraObjects = "",
                                    const std::string& key = "") {
        // extraObjects is pasted between the updater and the canvas, so it has to end with its own
        // comma. The mode is written as a bare number; the widget fields are paths that lead from
        // the canvas to its children.
        return R"({"objects": [
  {"name": "Updater", "components": [{"type": "Updater", "fields": {
    "baseURL": ")" +
               url + R"(", "gameScene": ")" + kGameScene + R"(", "mainPackageName": "Main",
    "mainPackageKey": ")" +
               key + R"(",
    "mainPackageCheckCRC": true, "mode": )" +
               std::to_string(mode) + R"(}}]},)" + extraObjects + R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UpdateScreen", "fields": {
    "buttonStart": "Canvas/Start", "progressBar": "Canvas/Progress",
    "progressText": "Canvas/Message", "version": "Canvas/Version"}}],
   "children": [
    {"name": "Start", "components": [{"type": "Button", "fields": {
      "onClick": [{"target": "Canvas", "method": "OnStart"}]}}]},
    {"name": "Progress", "components": [{"type": "Slider"}]},
    {"name": "Message", "components": [{"type": "Text"}]},
    {"name": "Version", "components": [{"type": "Text"}]}]}]})";
    }

    void LoadStartup(const std::string& json) {
        // The document is stored under the path first, because LoadScene looks the scene up by
        // that path.
        engine::SceneManager::AddScene(kStartupScene, json);
        engine::SceneManager::LoadScene(kStartupScene);
    }

    // Steps frames until done(), recording what the screen shows; between frames it waits for
    // posted work unless a frame would move something on by itself. The bound only ends a
    // failure.
    bool RunUntil(const std::function<bool()>& done, ScreenLog* log = nullptr) {
        // Looked up once, so the start-up scene must be loaded before this call if the screen is
        // to be logged.
        auto screen = engine::FindObjectOfType<UpdateScreen>();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool first = true;
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now > deadline) return false;
            // The first round ticks without waiting, so that work can begin. Later rounds sleep
            // until something is posted, but not while a timed wait is running or a frame has work
            // pending, as those move on through ticks. WaitForPosted gets the time that remains,
            // and false from it ends the run as a failure.
            if (!first && Tarqo::TimeAwaitHelper::RunningCount() == 0 &&
                !engine::Engine::FrameWorkPending() &&
                !engine::Engine::mainThreadContext()->WaitForPosted(deadline - now))
                return false;
            first = false;
            engine::Engine::Tick(0.016f);
            // Without an updater component in the scene the test drives the bundle manager.
            if (!Updater::Instance()) AssetComponent::Update();
            // The screen is destroyed when the game scene replaces the start-up scene, so its
            // widgets are read only while it is alive.
            if (!log || !screen || !engine::Object::IsAlive(screen)) continue;
            if (auto t = screen->progressText.get();
                t && (log->messages.empty() || log->messages.back() != t->text)) {
                // A text is added when it differs from the last one, so a message that stays for
                // many frames appears once.
                log->messages.push_back(t->text);
                // The prefix covers both endings: the plain "Loading Scene" and the one that goes
                // on with "from the files already here".
                if (t->text.starts_with("Loading Scene")) {
                    auto bar = screen->progressBar.get();
                    // A missing bar counts as inactive here.
                    log->barActiveWhenLoading = bar && bar->sceneObject()->activeSelf();
                }
            }
            // Repeated values are folded in the same way as the messages; the first entry is the
            // value after the first frame.
            if (auto s = screen->progressBar.get();
                s && (log->bar.empty() || log->bar.back() != s->value())) {
                log->bar.push_back(s->value());
            }
            // Overwritten every frame, so the log ends with the last version the screen showed.
            if (auto v = screen->version.get()) log->version = v->text;
        }
        return true;
    }

    static bool GameSceneLoaded() {
        return engine::SceneManager::GetSceneByPath(kGameScene).isLoaded();
    }
    // Each root's name is followed by a semicolon, so a result of "Greeting2;" also says that
    // there is no second root.
    static std::string GameSceneRoots() {
        std::string names;
        for (const auto& go :
             engine::SceneManager::GetSceneByPath(kGameScene).GetRootSceneObjects())
            names += go->name() + ";";
        return names;
    }
    // Matches from the start of a text, so "Downloading..." finds messages that go on with sizes
    // and speeds.
    static bool Contains(const std::vector<std::string>& texts, const std::string& prefix) {
        for (const auto& t : texts)
            if (t.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // The shown box with this title, or null.
    static std::shared_ptr<engine::SceneObject> Box(const std::string& title) {
        // A box carries its title as its object name. The check for an Ok button keeps another
        // object with the same name from being taken for a box.
        auto go = engine::SceneObject::Find(title);
        return go && go->transform()->Find("Buttons/Ok") ? go : nullptr;
    }
    // The text shown at the path below the box.
    static std::string TextIn(const engine::SceneObject& box, const std::string& path) {
        // Every step is followed without a check, so the path must lead to an object with a Text
        // component.
        return box.transform()->Find(path)->sceneObject()->GetComponent<engine::Text>()->text;
    }

    // Members are built in this order and destroyed in reverse: root_ needs folder_ first, and the
    // folder outlives the server that reads from it. saved_ is made with the fixture, before SetUp
    // changes any setting.
    testsupport::TempFolder folder_{"quarn_updater"};
    fs::path root_ = folder_.path();
    std::unique_ptr<testsupport::ContentServer> server_;
    int builds_ = 0;
    testsupport::SavedBundleSettings saved_;
};

TEST_F(UpdaterTest, FirstStartDownloadsShowsProgressAndLoadsTheGameScene) {
    BuildPackage(root_ / "server", 2, "Greeting2");
    engine::ScopedLogCapture capture;
    // The base address without its final "/": the updater appends it.
    std::string url = server_->BaseUrl();
    url.pop_back();
    LoadStartup(StartupScene(url, 2));
    // No frame has been stepped yet, so the updater applies its settings while the scene is being
    // loaded. Mode 2 comes out as Build.
    EXPECT_EQ(AssetComponentConfig::BundleServerUrl, server_->BaseUrl());
    EXPECT_EQ(AssetComponentConfig::AssetLoadMode, AssetLoadMode::Build);
    EXPECT_EQ(AssetComponentConfig::DefaultBundlePackageName, "Main");

    ScreenLog log;
    // The log line comes at the end of the flow, possibly after the scene already counts as
    // loaded, so it gets a wait of its own.
    ASSERT_TRUE(RunUntil([] { return GameSceneLoaded(); }, &log));
    ASSERT_TRUE(RunUntil([&] { return capture->Contains("Enter HotUpdate Scene"); }));

    EXPECT_EQ(GameSceneRoots(), "Greeting2;");
    EXPECT_TRUE(Contains(log.messages, "Downloading..."));
    EXPECT_TRUE(Contains(log.messages, "Download Complete"));
    EXPECT_EQ(log.messages.back(), "Loading Scene");
    EXPECT_FALSE(log.barActiveWhenLoading);
    // The "2" after "res" is the version the package was built with.
    EXPECT_EQ(log.version, "Resource version: v" + engine::Application::version() + "res2");
    // The bar rose to 1 through the download, then the scene load took it over to 1 again.
    ASSERT_FALSE(log.bar.empty());
    EXPECT_FLOAT_EQ(log.bar.back(), 1.0f);
    // Walks up the first climb to 1 and checks that no value drops. With 0, 0.5, 1, 0.4, 1 the
    // loop stops at i = 3, the first value after the download's 1. An i equal to the size would
    // mean that the bar never moved again.
    std::size_t i = 1;
    for (; i < log.bar.size() && log.bar[i - 1] < 1.0f; ++i) EXPECT_GE(log.bar[i], log.bar[i - 1]);
    EXPECT_LT(i, log.bar.size()) << "the scene load showed no progress";
    // The version file and the bundle are now in the download folder, which is what the second
    // start relies on.
    EXPECT_TRUE(fs::exists(root_ / "hotfix" / "Main" / "VersionLogs.txt"));
    EXPECT_TRUE(fs::exists(root_ / "hotfix" / "Main" / "game.ab"));
    // No key in the scene: the package is registered as not scrambled, with no key at all.
    auto info = AssetComponent::GetBundleRuntimeInfo("Main");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->Encrypt);
    EXPECT_FALSE(info->SecretKey);
    // The updater outlives the start-up scene and keeps ticking the bundle manager.
    auto updater = Updater::Instance();
    // The start-up scene has been replaced by now, so a live object here shows that the updater
    // was carried over.
    ASSERT_TRUE(updater);
    EXPECT_TRUE(engine::Object::IsAlive(updater->sceneObject()));
}

TEST_F(UpdaterTest, TheMainPackageKeyUnscramblesTheDownloadedPackage) {
    // The package is built with the same key that the scene passes to the updater. The root's name
    // can be read back only if the two match.
    BuildPackage(root_ / "server", 3, "Scrambled", "a-key");
    LoadStartup(StartupScene(server_->BaseUrl(), 2, "", "a-key"));
    ASSERT_TRUE(RunUntil([] { return GameSceneLoaded(); }));
    EXPECT_EQ(GameSceneRoots(), "Scrambled;");
}

TEST_F(UpdaterTest, SecondStartFindsNothingToFetch) {
    BuildPackage(root_ / "server", 2, "Greeting2");
    LoadStartup(StartupScene(server_->BaseUrl(), 2));
    // The first start fills the download folder; the second one below must find everything there.
    ASSERT_TRUE(RunUntil([] { return GameSceneLoaded(); }));

    // A new process: the same folders, nothing in memory.
    AssetComponent::ResetForTests();
    Quarn::Core::AssetMgr::ForgetForTests();
    Updater::ResetForTests();
    engine::Engine::Reset();
    ASSERT_TRUE(MessageBox::RegisterTemplate());
    // Clears the requests of the first start, so that Served lists those of the second alone.
    server_->ResetRecords();
    LoadStartup(StartupScene(server_->BaseUrl(), 2));
    ScreenLog log;
    ASSERT_TRUE(RunUntil([] { return GameSceneLoaded(); }, &log));

    EXPECT_EQ(GameSceneRoots(), "Greeting2;");
    EXPECT_FALSE(Contains(log.messages, "Need to Update"));
    // Completion is reported even though nothing was fetched; the difference is the missing "Need
    // to Update".
    EXPECT_TRUE(Contains(log.messages, "Download Complete"));
    // The version file is the one path allowed here, so a request for game.ab or texts.ab fails
    // the test.
    for (const auto& r : server_->Served()) EXPECT_EQ(r.path, "Main/VersionLogs.txt");
}

TEST_F(UpdaterTest, NothingToFetchReportsInOrder) {
    BuildPackage(root_ / "server", 1, "Greeting1");
    // The shipped copy has the same version as the server's, so there is nothing to download
    // although the download folder is empty.
    BuildPackage(root_ / "shipped", 1, "Greeting1");
    // No updater component sets these here, so the test does it, and RunUntil ticks the bundle
    // manager itself.
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
    AssetComponentConfig::BundleServerUrl = server_->BaseUrl();
    std::vector<std::string> calls;
    bool finished = false;
    // No version callback: that report is dropped.
    Updater::UpdatePackage(
        "Main", false, nullptr, "", kGameScene,
        [&](const std::string& m) { calls.push_back("message " + m); },
        [&](float p) { calls.push_back("progress " + std::to_string(p)); }, nullptr,
        [&](float p) { calls.push_back(p == 1.0f ? "scene 1" : "scene <1"); },
        [&] {
            calls.push_back("scene finish");
            // Set by the last callback of the flow, so the wait below ends when every earlier
            // report is in.
            finished = true;
        },
        [&](bool r) { calls.push_back(r ? "update true" : "update false"); });
    ASSERT_TRUE(RunUntil([&] { return finished; }));

    // Scene progress below 1 may come once or more; fold the repeats.
    std::vector<std::string> folded;
    // Two or more "scene <1" entries in a row become one, which makes the list the same however
    // many frames the load takes.
    for (const auto& c : calls)
        if (folded.empty() || folded.back() != c) folded.push_back(c);
    // to_string writes six decimals, hence "1.000000". The update result comes before the scene
    // messages, so a caller learns of it before loading starts.
    std::vector<std::string> expected = {"progress 1.000000", "message Download Complete",
                                         "update true",       "message Loading Scene",
                                         "scene <1",          "scene 1",
                                         "scene finish"};
    EXPECT_EQ(folded, expected);
    EXPECT_TRUE(GameSceneLoaded());
}

TEST_F(UpdaterTest, DownloadReportsItsSizeThenItsProgress) {
    BuildPackage(root_ / "server", 2, "Greeting2");
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
    AssetComponentConfig::BundleServerUrl = server_->BaseUrl();
    std::vector<std::string> messages;
    std::vector<float> progress;
    std::string version;
    bool updated = false;
    Updater::UpdatePackage(
        "Main", true, nullptr, "", "", [&](const std::string& m) { messages.push_back(m); },
        [&](float p) { progress.push_back(p); }, [&](const std::string& v) { version = v; },
        nullptr, nullptr, [&](bool r) { updated = r; });
    // updated becomes true only on a successful result; a failed update would keep this waiting
    // until RunUntil gives up.
    ASSERT_TRUE(RunUntil([&] { return updated; }));
    // At least the size, one progress text and the completion; this also makes size() - 2 a valid
    // index.
    ASSERT_GE(messages.size(), 3u);
    // rfind with position 0 looks at the start of the text alone, so 0 means that the message
    // begins with this prefix.
    EXPECT_EQ(messages.front().rfind("Need to Update, size: ", 0), 0u) << messages.front();
    EXPECT_EQ(messages.front().back(), 'B');
    EXPECT_EQ(messages.back(), "Download Complete");  // no scene: nothing after it
    EXPECT_EQ(messages[messages.size() - 2].rfind("Downloading...", 0), 0u);
    // The colon before the percentage is the full-width character, not the ASCII one, and has to
    // match exactly.
    EXPECT_NE(messages[messages.size() - 2].find("/s, Progress：100%"), std::string::npos)
        << messages[messages.size() - 2];
    EXPECT_EQ(version, "Resource version: v" + engine::Application::version() + "res2");
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // No scene was named, so the flow ends with the update result.
    EXPECT_FALSE(GameSceneLoaded());
}

TEST_F(UpdaterTest, UnreachableServerShowsTheErrorBoxInBuildMode) {
    struct Case {
        const char* button;
        bool quits;
    };
    // Ok is labelled "Back" and ends the update step, No is labelled "Exit" and asks the
    // application to quit. Each needs a start of its own.
    for (const Case& c : {Case{"Buttons/Ok", false}, Case{"Buttons/No", true}}) {
        SCOPED_TRACE(c.button);
        // Without this reset the updater of the first round would still be the instance, and the
        // one in the new scene would remove itself.
        Updater::ResetForTests();
        AssetComponent::ResetForTests();
        engine::Engine::Reset();
        ASSERT_TRUE(MessageBox::RegisterTemplate());
        // Nothing listens on the discard port.
        LoadStartup(StartupScene("http://127.0.0.1:9/DLC/", 2));
        ASSERT_TRUE(RunUntil([] { return Box("Error") != nullptr; }));
        auto box = Box("Error");
        EXPECT_EQ(TextIn(*box, "Content/Text"), "Cannot get server information");
        EXPECT_EQ(TextIn(*box, "Buttons/Ok/Text"), "Back");
        EXPECT_EQ(TextIn(*box, "Buttons/No/Text"), "Exit");
        auto screen = engine::FindObjectOfType<UpdateScreen>();
        ASSERT_TRUE(screen);
        // Taken before the press, so that the same bar can be examined afterwards, whatever
        // happens to the screen.
        auto bar = screen->progressBar.get();
        box->transform()->Find(c.button)->sceneObject()->GetComponent<engine::Button>()->Press();
        // A few frames let the waiting update step see the answer and finish.
        for (int i = 0; i < 5; ++i) engine::Engine::Tick(0.016f);

        EXPECT_EQ(engine::Application::quitRequested(), c.quits);
        // Back ends the update step; Exit leaves the screen as it was.
        EXPECT_EQ(bar->sceneObject()->activeSelf(), c.quits);
        // Neither answer registers the package, so there is nothing to load a scene from.
        EXPECT_FALSE(AssetComponent::GetBundleRuntimeInfo("Main"));
        EXPECT_FALSE(GameSceneLoaded());
    }
}

TEST_F(UpdaterTest, FailedDownloadStillRegistersThePackageAndLoadsTheScene) {
    // The two versions have different root names, which is how the test tells which copy the scene
    // came from.
    BuildPackage(root_ / "shipped", 1, "Greeting1");
    BuildPackage(root_ / "server", 2, "Greeting2");
    // Just this bundle gets the fault; the version file can still be read, so the updater learns
    // of version 2 and tries to fetch it.
    server_->AddFault("Main/game.ab", testsupport::Fault(testsupport::FaultKind::Status404, 100));
    LoadStartup(StartupScene(server_->BaseUrl(), 2));
    ScreenLog log;
    ASSERT_TRUE(RunUntil([] { return GameSceneLoaded(); }, &log));

    // The scene comes from the shipped copy; the downloaded copy keeps no new version file, so
    // the next start fetches the missing file again.
    EXPECT_EQ(GameSceneRoots(), "Greeting1;");
    // Said as a failure, and that the scene comes from what is there.
    EXPECT_FALSE(Contains(log.messages, "Download Complete"));
    // Counts exact matches. Contains would not do, as the longer message about the files already
    // here begins with the same words.
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), "Loading Scene"), 0);
    EXPECT_TRUE(Contains(log.messages, "Download failed, going on with the files already here"));
    EXPECT_TRUE(Contains(log.messages, "Loading Scene from the files already here"));
    EXPECT_FALSE(log.barActiveWhenLoading);
    EXPECT_TRUE(AssetComponent::GetBundleRuntimeInfo("Main"));
    EXPECT_FALSE(fs::exists(root_ / "hotfix" / "Main" / "VersionLogs.txt"));
    // More than one request shows that the failed file was tried again before the update gave up.
    EXPECT_GE(server_->RequestCount("Main/game.ab"), 2u);
}

TEST_F(UpdaterTest, SecondUpdaterRemovesItsOwnSceneObject) {
    BuildPackage(root_ / "shipped", 1, "Greeting1");
    // The second updater names another server and mode; only the first one's settings count.
    std::string second = R"(
  {"name": "Updater2", "components": [{"type": "Updater", "fields": {
    "baseURL": "http://127.0.0.1:9/Other/", "mainPackageName": "Other", "mode": 2}}]},)";
    // Mode 1 is Local for the first updater. The second object comes after it in the document, so
    // the first is already the instance when the second wakes.
    LoadStartup(StartupScene(server_->BaseUrl(), 1, second));
    // Gone without a frame being stepped, so the removal happens during the load and not at the
    // end of a frame.
    EXPECT_FALSE(engine::SceneObject::Find("Updater2"));
    ASSERT_TRUE(engine::SceneObject::Find("Updater"));
    EXPECT_EQ(Updater::Instance(), engine::SceneObject::Find("Updater")->GetComponent<Updater>());
    EXPECT_EQ(AssetComponentConfig::BundleServerUrl, server_->BaseUrl());
    EXPECT_EQ(AssetComponentConfig::DefaultBundlePackageName, "Main");
    EXPECT_EQ(AssetComponentConfig::AssetLoadMode, AssetLoadMode::Local);
    // The start button's stored call reaches the screen.
    auto start = engine::SceneObject::Find("Canvas/Start");
    ASSERT_TRUE(start);
    // The press runs the call stored in the scene: OnStart, looked up on the object named
    // "Canvas". Hiding the button is the visible sign that it arrived.
    start->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(start->activeSelf());
    // Local mode: no server version, the shipped package is registered and its scene loaded.
    ScreenLog log;
    ASSERT_TRUE(RunUntil([] { return GameSceneLoaded(); }, &log));
    // Without a server version the number is -1, which gives "res-1".
    EXPECT_EQ(log.version, "Resource version: v" + engine::Application::version() + "res-1");
    // Local mode sends no request to the content server, not even for the version file.
    EXPECT_EQ(server_->Served().size(), 0u);
}

TEST_F(UpdaterTest, HandOverRunsOnlyWithALiveStartupComponent) {
    auto go = engine::SceneObject::Create("Screen");
    auto screen = go->AddComponent<UpdateScreen>();
    engine::ScopedLogCapture capture;
    // Read after the capture is in place, so that the comparison below sees a replacement by the
    // hand-over and not the capture's own change.
    auto handler = engine::Debug::logger().logHandler();
    screen->OnLoadSceneFinish();
    EXPECT_EQ(engine::Debug::logger().logHandler(), handler);
    // With no start-up component the screen logs its line and stops there.
    EXPECT_EQ(capture->Texts(engine::LogType::Log),
              (std::vector<std::string>{"Enter HotUpdate Scene"}));

    // The live start-up component's hand-over begins with the framework's log handler and ends,
    // without a package to load the assembly from, in the assembly step's error.
    engine::SceneObject::Create("Startup")->AddComponent<InitQuarn>();
    AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Local;
    // The error passes through the screen to the caller instead of being swallowed.
    EXPECT_THROW(screen->OnLoadSceneFinish(), runtime::ManagedError);
    // The framework's handler stays in place after the throw, which shows that it was installed
    // before the assembly step failed.
    EXPECT_TRUE(
        std::dynamic_pointer_cast<Quarn::Core::Logger>(engine::Debug::logger().logHandler()));
    EXPECT_FALSE(InitQuarn::Success);
}

TEST_F(UpdaterTest, ClearPackageAsksFirstAndStaysInsideTheDownloadFolder) {
    struct Case {
        const char* name;
        const char* button;  // null: no question is asked
        bool folderLeft;
    };
    // No keeps the folder and Ok deletes it. "../hotfix" leads out of the download folder and
    // straight back to it, so accepting it would wipe every package; it is refused without a
    // question.
    for (const Case& c : {Case{"Main", "Buttons/No", true}, Case{"Main", "Buttons/Ok", false},
                          Case{"../hotfix", nullptr, true}, Case{"", nullptr, true}}) {
        SCOPED_TRACE(c.name);
        // Written anew each round, because the Ok case deletes it.
        WriteText(root_ / "hotfix" / "Main" / "game.ab", "x");
        // Closes the box of the round before, so that Box finds the one from this call or nothing.
        MessageBox::Dispose();
        engine::ScopedLogCapture capture;
        Updater::ClearPackage(c.name);
        auto box = Box("Note");
        // Stops the test when a box is missing or unexpected, before c.button is used.
        ASSERT_EQ(box != nullptr, c.button != nullptr);
        if (box)
            box->transform()
                ->Find(c.button)
                ->sceneObject()
                ->GetComponent<engine::Button>()
                ->Press();
        EXPECT_EQ(fs::exists(root_ / "hotfix" / "Main"), c.folderLeft);
        // Even a confirmed clear removes the package's folder and leaves the download folder
        // itself.
        EXPECT_TRUE(fs::exists(root_ / "hotfix"));
        if (!c.button) {
            // A refused name is reported as an error, so the caller can see why no question came.
            EXPECT_FALSE(capture->Texts(engine::LogType::Error).empty());
        }
    }
    // A package without a downloaded copy: nothing to delete, nothing logged.
    engine::ScopedLogCapture capture;
    // The question is still asked for an absent package; it is the confirmed deletion that finds
    // nothing and stays silent.
    Updater::ClearPackage("Absent");
    Box("Note")
        ->transform()
        ->Find("Buttons/Ok")
        ->sceneObject()
        ->GetComponent<engine::Button>()
        ->Press();
    EXPECT_TRUE(capture->Texts(engine::LogType::Error).empty());
}

// Local mode reads the shipped copy where the downloaded one would be: clearing never deletes it.
TEST_F(UpdaterTest, ClearPackageInLocalModeLeavesTheShippedCopy) {
    AssetComponentConfig::LocalBundlePath() = (root_ / "shipped").string();
    // Both settings name the same folder, so a clear that went by the download path alone would
    // hit the shipped package.
    AssetComponentConfig::HotfixPath() = AssetComponentConfig::LocalBundlePath();
    WriteText(root_ / "shipped" / "Main" / "game.ab", "x");
    Updater::ClearPackage("Main");
    Box("Note")
        ->transform()
        ->Find("Buttons/Ok")
        ->sceneObject()
        ->GetComponent<engine::Button>()
        ->Press();
    // The answer was Ok, so the file is still there because of the folder check and not because
    // the user declined.
    EXPECT_TRUE(fs::exists(root_ / "shipped" / "Main" / "game.ab"));
}

TEST_F(UpdaterTest, ClearButtonCallReachesTheUpdater) {
    WriteText(root_ / "hotfix" / "Main" / "game.ab", "x");
    auto go = engine::SceneObject::Create("Updater");
    auto updater = go->AddComponent<Updater>();
    // The method is found by its name and gets the package name as a string argument, so renaming
    // it or changing the parameter breaks callers like this one without a compile error.
    go->SendMessage("ClearPackageForButton", std::string("Main"));
    auto box = Box("Note");
    ASSERT_TRUE(box);
    box->transform()->Find("Buttons/Ok")->sceneObject()->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(fs::exists(root_ / "hotfix" / "Main"));
}

TEST(BackgroundAdapterTest, CoversTheCanvasAtAnyAspectRatio) {
    struct Case {
        bool rectCanvas;
        engine::Vector2 canvas, reference;
        float scale;  // 1: left as it was
    };
    // The expected scale is the larger of the two ratios of canvas to reference. For 2400x1080
    // they are 1.25 and 1, for 1920x1620 they are 1 and 1.5, and for 960x540 both are 0.5. Taking
    // the larger leaves no edge uncovered.
    const Case cases[] = {
        {true, {2400, 1080}, {1920, 1080}, 1.25f},  // wider: width decides
        {true, {1920, 1620}, {1920, 1080}, 1.5f},   // taller: height decides
        {true, {960, 540}, {1920, 1080}, 0.5f},
        {false, {2400, 1080}, {1920, 1080}, 1.0f},  // the scaler is not on a rectangle
        {true, {2400, 1080}, {0, 1080}, 1.0f},      // no reference width
    };
    for (const Case& c : cases) {
        engine::Engine::Reset();
        auto canvas = engine::SceneObject::Create("Canvas");
        // Without a RectTransform the canvas has no size to compare, which is the case that must
        // leave the scale at 1.
        if (c.rectCanvas) canvas->AddComponent<engine::RectTransform>()->sizeDelta = c.canvas;
        canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = c.reference;
        auto background = engine::SceneObject::Create("Background");
        // The background is made a child of the canvas before the adapter is added, so the scaler
        // can be found above it.
        background->transform()->SetParent(canvas->transform());
        auto adapter = background->AddComponent<BackgroundAdapter>();
        engine::Engine::Tick(0.016f);
        // All three axes get the same factor, so the picture keeps its proportions.
        EXPECT_EQ(background->transform()->localScale, (engine::Vector3{c.scale, c.scale, c.scale}))
            << c.canvas.x << "x" << c.canvas.y;
    }
    // These tests have no fixture, so they clear the engine themselves.
    engine::Engine::Reset();
}

// What the background's scale is between the start phase and the adapter's first Update.
class ScaleWatcher : public engine::ScriptBehaviour {
public:
    std::shared_ptr<engine::Transform> watched;
    std::optional<engine::Vector3> seen;

protected:
    void Update() override {
        // Keeps the first value and ignores later frames; seen stays empty if Update never ran.
        if (!seen) seen = watched->localScale;
    }
};

TEST(BackgroundAdapterTest, ItsStartScalesBeforeTheFirstUpdate) {
    engine::Engine::Reset();
    auto canvas = engine::SceneObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>()->sizeDelta = {2400, 1080};
    canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = {1920, 1080};
    auto background = engine::SceneObject::Create("Background");
    background->transform()->SetParent(canvas->transform());
    // Added first, so its Update runs after every Start and before the adapter's Update.
    auto watcher = engine::SceneObject::Create("Watcher")->AddComponent<ScaleWatcher>();
    // Set before the first tick, because the watcher's Update reads it without a null check.
    watcher->watched = background->transform();
    background->AddComponent<BackgroundAdapter>();
    engine::Engine::Tick(0.016f);
    // Shows that the watcher ran at all, and guards the dereference below.
    ASSERT_TRUE(watcher->seen);
    // Had the adapter scaled in its Update alone, the watcher would have run first and seen the
    // untouched scale of 1. The value is 2400/1920 = 1.25.
    EXPECT_EQ(*watcher->seen, (engine::Vector3{1.25f, 1.25f, 1.25f}));
    engine::Engine::Reset();
}

}  // namespace
