/*
 * Loads small JSON documents through SceneManager and Resources and checks the objects, fields and
 * events that come out. The fixture registers a Screen behaviour together with the function that
 * fills its fields, then adds two scenes under asset paths, which tests load by short name or full
 * path. Asynchronous loads and unloads move on only through Engine::Tick, so those tests step
 * frames by hand. Refused input is checked through captured log messages and by looking for
 * objects that should still be there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/serialization.h"
#include "platform/engine/ui.h"
#include "tests/platform/engine/probe.h"

namespace {

using namespace engine;
using enginetest::Log;
using enginetest::Probe;

// A behaviour with scene fields: a label and references to objects of the same document.
class Screen : public ScriptBehaviour {
public:
    std::string label;
    std::shared_ptr<Slider> progressBar;
    std::shared_ptr<Text> version;
    // Static because a Screen is created from its type name and gets no constructor arguments.
    // SetUp points it at the fixture's log and TearDown releases it. Awake skips logging when it
    // is null.
    static inline std::shared_ptr<Log> log;

protected:
    void Awake() override {
        // Reports whether the reference was already filled in, which proves that fields are
        // resolved before the behaviour wakes.
        if (log) log->push_back("Screen:Awake sees " + std::string(progressBar ? "bar" : "no bar"));
    }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Screen::log = log;
        // Ties the type name used in documents to a reader. GetComponent turns an object path such
        // as "Canvas/Bar" into the Slider on that object. Registration has to come before a scene
        // that uses the type is loaded.
        ComponentRegistry::Register<Screen>("Screen", [](Screen& s, const FieldReader& f) {
            s.label = f.GetString("label");
            s.progressBar = f.GetComponent<Slider>("progressBar");
            s.version = f.GetComponent<Text>("version");
        });
        SceneManager::AddScene("Assets/Scenes/Start.scene", kStart);
        SceneManager::AddScene("Assets/Scenes/Game.scene", kGame);
    }
    void TearDown() override {
        Engine::Reset();
        Screen::log.reset();
    }

    // Version is inactive in this document, so tests can tell references, which still reach it,
    // from Find, which does not.
    static constexpr const char* kStart = R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "Screen",
         "fields": {"label": "update", "progressBar": "Canvas/Bar", "version": "Canvas/Version"}}],
       "children": [
         {"name": "Bar", "components": [{"type": "Slider", "fields": {"maxValue": 1, "value": 0.25}}]},
         {"name": "Version", "active": false, "components": [{"type": "Text", "fields": {"text": "v"}}]}
       ]}
    ]})";
    static constexpr const char* kGame = R"({"objects": [{"name": "World"}, {"name": "Player",
       "transform": {"position": [1, 2, 3]}}]})";

    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(SceneTest, ASceneIsBuiltWithItsFieldsBeforeItsBehavioursWake) {
    int loaded = 0;
    SceneManager::sceneLoaded().Add([&](Scene s, SceneLoadMode mode) {
        ++loaded;
        EXPECT_EQ(s.name(), "Start");
        EXPECT_EQ(mode, SceneLoadMode::Single);
    });
    Scene scene = SceneManager::LoadScene("Start");
    ASSERT_TRUE(scene.IsValid());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(SceneManager::GetActiveScene(), scene);
    EXPECT_EQ(scene.path(), "Assets/Scenes/Start.scene");
    // Start was the first scene added in SetUp, hence index 0.
    EXPECT_EQ(scene.buildIndex(), 0);
    EXPECT_EQ(*log, (Log{"Screen:Awake sees bar"}));

    auto screen = SceneObject::Find("Canvas")->GetComponent<Screen>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->label, "update");
    EXPECT_FLOAT_EQ(screen->progressBar->value(), 0.25f);
    ASSERT_TRUE(screen->version);  // inactive objects are found by reference
    EXPECT_EQ(screen->version->text, "v");
    // Find passes over inactive objects, although the field reference above reached the same one.
    EXPECT_EQ(SceneObject::Find("Version"), nullptr);
}

TEST_F(SceneTest, ASingleLoadUnloadsEverySceneButTheKeptObjects) {
    SceneManager::LoadScene("Start");
    auto keeper = SceneObject::Create("Updater");
    auto probe = keeper->AddComponent<Probe>("U", log);
    // Moves the object into a scene of its own, outside the set that a single load unloads.
    Object::KeepAcrossSceneLoads(keeper);
    auto canvas = SceneObject::Find("Canvas");
    // A copied handle does not keep its scene open. After the next load it reports itself as
    // invalid.
    Scene start = SceneManager::GetActiveScene();
    std::vector<std::string> unloaded;
    SceneManager::sceneUnloaded().Add([&](Scene s) { unloaded.push_back(s.name()); });

    SceneManager::LoadScene("Assets/Scenes/Game.scene");
    EXPECT_EQ(unloaded, std::vector<std::string>{"Start"});
    EXPECT_FALSE(Object::IsAlive(canvas));
    EXPECT_FALSE(start.IsValid());
    EXPECT_TRUE(Object::IsAlive(keeper));
    EXPECT_EQ(keeper->scene().name(), "KeptAcrossSceneLoads");
    // The scene holding kept objects is not counted, so Game is the only one left.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneObject::Find("Player")->transform()->position(), (Vector3{1, 2, 3}));
}

TEST_F(SceneTest, AdditiveLoadsKeepTheActiveScene) {
    Scene start = SceneManager::LoadScene("Start");
    Scene game = SceneManager::LoadScene("Game", SceneLoadMode::Additive);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene(), start);
    // The two roots are World and Player.
    EXPECT_EQ(game.rootCount(), 2);
    EXPECT_TRUE(SceneObject::Find("Canvas"));
    // Unloading is put off as well: the operation is done, and Canvas gone, after the next tick.
    // The remaining scene then becomes the active one.
    auto op = SceneManager::UnloadSceneAsync(start);
    ASSERT_TRUE(op);
    Engine::Tick(0.02f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene(), game);
    EXPECT_EQ(SceneObject::Find("Canvas"), nullptr);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    int loaded = 0;
    SceneManager::sceneLoaded().Add([&](Scene, SceneLoadMode) { ++loaded; });
    // Progress is 0.9 x frames / 3, so the first three ticks give 0.3, 0.6 and 0.9. The last tenth
    // is kept for activation.
    SceneManager::asyncLoadFrames = 3;
    auto op = SceneManager::LoadSceneAsync("Start");
    ASSERT_TRUE(op);
    // Set before the first tick. The load then waits at 0.9 for as long as activation is refused,
    // with no objects in place and no sceneLoaded event.
    op->allowSceneActivation(false);
    int completed = 0;
    op->completed([&](AsyncOperation& o) {
        ++completed;
        EXPECT_TRUE(o.isDone());
        EXPECT_EQ(loaded, 1);  // the scene is in place when completion runs
    });
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        Engine::Tick(0.02f);
        progress.push_back(op->progress());
    }
    EXPECT_FLOAT_EQ(progress[0], 0.3f);
    EXPECT_FLOAT_EQ(progress[1], 0.6f);
    for (std::size_t i = 2; i < progress.size(); ++i) EXPECT_FLOAT_EQ(progress[i], 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(SceneObject::Find("Canvas"), nullptr);

    op->allowSceneActivation(true);
    // All loading frames are already behind it, so a single tick activates the scene, raises the
    // event and completes the operation.
    Engine::Tick(0.02f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(SceneObject::Find("Canvas"));
    // Further frames must not report the load or its completion a second time.
    for (int i = 0; i < 3; ++i) Engine::Tick(0.02f);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(completed, 1);
    int late = 0;
    op->completed([&](AsyncOperation&) { ++late; });  // after completion: at once
    EXPECT_EQ(late, 1);
}

TEST_F(SceneTest, UnknownAndBrokenScenesAreReportedAndChangeNothing) {
    ScopedLogCapture capture;
    SceneManager::LoadScene("Start");
    // The name is a number where a string is needed. AddScene takes the text as it is, and the
    // mistake shows when the scene is loaded.
    SceneManager::AddScene("Assets/Broken.scene", R"({"objects": [{"name": 5}]})");
    struct Case {
        const char* name;
        const char* logged;
    } cases[] = {{"Nowhere", "couldn't be loaded"}, {"Broken", "couldn't be read"}};
    // An unknown name and an unreadable document fail with different messages, but both give an
    // invalid Scene from the direct load and a null operation from the asynchronous one. Callers
    // must check for null before they use the operation.
    for (const auto& c : cases) {
        // Emptied for each case, so a message from the case before cannot satisfy the check.
        capture->Clear();
        EXPECT_FALSE(SceneManager::LoadScene(c.name).IsValid()) << c.name;
        EXPECT_EQ(SceneManager::LoadSceneAsync(c.name), nullptr) << c.name;
        EXPECT_TRUE(capture->Contains(c.logged)) << c.name;
        // These are single loads, which would normally unload Start. Canvas is still there because
        // the document is refused before anything is unloaded.
        EXPECT_TRUE(SceneObject::Find("Canvas")) << c.name;
    }
}

TEST_F(SceneTest, ScenesComeFromRegisteredSources) {
    // A source is asked by path and returns nullopt for paths it does not have. The id it is
    // registered under is needed to remove it later.
    int id = SceneManager::AddSceneSource([](std::string_view path) -> std::optional<std::string> {
        if (path == "Assets/HotUpdateResources/Scene/Game.scene") {
            return std::string(R"({"objects": [{"name": "FromBundle"}]})");
        }
        return std::nullopt;
    });
    Scene s = SceneManager::LoadScene("Assets/HotUpdateResources/Scene/Game.scene");
    // The scene name is the last part of the path without its extension.
    EXPECT_EQ(s.name(), "Game");
    EXPECT_TRUE(SceneObject::Find("FromBundle"));
    SceneManager::RemoveSceneSource(id);
    ScopedLogCapture capture;
    // The document is not remembered once its source is gone, though it was loaded before. The
    // Game scene from SetUp has the same short name but another path, so it does not step in.
    EXPECT_FALSE(SceneManager::LoadScene("Assets/HotUpdateResources/Scene/Game.scene").IsValid());
}

TEST_F(SceneTest, TemplatesFromResourcesAreInstantiatedAndWake) {
    ASSERT_TRUE(Resources::RegisterTemplate("MessageBox", R"({"name": "MessageBox", "children": [
        {"name": "Title", "components": [{"type": "Text"}]},
        {"name": "Buttons", "children": [
            {"name": "Ok", "components": [{"type": "Button"}], "children": [
                {"name": "Text", "components": [{"type": "Text", "fields": {"text": "OK"}}]}]}]}]})"));
    auto original = Resources::Load<SceneObject>("MessageBox");
    ASSERT_TRUE(original);
    // A loaded template stays inactive and serves as a model. The copy below is the one that
    // becomes active.
    EXPECT_FALSE(original->activeInHierarchy());
    EXPECT_EQ(Resources::Load("Missing"), nullptr);

    auto box = Instantiate(original);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->name(), "MessageBox(Clone)");
    EXPECT_TRUE(box->activeInHierarchy());
    // The path is relative to the box's own transform, so it does not begin with MessageBox.
    auto okText = box->transform()->Find("Buttons/Ok/Text");
    ASSERT_TRUE(okText);
    EXPECT_EQ(okText->GetComponent<Text>()->text, "OK");
    int clicks = 0;
    auto button = box->transform()->Find("Buttons/Ok")->GetComponent<Button>();
    // Added to the copy alone. The check at the end finds no listener on the template's button, so
    // the two do not share their event.
    button->onClick.AddListener([&] { ++clicks; });
    button->Press();
    EXPECT_EQ(clicks, 1);
    // The original is untouched by the copy.
    EXPECT_EQ(original->transform()->Find("Buttons/Ok")->GetComponent<Button>()->onClick.Count(),
              0u);
}

TEST_F(SceneTest, InstantiateCopiesBehavioursThroughTheirCopyHook) {
    auto original = SceneObject::Create("Enemy");
    auto child = SceneObject::Create("Gun");
    child->transform()->SetParent(original->transform());
    child->AddComponent<Probe>("P", log);
    // Deactivated first, because the copy takes over the inactive state and so must not wake until
    // it is activated.
    original->SetActive(false);
    // Removes what the original logged while it was active, leaving the log to the copy.
    log->clear();
    auto copy = Instantiate(original);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(log->empty());
    copy->SetActive(true);
    EXPECT_EQ(*log, (Log{"P:Awake", "P:OnEnable"}));
    auto copiedProbe = copy->GetComponentInChildren<Probe>();
    ASSERT_TRUE(copiedProbe);
    // The copy is a separate behaviour with an id of its own, although it logs under the same
    // label.
    EXPECT_NE(copiedProbe, child->GetComponent<Probe>());
    EXPECT_NE(copiedProbe->GetInstanceID(), child->GetComponent<Probe>()->GetInstanceID());
}

}  // namespace

namespace {

TEST_F(SceneTest, ComponentsAreAddedByRegisteredTypeName) {
    auto go = SceneObject::Create("Named");
    // Adding by name returns a pointer to a base type. The cast gives null if the registry built
    // something other than a Screen.
    auto screen = std::dynamic_pointer_cast<Screen>(go->AddComponentOfType("Screen"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(go->GetComponent("Screen"), screen);
    EXPECT_TRUE(go->AddComponentOfType("RectTransform"));
    EXPECT_TRUE(go->GetComponent<RectTransform>());
    EXPECT_EQ(go->transform(), go->GetComponent<RectTransform>());  // it replaced the Transform
    ScopedLogCapture capture;
    // An unknown type name gives null and a log message, not an exception.
    EXPECT_EQ(go->AddComponentOfType("Nope"), nullptr);
    EXPECT_TRUE(capture->Contains("'Nope' is not known"));
}

TEST_F(SceneTest, DeeplyNestedDocumentsAreRefused) {
    std::string text = R"({"objects": [)";
    // Each round opens an object and an array, so 500 rounds nest about 1000 levels. The second
    // loop closes them in matching pairs, which leaves depth as the one reason to refuse the text.
    for (int i = 0; i < 500; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < 500; ++i) text += "]}";
    text += "]}";
    SceneManager::AddScene("Deep.scene", text);
    ScopedLogCapture capture;
    EXPECT_FALSE(SceneManager::LoadScene("Deep").IsValid());
    EXPECT_TRUE(capture->Contains("nested too deeply"));
}

}  // namespace

namespace {

TEST_F(SceneTest, ScenesAreReadFromRegisteredFiles) {
    auto dir = std::filesystem::temp_directory_path() /
               ("quarn_scene_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "Menu.json") << R"({"objects": [{"name": "Menu"}]})"; }
    SceneManager::AddSceneFile("Assets/Scenes/Menu.scene", dir / "Menu.json");
    // Gone.json is not written. Registering the path raises no complaint, and the missing file is
    // reported when the scene is loaded.
    SceneManager::AddSceneFile("Assets/Scenes/Gone.scene", dir / "Gone.json");
    EXPECT_TRUE(SceneManager::LoadScene("Menu").IsValid());
    EXPECT_TRUE(SceneObject::Find("Menu"));
    ScopedLogCapture capture;
    EXPECT_FALSE(SceneManager::LoadScene("Gone").IsValid());
    EXPECT_TRUE(capture->Contains("cannot read"));
    // The failed load left the Menu scene open.
    EXPECT_TRUE(SceneObject::Find("Menu"));
    std::filesystem::remove_all(dir);
}

}  // namespace
