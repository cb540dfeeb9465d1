// Lets interpreted classes derive from the sample behaviour ExampleAPI. The adapter behaves as the
// behaviour adaptor does (wake-up once active, the life cycle through LifeCycleMgr, the enable
// step after the wake-up, the engine messages forwarded, the destroy step), except that its
// waits are 1 ms task delays rather than frames, and it overrides "ExampleMethod": an interpreted
// override runs instead of ExampleAPI's own, which runs when there is none (or when the override
// calls its base). Main thread, except the audio-filter message.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/adaptors/AdaptorSupport.h"
#include "host/samples/ExampleAPI.h"
#include "platform/engine/messages.h"
#include "platform/interp/interp.h"
#include "platform/task/task.h"

namespace ProjectAdapter {

class ExampleAPIAdapter final : public interp::CrossBindingAdaptor {
public:
    class Adapter;

    interp::ITypePtr BaseHostType() const override;
    interp::ITypePtr AdaptorType() const override;
    // A new adapter on no scene object, bound to the instance.
    runtime::Object CreateHostInstance(interp::AppDomain& domain,
                                       const interp::InstancePtr& instance) const override;
};

class ExampleAPIAdapter::Adapter final : public ExampleAPI,
                                         public runtime::IObject,
                                         public interp::IAdaptor,
                                         public Quarn::Core::detail::IWakeable {
public:
    static constexpr std::string_view kTypeName = "ExampleAPIAdapter/Adapter";

    Adapter();
    Adapter(const std::shared_ptr<interp::AppDomain>& domain, interp::InstancePtr instance);
    // The engine's copy: only the wake-up flags travel with it.
    Adapter(const Adapter& other);

    std::string TypeName() const override { return std::string(kTypeName); }
    // The interpreted text (its "ToString" when the class overrides it) or the class's full
    // name; the engine's text while unbound.
    std::string ToString() const override;
    interp::InstancePtr HotInstance() const override { return instance; }
    // The instance is held here: a pair nothing else holds is reclaimed (interp::IAdaptor).
    void Traverse(const interp::ReferenceVisitor& visit) const override { visit(instance); }
    void ClearReferences() override { SetInstance(nullptr); }
    // What binders set ("instance" and "appdomain" of the adapter's descriptor).
    void HotInstance(interp::InstancePtr value) { SetInstance(std::move(value)); }
    std::shared_ptr<interp::AppDomain> AppDomain() const { return appdomain.lock(); }
    void AppDomain(const std::shared_ptr<interp::AppDomain>& value) { appdomain = value; }

    void ExampleMethod() override;

    // The wake-up: once the scene object is active, calls "Awake" and registers the awake mark,
    // "Start", "FixedUpdate", "Update" and "LateUpdate" with LifeCycleMgr.
    void Activate() override;
    bool ReceiveMessage(std::string_view name, const engine::MessageArgs& args) override;

    bool awaked = false;
    bool isAwaking = false;

protected:
    void Awake() override { Activate(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static constexpr std::size_t kMessageCount = engine::kEngineMessages.size();

    void SetInstance(interp::InstancePtr value);
    task::Task<void> WakeUp(std::shared_ptr<Adapter> self);
    task::Task<void> EnableStep(std::shared_ptr<Adapter> self);
    bool Forward(std::size_t i, const engine::MessageArgs& args);
    bool ForwardAudio(std::size_t i, const engine::MessageArgs& args);
    const interp::IMethodPtr& Lookup(std::size_t i);
    std::shared_ptr<interp::AppDomain> Domain() const;
    interp::IMethodPtr MethodOf(const interp::IType& type, std::string_view name) const;

    interp::OverrideInvoker mExampleMethod_0{"ExampleMethod", 0};
    mutable bool isInvokingToString = false;
    interp::InstancePtr instance;
    mutable std::mutex instanceLock_;
    std::weak_ptr<interp::AppDomain> appdomain;
    bool _destoryed = false;
    std::array<interp::IMethodPtr, kMessageCount> methods_{};
    std::array<bool, kMessageCount> methodsGot_{};
    bool _isCamera = false;
    bool _hasChecked = false;
};

}  // namespace ProjectAdapter
