// Interpreted behaviours on scene objects. An interpreted class deriving from the engine's
// behaviour base is represented on its scene object by one BehaviourAdapter::Adaptor component:
// it holds the hot instance and the interpreter domain, forwards the engine messages
// (kEngineMessages) to the interpreted methods of the same names, and turns the engine's wake-up
// into the framework's life cycle: it calls the interpreted "Awake" itself once its scene object
// is active, and hands "Start", "FixedUpdate", "Update" and "LateUpdate" to LifeCycleMgr, which
// runs them in its own order (they are never forwarded directly).
//
// Binding: a binder sets HotInstance and AppDomain, makes the component the instance's host
// object and calls Activate. The interpreted "OnEnable" never runs before "Awake": the enable
// step waits frame by frame until the wake-up has completed. The destroy step calls "OnDestroy",
// removes the per-frame items from the dispatcher (while playing) and drops the instance, which
// breaks the instance <-> adaptor cycle. An engine copy keeps only awaked/isAwaking; Reset
// returns it to the unbound state.
//
// All of it but the text is MessageForwarder's, which the sample adapters share. Each message's
// interpreted method is looked up once per binding (a missing one included).
// Exceptions of interpreted message methods reach the engine, which logs them per message; a
// failing wake-up is written to the exception log and leaves the component un-woken. Main thread,
// except the audio-filter message, forwarded on the audio thread.
#pragma once

#include <string>
#include <string_view>

#include "host/adaptors/AdaptorSupport.h"
#include "host/adaptors/MessageForwarder.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"

class BehaviourAdapter final : public Quarn::Core::detail::AdaptorRegistration {
public:
    class Adaptor;

    BehaviourAdapter();
    // The engine's behaviour base.
    interp::ITypePtr BaseHostType() const override;
};

class BehaviourAdapter::Adaptor final
    : public Quarn::Core::detail::ForwardingBehaviour<BehaviourAdapter::Adaptor,
                                                      engine::ScriptBehaviour,
                                                      Quarn::Core::detail::StepWait::Frame> {
public:
    static constexpr std::string_view kTypeName = "BehaviourAdapter/Adaptor";

    using ForwardingBehaviour::ForwardingBehaviour;

    // The interpreted "ToString" when the class has one, else the class's full name; the
    // engine's text while unbound.
    std::string ToString() const override;
    // Back to unbound: message and text lookups forgotten, instance and domain dropped, flags
    // cleared.
    void Reset() { Unbind(); }
    // The instance's interpreted method of that name without parameters; null when none. Needs
    // a bound instance (System.NullReferenceException).
    interp::IMethodPtr GetMethodInfo(const interp::IType& type, std::string_view funcName) const {
        return MethodOf(type, funcName);
    }
};
