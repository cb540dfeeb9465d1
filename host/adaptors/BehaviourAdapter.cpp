/*
 * Registers the adaptor kind for interpreted behaviours on top of the engine's ScriptBehaviour and
 * answers the text of its components.
 */
#include "host/adaptors/BehaviourAdapter.h"

#include "host/adaptors/AdaptorSupport.h"
#include "platform/engine/managed_object.h"

BehaviourAdapter::BehaviourAdapter()
    : AdaptorRegistration(std::string(Adaptor::kTypeName),
                          &Quarn::Core::detail::MakeHostObject<Adaptor>) {}

interp::ITypePtr BehaviourAdapter::BaseHostType() const {
    return Quarn::Core::detail::RuntimeHostType(engine::ManagedTypeName("ScriptBehaviour"), {});
}

std::string BehaviourAdapter::Adaptor::ToString() const {
    // An absent text, not an empty one, selects the engine's own.
    if (auto text = InterpretedText()) return *text;
    return engine::ScriptBehaviour::ToString();
}
