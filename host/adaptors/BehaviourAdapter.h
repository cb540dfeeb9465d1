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
// Each message's interpreted method is looked up once per binding (a missing one included).
// Exceptions of interpreted message methods reach the engine, which logs them per message; a
// failing wake-up is written to the exception log and leaves the component un-woken. Main thread,
// except the audio-filter message, forwarded on the audio thread without locking.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/adaptors/AdaptorSupport.h"
#include "platform/engine/messages.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/interp.h"
#include "platform/task/task.h"

class BehaviourAdapter final : public interp::CrossBindingAdaptor {
public:
    class Adaptor;

    // The engine's behaviour base.
    interp::ITypePtr BaseHostType() const override;
    interp::ITypePtr AdaptorType() const override;
    // A new adaptor on no scene object, bound to the instance.
    runtime::Object CreateHostInstance(interp::AppDomain& domain,
                                       const interp::InstancePtr& instance) const override;
};

class BehaviourAdapter::Adaptor final : public engine::ScriptBehaviour,
                                        public runtime::IObject,
                                        public interp::IAdaptor,
                                        public Quarn::Core::detail::IWakeable {
public:
    static constexpr std::string_view kTypeName = "BehaviourAdapter/Adaptor";

    Adaptor() = default;
    Adaptor(const std::shared_ptr<interp::AppDomain>& domain, interp::InstancePtr instance);
    // The engine's copy: only the wake-up flags travel with it.
    Adaptor(const Adaptor& other);

    std::string TypeName() const override { return std::string(kTypeName); }
    // The interpreted "ToString" when the class has one, else the class's full name; the
    // engine's text while unbound.
    std::string ToString() const override;

    interp::InstancePtr HotInstance() const override { return instance; }
    // The instance is held here: a pair nothing else holds is reclaimed (interp::IAdaptor).
    void Traverse(const interp::ReferenceVisitor& visit) const override { visit(instance); }
    void ClearReferences() override { SetInstance(nullptr); }
    void HotInstance(interp::InstancePtr value);
    std::shared_ptr<interp::AppDomain> AppDomain() const { return appdomain.lock(); }
    void AppDomain(const std::shared_ptr<interp::AppDomain>& value) { appdomain = value; }

    // Back to unbound: message lookups forgotten, instance and domain dropped, flags cleared.
    void Reset();
    // The wake-up: once the scene object is active, calls "Awake" and registers the awake mark,
    // "Start", "FixedUpdate", "Update" and "LateUpdate" with LifeCycleMgr. Returns at its first
    // wait (an inactive object) and goes on in a later frame. Nothing when already woken, waking
    // or unbound.
    void Activate() override;
    // The instance's interpreted method of that name without parameters; null when none. Needs
    // a bound instance (System.NullReferenceException).
    interp::IMethodPtr GetMethodInfo(const interp::IType& type, std::string_view funcName) const;

    bool ReceiveMessage(std::string_view name, const engine::MessageArgs& args) override;

    // Saved and copied with the component.
    bool awaked = false;     // the wake-up has completed
    bool isAwaking = false;  // a wake-up has begun and not completed

protected:
    void Awake() override { Activate(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static constexpr std::size_t kMessageCount = engine::kEngineMessages.size();

    void SetInstance(interp::InstancePtr value);
    task::Task<void> WakeUp(std::shared_ptr<Adaptor> self);
    task::Task<void> EnableStep(std::shared_ptr<Adaptor> self, unsigned seq);
    // Forwards message index i with its arguments; answers whether the class has the method.
    bool Forward(std::size_t i, const engine::MessageArgs& args);
    bool ForwardAudio(std::size_t i, const engine::MessageArgs& args);
    const interp::IMethodPtr& Lookup(std::size_t i);
    std::shared_ptr<interp::AppDomain> Domain() const;

    // Written on the main thread under instanceLock_, read without it there; the audio thread
    // reads it (and its message's lookup) under the lock.
    interp::InstancePtr instance;
    mutable std::mutex instanceLock_;
    std::weak_ptr<interp::AppDomain> appdomain;
    bool _destoryed = false;
    // Counts enables and disables: a waiting enable step runs "OnEnable" only while no later
    // disable or enable has come (the binder adds the component, disables it and enables it
    // again once bound: one "OnEnable").
    unsigned enableSeq_ = 0;
    // One lookup per message of kEngineMessages, in its order: the handle (null when the class
    // has none) and whether it has been looked up.
    std::array<interp::IMethodPtr, kMessageCount> methods_{};
    std::array<bool, kMessageCount> methodsGot_{};
    bool _isCamera = false;
    bool _hasChecked = false;
    mutable interp::IMethodPtr _mToStringMethod;
    mutable bool _mToStringMethodGot = false;
};
