// A UI button that uses one kind of transition for the disabled state and another for every
// other state (the engine's button uses its single `transition` for all of them). Placed in
// scenes; the engine's UI calls DoStateTransition on the main thread whenever the selection
// state changes.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/ui.h"

class ManyTransitionButton : public engine::Button {
public:
    std::string TypeName() const override { return "ManyTransitionButton"; }

    // Used for the normal, highlighted, pressed and selected states.
    engine::Selectable::Transition m_DefaultTransition = Transition::ColorTint;
    // Used for the disabled state.
    engine::Selectable::Transition m_DisableTransition = Transition::ColorTint;

    // Makes "ManyTransitionButton" known to scene documents: the button's fields and
    // "m_DefaultTransition" and "m_DisableTransition" (numbers of Transition).
    static void RegisterSceneType();

protected:
    void DoStateTransition(SelectionState state, bool instant) override;
};
