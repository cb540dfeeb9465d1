/*
 * Exercises the engine's shared state: the settings store and its file, application values, object
 * destruction, and the button and slider components. The fixture resets the engine around each
 * test and points the persistent data folder at a temporary one, so whatever the store writes can
 * be inspected there. Store tests write through static calls, use Reload to forget what is in
 * memory, and read again, so a value that comes back came from the file. Object and UI tests call
 * the components directly and tick a frame only where destruction has to take effect.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/ui.h"
#include "tests/support/recording_file_layer.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

using testsupport::TempFolder;

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        ApplicationSettings settings;
        settings.persistentDataFolder = folder.path().string();
        settings.version = "2.3.1";
        Application::Configure(settings);
    }
    void TearDown() override { Engine::Reset(); }
    // Built before SetUp reads its path and destroyed after TearDown, so the engine is reset while
    // the folder object still exists.
    TempFolder folder{"quarn_engine"};
};

TEST_F(StateTest, SettingsSurviveARestart) {
    SettingsStore::SetString("Quarn.Core.Localization.language", "zh-CN");
    SettingsStore::SetInt("count", 3);
    // 0.5 has an exact binary form, so the trip through text cannot blur the comparison.
    SettingsStore::SetFloat("volume", 0.5f);
    EXPECT_EQ(SettingsStore::filePath(), folder.path() / "SettingsStore.json");

    SettingsStore::Reload();  // as after a restart: nothing in memory
    EXPECT_EQ(SettingsStore::GetString("Quarn.Core.Localization.language"), "zh-CN");
    EXPECT_EQ(SettingsStore::GetInt("count"), 3);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat("volume"), 0.5f);
    // Another kind of value, or no value, gives the fallback.
    EXPECT_EQ(SettingsStore::GetInt("volume", -1), -1);
    EXPECT_EQ(SettingsStore::GetString("missing", "none"), "none");

    // The reload after the delete makes the next check read the file; without it HasKey would only
    // show that the key left memory.
    SettingsStore::DeleteKey("count");
    SettingsStore::Reload();
    EXPECT_FALSE(SettingsStore::HasKey("count"));
    EXPECT_TRUE(SettingsStore::HasKey("volume"));
    // Only the store is in the folder: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(StateTest, EveryChangeIsOnDiskBeforeTheStoreIsReplaced) {
    // Declared outside the block so that its record outlives the installation, which covers one
    // SetInt and nothing else.
    testsupport::RecordingFileLayer layer;
    {
        runtime::ScopedFileLayer installed(layer);
        SettingsStore::SetInt("count", 4);
    }
    const std::string store = (folder.path() / "SettingsStore.json").string();
    std::vector<std::string> ops;
    for (const auto& call : layer.Calls()) ops.push_back(call.op);
    // The order is the guarantee. Syncing before the rename puts the full content on disk before
    // the store's name refers to it, and syncing the folder afterwards makes the rename itself
    // durable. A crash in between leaves the old store or the new one, not half of one.
    EXPECT_EQ(ops,
              (std::vector<std::string>{"open", "write", "sync", "close", "rename", "syncfolder"}));
    // Index 4 is the rename in the list above.
    EXPECT_EQ(layer.Calls()[4].to, store);
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("count"), 4);
}

TEST_F(StateTest, AnUnreadableStoreStartsEmptyAndIsReplacedOnTheNextWrite) {
    { std::ofstream(folder.path() / "SettingsStore.json") << "{not json"; }
    // Installed before HasKey, the first access to the store in this test and the one expected to
    // read the broken file and log it.
    ScopedLogCapture capture;
    EXPECT_FALSE(SettingsStore::HasKey("a"));
    EXPECT_TRUE(capture->Contains("could not be read"));
    SettingsStore::SetInt("a", 1);
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("a"), 1);
}

TEST_F(StateTest, ApplicationStateComesFromTheSettings) {
    EXPECT_EQ(Application::persistentDataFolder(), folder.path().string());
    EXPECT_FALSE(Application::shippedAssetsPath().empty());
    EXPECT_EQ(Application::version(), "2.3.1");
    EXPECT_TRUE(Application::isPlaying());
    EXPECT_FALSE(Application::isEditor());
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit(3);
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Application::exitCode(), 3);
}

TEST_F(StateTest, DestroyedObjectsAreDetectedAsDead) {
    auto go = SceneObject::Create("Gone");
    auto text = go->AddComponent<Text>();
    Ref<Text> weakText(text);
    // Taken while the object is alive, to show later that destruction does not change the id.
    int id = go->GetInstanceID();
    Object::Destroy(go);
    EXPECT_TRUE(Object::IsAlive(go));  // until the end of the frame
    Engine::Tick(0.02f);
    EXPECT_FALSE(Object::IsAlive(go));
    EXPECT_FALSE(Object::IsAlive(text));
    EXPECT_TRUE(go->IsDestroyed());
    EXPECT_EQ(go->GetInstanceID(), id);
    EXPECT_FALSE(weakText);  // the handle is empty although we still hold the memory
    EXPECT_EQ(go->GetComponent<Text>(), nullptr);
    text.reset();
    go.reset();
    EXPECT_EQ(weakText.get(), nullptr);
}

// The selectable states with one transition kind each.
TEST_F(StateTest, SelectableTransitionsFollowTheSelectionState) {
    auto go = SceneObject::Create("Button");
    auto image = go->AddComponent<Image>();
    auto animator = go->AddComponent<Animator>();
    animator->runtimeAnimatorController = "ButtonController";
    auto button = go->AddComponent<Button>();
    button->targetGraphic = image;
    // With a multiplier of 1 the tint equals the table's colour, so the checks can compare the two
    // directly.
    button->colors.colorMultiplier = 1;

    button->OnPointerEnter();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Highlighted);
    EXPECT_EQ(image->color, button->colors.highlightedColor);
    EXPECT_FLOAT_EQ(image->fades().back().duration, button->colors.fadeDuration);
    button->OnPointerDown();
    EXPECT_EQ(image->color, button->colors.pressedColor);
    button->interactable(false);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);
    EXPECT_EQ(image->color, button->colors.disabledColor);

    auto sprite = std::make_shared<Sprite>();
    button->spriteState.disabledSprite = sprite;
    button->transition = Selectable::Transition::SpriteSwap;
    // The button is already disabled from the colour steps, so it is enabled first to make the
    // next call a real change of state.
    button->interactable(true);
    button->interactable(false);
    EXPECT_EQ(image->overrideSprite(), sprite);

    button->transition = Selectable::Transition::Animation;
    button->interactable(true);
    EXPECT_TRUE(animator->IsTriggerSet("Highlighted"));
    EXPECT_FALSE(animator->IsTriggerSet("Disabled"));

    go->SetActive(false);
    auto fades = image->fades().size();
    button->interactable(false);  // an inactive object ignores state changes
    EXPECT_EQ(image->fades().size(), fades);
}

TEST_F(StateTest, SliderClampsAndNotifiesOnChange) {
    auto slider = SceneObject::Create("Bar")->AddComponent<Slider>();
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider->maxValue(100);
    // With a range of 0 to 100, 150 is clamped to 100 and reported, the second 100 changes
    // nothing, -5 is clamped to 0 and reported, and 40 is set silently. The listener therefore
    // sees 100 and 0, and the normalized value is 40 / 100 = 0.4.
    slider->value(150);
    slider->value(100);
    slider->value(-5);
    slider->SetValueWithoutNotify(40);
    EXPECT_EQ(seen, (std::vector<float>{100, 0}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
}

}  // namespace
