#include "services/core/ManyTransitionButton.h"

#include "platform/engine/serialization.h"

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

void ManyTransitionButton::RegisterSceneType() {
    engine::ComponentRegistry::Register<ManyTransitionButton>(
        "ManyTransitionButton", [](ManyTransitionButton& b, const engine::FieldReader& f) {
            engine::ReadButtonFields(b, f);
            b.m_DefaultTransition = static_cast<Transition>(
                f.GetInt("m_DefaultTransition", static_cast<int>(b.m_DefaultTransition)));
            b.m_DisableTransition = static_cast<Transition>(
                f.GetInt("m_DisableTransition", static_cast<int>(b.m_DisableTransition)));
        });
}
