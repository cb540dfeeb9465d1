// The adapter shared by the two GenericExample adapters. It is the older form of the behaviour
// adaptor: it forwards "Start", "Update", "FixedUpdate" and "LateUpdate" itself whenever the
// engine raises them (registering nothing with LifeCycleMgr and not waiting for the wake-up), and
// its wake-up tests the scene object's activation every 20 ms. "OnEnable" reaches the interpreted
// class only once woken; the wake-up makes up for an enabling it dropped. A class without
// "Awake" is never woken. The other engine messages go through the behaviour adaptor's
// MessageForwarder. Main thread, except the audio-filter message.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "host/adaptors/MessageForwarder.h"
#include "host/samples/ExampleAPI.h"
#include "platform/interp/domain/interp.h"
#include "platform/task/task.h"

namespace ProjectAdapter::detail {

class GenericSampleAdapter : public GenericExample,
                             public runtime::IObject,
                             public Quarn::Core::detail::MessageForwarder {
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

    // The wake-up; binders run it after setting the instance. It runs again when asked again
    // after it has completed ("Awake" and the enable forwarder included).
    void Activate();
    bool ReceiveMessage(std::string_view name, const engine::MessageArgs& args) override {
        return ForwardMessage(name, args);
    }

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
    enum LifeCycle : std::size_t { kStart, kUpdate, kFixedUpdate, kLateUpdate, kLifeCycleCount };

    task::Task<void> WakeUp(std::shared_ptr<GenericSampleAdapter> self);
    void ForwardLifeCycle(LifeCycle which);

    std::string typeName_;
    bool destoryed = false;
    interp::IMethodPtr mAwakeMethod;
    bool mAwakeMethodGot = false;
    std::array<interp::IMethodPtr, kLifeCycleCount> lifeCycleMethods_{};
    std::array<bool, kLifeCycleCount> lifeCycleMethodsGot_{};
};

}  // namespace ProjectAdapter::detail
