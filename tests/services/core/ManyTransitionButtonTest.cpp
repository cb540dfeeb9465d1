// The two-kind button: the disabled state's transition apart from the others', the return to
// normal before every state, and which settings gate the animation triggers.
#include "services/core/ManyTransitionButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace {

using Transition = engine::Selectable::Transition;

class ManyTransitionButtonTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Engine::Reset();
        go = engine::SceneObject::Create("Button");
        image = go->AddComponent<engine::Image>();
        animator = go->AddComponent<engine::Animator>();
        animator->runtimeAnimatorController = "ButtonController";
        button = go->AddComponent<ManyTransitionButton>();
        button->targetGraphic = image;
        image->sprite = std::make_shared<engine::Sprite>();
        button->spriteState.highlightedSprite = std::make_shared<engine::Sprite>();
        button->spriteState.pressedSprite = std::make_shared<engine::Sprite>();
        button->spriteState.selectedSprite = std::make_shared<engine::Sprite>();
        button->spriteState.disabledSprite = std::make_shared<engine::Sprite>();
        button->colors.normalColor = {0.9f, 0.9f, 0.9f, 1};
        button->colors.colorMultiplier = 1.5f;
        button->colors.fadeDuration = 0.25f;
    }
    void TearDown() override { engine::Engine::Reset(); }

    engine::Color Tinted(const engine::Color& c) const {
        return c * button->colors.colorMultiplier;
    }

    std::shared_ptr<engine::SceneObject> go;
    std::shared_ptr<engine::Image> image;
    std::shared_ptr<engine::Animator> animator;
    std::shared_ptr<ManyTransitionButton> button;
};

TEST_F(ManyTransitionButtonTest, DefaultsAreColourTintForBothKinds) {
    ManyTransitionButton fresh;
    EXPECT_EQ(fresh.m_DefaultTransition, Transition::ColorTint);
    EXPECT_EQ(fresh.m_DisableTransition, Transition::ColorTint);
}

TEST_F(ManyTransitionButtonTest, InactiveObjectIgnoresStateChanges) {
    go->SetActive(false);
    size_t fades = image->fades().size();
    auto history = animator->history();
    button->m_DisableTransition = Transition::SpriteSwap;
    button->interactable(false);
    EXPECT_EQ(image->fades().size(), fades);
    EXPECT_FALSE(image->hasOverrideSprite());
    EXPECT_EQ(animator->history(), history);
}

// Sprite swap for the ordinary states, colour tint for the disabled one: each state shows its
// own sprite or tint and nothing left over from the one before.
TEST_F(ManyTransitionButtonTest, EachStateUsesItsOwnKind) {
    button->m_DefaultTransition = Transition::SpriteSwap;
    button->m_DisableTransition = Transition::ColorTint;
    const auto& s = button->spriteState;
    const auto& c = button->colors;
    struct Case {
        const char* state;
        std::function<void(ManyTransitionButton&)> reach;
        std::shared_ptr<engine::Sprite> sprite;  // null: no override
        engine::Color colour;
    };
    const std::vector<Case> cases = {
        {"disabled", [](auto& b) { b.interactable(false); }, nullptr, Tinted(c.disabledColor)},
        {"normal again", [](auto& b) { b.interactable(true); }, nullptr, c.normalColor},
        {"highlighted", [](auto& b) { b.OnPointerEnter(); }, s.highlightedSprite, c.normalColor},
        {"pressed", [](auto& b) { b.OnPointerDown(); }, s.pressedSprite, c.normalColor},
        {"selected", [](auto& b) { b.OnPointerUp(); }, s.selectedSprite, c.normalColor},
        {"disabled from selected", [](auto& b) { b.interactable(false); }, nullptr,
         Tinted(c.disabledColor)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.state);
        k.reach(*button);
        if (k.sprite) {
            EXPECT_EQ(image->overrideSprite(), k.sprite);
        } else {
            EXPECT_FALSE(image->hasOverrideSprite());
        }
        EXPECT_EQ(image->color, k.colour);
    }
    EXPECT_TRUE(animator->history().empty());  // the button's own transition is colour tint
}

