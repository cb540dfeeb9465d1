// The adapter shared by the two GenericExample adapters. It is the older form of the behaviour
// adaptor: it forwards "Start", "Update", "FixedUpdate" and "LateUpdate" itself whenever the
// engine raises them (registering nothing with LifeCycleMgr and not waiting for the wake-up), and
// its wake-up tests the scene object's activation every 20 ms. "OnEnable" reaches the interpreted
// class only once woken; the wake-up makes up for an enabling it dropped. A class without
// "Awake" is never woken. Main thread, except the audio-filter message.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/samples/ExampleAPI.h"
#include "platform/engine/messages.h"
#include "platform/interp/interp.h"
#include "platform/task/task.h"

namespace ProjectAdapter::detail {

class GenericSampleAdapter : public GenericExample,
                             public runtime::IObject,
                             public interp::IAdaptor {
public:
    GenericSampleAdapter(std::string typeName, std::string typeArgument);
    GenericSampleAdapter(std::string typeName, std::string typeArgument,
                         const std::shared_ptr<interp::AppDomain>& domain,
                         interp::InstancePtr instance);
    GenericSampleAdapter(const GenericSampleAdapter& other);

    std::string TypeName() const override { return typeName_; }
    // The interpreted "ToString" when the class has one, else the class's full name; the
    // engine's text while unbound.
    std::string ToString() const override;
    interp::InstancePtr HotInstance() const override { return instance; }
    // The instance is held here: a pair nothing else holds is reclaimed (interp::IAdaptor).
    void Traverse(const interp::ReferenceVisitor& visit) const override { visit(instance); }
    void ClearReferences() override {
        std::lock_guard guard(instanceLock_);
        instance.reset();
    }

    // The wake-up; binders run it after setting the instance. It runs again when asked again
    // after it has completed ("Awake" and the enable forwarder included).
    void Activate();
    bool ReceiveMessage(std::string_view name, const engine::MessageArgs& args) override;

    bool Awaked() const { return awaked; }
    bool IsAwaking() const { return isAwaking; }

protected:
    void Awake() override { Activate(); }
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static constexpr std::size_t kMessageCount = engine::kEngineMessages.size();
    enum LifeCycle : std::size_t { kStart, kUpdate, kFixedUpdate, kLateUpdate, kLifeCycleCount };

    task::Task<void> WakeUp(std::shared_ptr<GenericSampleAdapter> self);
    void ForwardLifeCycle(LifeCycle which);
    bool Forward(std::size_t i, const engine::MessageArgs& args);
    bool ForwardAudio(std::size_t i, const engine::MessageArgs& args);
    void Invoke(const interp::IMethodPtr& method, const interp::InstancePtr& hot,
                const engine::MessageArgs& args);
    std::shared_ptr<interp::AppDomain> Domain() const;

    std::string typeName_;
    interp::InstancePtr instance;
    mutable std::mutex instanceLock_;  // the audio thread reads the instance under it
    std::weak_ptr<interp::AppDomain> appdomain;
    const std::vector<runtime::Object> param0;
    bool destoryed = false;
    interp::IMethodPtr mAwakeMethod;
    bool mAwakeMethodGot = false;
    bool awaked = false;
    bool isAwaking = false;
    std::array<interp::IMethodPtr, kLifeCycleCount> lifeCycleMethods_{};
    std::array<bool, kLifeCycleCount> lifeCycleMethodsGot_{};
    std::array<interp::IMethodPtr, kMessageCount> methods_{};
    std::array<bool, kMessageCount> methodsGot_{};
    bool _isCamera = false;
    bool _hasChecked = false;
    mutable interp::IMethodPtr mToStringMethod;
    mutable bool mToStringMethodGot = false;
};

}  // namespace ProjectAdapter::detail
