#include "services/ManyTransitionButton.h"

void ManyTransitionButton::DoStateTransition(SelectionState state, bool instant) {
    auto go = sceneObject();
    if (!go || !go->activeInHierarchy()) return;

    // Undo whatever the previous state left behind, since it may have used the other kind.
    StartColorTween(colors.normalColor, false);
    DoSpriteSwap(nullptr);
    TriggerAnimation(animationTriggers.normalTrigger);

    ApplyTransition(state == SelectionState::Disabled ? m_DisableTransition : m_DefaultTransition,
                    LookOf(state), instant);
}