// The return to normal always fades over the configured time; the state's own fade is instant
// when asked (as when the button is enabled).
TEST_F(ManyTransitionButtonTest, ReturnToNormalIsNeverInstant) {
    button->enabled(false);
    size_t before = image->fades().size();
    button->enabled(true);  // enabling transitions instantly to the current (normal) state
    const auto& fades = image->fades();
    ASSERT_EQ(fades.size(), before + 2);
    EXPECT_EQ(fades[before].target, button->colors.normalColor);
    EXPECT_FLOAT_EQ(fades[before].duration, 0.25f);
    EXPECT_EQ(fades[before + 1].target, Tinted(button->colors.normalColor));
    EXPECT_FLOAT_EQ(fades[before + 1].duration, 0.0f);
    for (const auto& f : fades) {
        EXPECT_TRUE(f.ignoreTimeScale);
        EXPECT_TRUE(f.useAlpha);
    }
}

TEST_F(ManyTransitionButtonTest, NoTargetGraphicNoFade) {
    button->targetGraphic = engine::Ref<engine::Graphic>();
    size_t before = image->fades().size();
    button->OnPointerEnter();
    button->interactable(false);
    EXPECT_EQ(image->fades().size(), before);
}

TEST_F(ManyTransitionButtonTest, TriggersNeedTheButtonsOwnAnimationSetting) {
    button->m_DefaultTransition = Transition::Animation;
    button->m_DisableTransition = Transition::Animation;
    button->transition = Transition::ColorTint;
    button->OnPointerEnter();
    button->interactable(false);
    EXPECT_TRUE(animator->history().empty());

    button->transition = Transition::Animation;
    button->interactable(true);  // the pointer is still over it: highlighted
    button->OnPointerDown();
    const std::vector<std::string> resets = {"Reset:Normal", "Reset:Highlighted", "Reset:Pressed",
                                             "Reset:Selected", "Reset:Disabled"};
    std::vector<std::string> expected;
    for (const char* set : {"Set:Normal", "Set:Highlighted", "Set:Normal", "Set:Pressed"}) {
        expected.insert(expected.end(), resets.begin(), resets.end());
        expected.push_back(set);
    }
    EXPECT_EQ(animator->history(), expected);
    EXPECT_TRUE(animator->IsTriggerSet("Pressed"));
    EXPECT_FALSE(animator->IsTriggerSet("Normal"));
}

TEST_F(ManyTransitionButtonTest, AnimatorThatCannotPlayGetsNoTriggers) {
    struct Case {
        const char* what;
        std::function<void(ManyTransitionButtonTest&)> spoil;
    };
    const std::vector<Case> cases = {
        {"disabled animator", [](auto& t) { t.animator->enabled(false); }},
        {"no controller", [](auto& t) { t.animator->runtimeAnimatorController.clear(); }},
        {"empty trigger names",
         [](auto& t) {
             t.button->animationTriggers.normalTrigger.clear();
             t.button->animationTriggers.highlightedTrigger.clear();
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        button->transition = Transition::Animation;
        button->m_DefaultTransition = Transition::Animation;
        size_t before = animator->history().size();
        k.spoil(*this);
        button->OnPointerEnter();
        EXPECT_EQ(animator->history().size(), before);
    }
}

TEST_F(ManyTransitionButtonTest, NoneDoesNothingBeyondTheReturnToNormal) {
    button->m_DefaultTransition = Transition::None;
    button->m_DisableTransition = Transition::None;
    button->OnPointerEnter();
    EXPECT_EQ(image->fades().back().target, button->colors.normalColor);
    EXPECT_FALSE(image->hasOverrideSprite());
    button->interactable(false);
    EXPECT_EQ(image->fades().back().target, button->colors.normalColor);
    EXPECT_FALSE(image->hasOverrideSprite());
}

}  // namespace
