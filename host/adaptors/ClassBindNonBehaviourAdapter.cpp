/*
 * Wakes interpreted classes that sit on scene objects without being engine behaviours. Activate
 * guards against a second start and launches WakeUp as a detached coroutine, which polls frame by
 * frame until the scene object is active and then calls the interpreted methods in a fixed order.
 * The flags awaked and isAwaking carry the state between the two, while OnDestroy drops the
 * instance and sets the mark that ends a pending wait. The instance must be bound before Activate,
 * which otherwise does nothing.
 */
#include "host/adaptors/ClassBindNonBehaviourAdapter.h"

#include <utility>

#include "host/adaptors/AdaptorSupport.h"
#include "host/core/ConstMgr.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"
#include "services/core/LifeCycleMgr.h"

namespace Quarn::Core::DO_NOT_USE {

ClassBindNonBehaviourAdapter::ClassBindNonBehaviourAdapter()
    : AdaptorRegistration(std::string(Adaptor::kTypeName), &detail::MakeHostObject<Adaptor>) {}

interp::ITypePtr ClassBindNonBehaviourAdapter::BaseHostType() const {
    // Two descriptors are resolved here, so the adaptor type's base chain reads Adaptor,
    // ClassBindNonBehaviour, ScriptBehaviour.
    return detail::AdaptorHostType(
        std::string(ClassBindNonBehaviour::kTypeName),
        {.baseType = detail::RuntimeHostType(engine::ManagedTypeName("ScriptBehaviour"), {})});
}

ClassBindNonBehaviourAdapter::Adaptor::Adaptor(const std::shared_ptr<interp::AppDomain>& domain,
                                               interp::InstancePtr instance)
    : _instance(std::move(instance)), _appdomain(domain) {
    copier(&Component::CopyAs<Adaptor>);
}

// Instance, domain, destroy mark and text lookup keep their defaults, so a copy starts unbound.
// With awaked or isAwaking copied as true, Activate returns at once on the copy, even after it is
// bound.
ClassBindNonBehaviourAdapter::Adaptor::Adaptor(const Adaptor& other)
    : ClassBindNonBehaviour(other),
      runtime::IObject(other),
      interp::IAdaptor(other),
      isQnBehaviour(other.isQnBehaviour),
      awaked(other.awaked),
      isAwaking(other.isAwaking) {}

interp::IMethodPtr ClassBindNonBehaviourAdapter::Adaptor::GetMethodInfo(
    const interp::IType& type, std::string_view funcName) const {
    if (!_instance) {
        runtime::Throw("System.NullReferenceException",
                       "The adaptor is not bound to an interpreted instance.");
    }
    return type.GetMethod(funcName, 0);
}

void ClassBindNonBehaviourAdapter::Adaptor::Invoke(const interp::IMethodPtr& method,
                                                   const interp::InstancePtr& hot) const {
    // Throws System.ObjectDisposedException when the domain is gone; during a wake-up that ends in
    // WakeUp's catch block.
    detail::LiveDomain(_appdomain)->Invoke(*method, hot, ConstMgr::NullObjects());
}

void ClassBindNonBehaviourAdapter::Adaptor::Activate() {
    // An unbound component leaves before isAwaking is set, so a later Activate still works once an
    // instance has been bound.
    if (awaked || !_instance || isAwaking) return;
    // Set before the coroutine starts, because WakeUp runs up to its first wait inside this call
    // and an interpreted "Awake" that leads back here must find it set.
    isAwaking = true;
    // The shared pointer lives in the coroutine's frame and keeps the component's memory valid
    // across the waits, even if the scene object lets go of it.
    task::Forget(WakeUp(std::static_pointer_cast<Adaptor>(shared_from_this())));
}

task::Task<void> ClassBindNonBehaviourAdapter::Adaptor::WakeUp(std::shared_ptr<Adaptor> self) {
    try {
        // Every condition is asked again after each wait. An object that turns active during the
        // third wait, for example, leaves the loop on the fourth pass.
        while (engine::Application::isPlaying() && !_destoryed) {
            // The engine runs no destroy step for a component that never woke (its object was
            // inactive), so the component's own liveness is asked as well.
            auto go = sceneObject();
            if (!engine::Object::IsAlive(this) || !engine::Object::IsAlive(go.get())) co_return;
            if (go->activeInHierarchy()) break;
            co_await task::NextFrame();
        }
        // The loop also ends when its own condition fails, so reaching this line does not yet mean
        // that the object is active.
        if (_destoryed || !engine::Application::isPlaying()) co_return;
        auto hot = _instance;  // an interpreted method may destroy the object and drop it
        if (!hot) co_return;
        auto type = hot->Type();
        std::shared_ptr<LifeCycleMgr> mgr;
        if (isQnBehaviour) {
            // Checked before anything runs, so a missing dispatcher leaves no half-woken class.
            mgr = LifeCycleMgr::Instance();
            if (!mgr) {
                runtime::Throw("System.InvalidOperationException",
                               "No life-cycle dispatcher to wake " + ToString() + " with.");
            }
        }
        if (auto awake = GetMethodInfo(*type, "Awake")) Invoke(awake, hot);
        if (isQnBehaviour) {
            auto check = GetMethodInfo(*type, "Check");
            if (!check) {
                runtime::Throw("System.NullReferenceException",
                               "The framework behaviour " + type->FullName() +
                                   " has no parameterless \"Check\".");
            }
            Invoke(check, hot);
            // "Awake" has already been called directly above, so the dispatcher receives the mark
            // without a method to run.
            mgr->AddAwakeItem(hot, nullptr);
            if (auto onEnable = GetMethodInfo(*type, "OnEnable")) Invoke(onEnable, hot);
            // The start item is added even when the class has no "Start"; its method is then null.
            mgr->AddStartItem(hot, GetMethodInfo(*type, "Start"));
        }
        awaked = true;
        isAwaking = false;
    } catch (...) {
        // Nothing awaits the forgotten task, so a failure has to be reported here.
        engine::Debug::LogException(runtime::FromCurrentException());
    }
    (void)self;
}

void ClassBindNonBehaviourAdapter::Adaptor::OnDestroy() {
    // A wake-up in progress holds its own reference to the instance, so dropping this one during
    // an interpreted call does not destroy the object under it.
    _instance.reset();
    _destoryed = true;
}

std::string ClassBindNonBehaviourAdapter::Adaptor::ToString() const {
    auto hot = _instance;
    if (!hot) return ClassBindNonBehaviour::ToString();
    auto type = hot->Type();
    if (!_mToStringMethodGot) {
        _mToStringMethod = type ? type->GetMethod("ToString", 0) : nullptr;
        _mToStringMethodGot = true;
    }
    // Only the class's own override: the host's object text would name the instance, not it.
    if (_mToStringMethod && _mToStringMethod->IsInterpreted()) {
        // The domain is locked directly instead of through LiveDomain, so asking for the text
        // after the domain is gone gives the class name and does not throw.
        if (auto domain = _appdomain.lock()) {
            return runtime::TextOf(domain->Invoke(*_mToStringMethod, hot, ConstMgr::NullObjects()));
        }
    }
    return type ? type->FullName() : ClassBindNonBehaviour::ToString();
}

}  // namespace Quarn::Core::DO_NOT_USE
