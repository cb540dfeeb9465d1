// Interpreted classes bound to scene objects that do not derive from the engine's behaviour base.
// The class binding puts one ClassBindNonBehaviourAdapter::Adaptor on the scene object for each:
// it holds the hot instance (so Tools finds it on the object) and wakes it once the object is
// active. It forwards no engine messages and registers no per-frame items.
//
// Wake-up: "Awake"; for framework behaviours (isQnBehaviour) also "Check", the awake mark with
// LifeCycleMgr, "OnEnable" and the start item, in that order. A component wakes at most once:
// there is no reset, so an engine copy of a woken component arrives woken. A failure of an
// interpreted method (or a framework behaviour without "Check") ends the wake-up, goes to the
// exception log and leaves the component un-woken for good (isAwaking stays set), so a persisting
// fault is reported once instead of retried. The destroy step drops the instance and calls
// nothing. Main thread only; the wait resumes on it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/adaptors/AdaptorSupport.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/task/task.h"

namespace Quarn::Core::DO_NOT_USE {

// The host base class that the registration names: a behaviour with nothing of its own.
class ClassBindNonBehaviour : public engine::ScriptBehaviour {
public:
    static constexpr std::string_view kTypeName = "Quarn.Core.DO_NOT_USE.ClassBindNonBehaviour";

    ClassBindNonBehaviour() = default;
    std::string TypeName() const override { return std::string(kTypeName); }
};

class ClassBindNonBehaviourAdapter final : public detail::AdaptorRegistration {
public:
    class Adaptor;

    ClassBindNonBehaviourAdapter();
    interp::ITypePtr BaseHostType() const override;
};

class ClassBindNonBehaviourAdapter::Adaptor final : public ClassBindNonBehaviour,
                                                    public runtime::IObject,
                                                    public interp::IAdaptor,
                                                    public Quarn::Core::detail::IWakeable {
public:
    static constexpr std::string_view kTypeName =
        "Quarn.Core.DO_NOT_USE.ClassBindNonBehaviourAdapter/Adaptor";

    Adaptor() = default;
    Adaptor(const std::shared_ptr<interp::AppDomain>& domain, interp::InstancePtr instance);
    // The engine's copy: only the public flags travel with it.
    Adaptor(const Adaptor& other);

    std::string TypeName() const override { return std::string(kTypeName); }
    // The interpreted "ToString" when the class has one, else the class's full name; the
    // engine's text while unbound.
    std::string ToString() const override;

    interp::InstancePtr HotInstance() const override { return _instance; }
    // The instance is held here: a pair nothing else holds is reclaimed (interp::IAdaptor).
    void Traverse(const interp::ReferenceVisitor& visit) const override { visit(_instance); }
    void ClearReferences() override { _instance.reset(); }
    void HotInstance(interp::InstancePtr value) { _instance = std::move(value); }
    std::shared_ptr<interp::AppDomain> AppDomain() const { return _appdomain.lock(); }
    void AppDomain(const std::shared_ptr<interp::AppDomain>& value) { _appdomain = value; }

    // The wake-up (also run by the engine when the component wakes). Returns at its first wait
    // (an inactive object) and goes on in the first frame the object is active. Nothing when
    // already woken, waking or unbound.
    void Activate() override;
    // The method of that name without parameters on the bound instance's class (its
    // interpreted bases included); null when none. Needs a bound instance
    // (System.NullReferenceException).
    interp::IMethodPtr GetMethodInfo(const interp::IType& type, std::string_view funcName) const;

    // Saved and copied with the component; the class binding sets isQnBehaviour.
    bool isQnBehaviour = false;  // the class derives from the framework's behaviour base
    bool awaked = false;         // the wake-up has completed
    bool isAwaking = false;      // a wake-up has begun and not completed

protected:
    void Awake() override { Activate(); }
    void OnDestroy() override;

private:
    task::Task<void> WakeUp(std::shared_ptr<Adaptor> self);
    void Invoke(const interp::IMethodPtr& method, const interp::InstancePtr& hot) const;

    interp::InstancePtr _instance;
    std::weak_ptr<interp::AppDomain> _appdomain;
    bool _destoryed = false;
    mutable interp::IMethodPtr _mToStringMethod;
    mutable bool _mToStringMethodGot = false;
};

}  // namespace Quarn::Core::DO_NOT_USE
