#include "services/ManyTransitionButton.h"

void ManyTransitionButton::DoStateTransition(SelectionState state, bool instant) {
    auto go = gameObject();
    if (!go || !go->activeInHierarchy()) return;

    // Undo whatever the previous state left behind, since it may have used the other kind.
    StartColorTween(colors.normalColor, false);
    DoSpriteSwap(nullptr);
    TriggerAnimation(animationTriggers.normalTrigger);

    if (state == SelectionState::Disabled) {
        Apply(m_DisableTransition, colors.disabledColor, spriteState.disabledSprite,
              animationTriggers.disabledTrigger, instant);
        return;
    }

    engine::Color tint = colors.normalColor;
    std::shared_ptr<engine::Sprite> sprite;
    std::string trigger = animationTriggers.normalTrigger;
    switch (state) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            sprite = spriteState.highlightedSprite;
            trigger = animationTriggers.highlightedTrigger;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            sprite = spriteState.pressedSprite;
            trigger = animationTriggers.pressedTrigger;
            break;
        case SelectionState::Selected:
            tint = colors.selectedColor;
            sprite = spriteState.selectedSprite;
            trigger = animationTriggers.selectedTrigger;
            break;
        case SelectionState::Disabled:
            return;  // handled above
    }
    Apply(m_DefaultTransition, tint, sprite, trigger, instant);
}

void ManyTransitionButton::Apply(Transition kind, const engine::Color& tint,
                                 const std::shared_ptr<engine::Sprite>& sprite,
                                 const std::string& trigger, bool instant) {
    switch (kind) {
        case Transition::ColorTint:
            StartColorTween(tint * colors.colorMultiplier, instant);
            break;
        case Transition::SpriteSwap:
            DoSpriteSwap(sprite);
            break;
        case Transition::Animation:
            TriggerAnimation(trigger);
            break;
        case Transition::None:
            break;
    }
}
