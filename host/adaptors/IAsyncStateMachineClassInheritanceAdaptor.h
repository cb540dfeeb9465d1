// The state machines of interpreted asynchronous methods as host state machines: the runtime's
// asynchronous method builders drive an IAsyncStateMachineAdaptor, which calls the interpreted
// "MoveNext" and "SetStateMachine" through the interpreter's override invokers.
//
// Ownership: the domain makes one adaptor object per interpreted state machine; the instance
// keeps it, and it keeps the instance while a builder holds it between awaits.
// Threads: whatever thread continues the asynchronous method. No locks.
#pragma once

#include <memory>
#include <string>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/async_state_machine.h"

class IAsyncStateMachineClassInheritanceAdaptor final : public interp::CrossBindingAdaptor {
public:
    class IAsyncStateMachineAdaptor;

    // The runtime's asynchronous state-machine interface.
    interp::ITypePtr BaseHostType() const override;
    interp::ITypePtr AdaptorType() const override;
    runtime::Object CreateHostInstance(interp::AppDomain& domain,
                                       const interp::InstancePtr& instance) const override;
};

class IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor final
    : public runtime::IAsyncStateMachine,
      public interp::IAdaptor {
public:
    IAsyncStateMachineAdaptor() = default;
    IAsyncStateMachineAdaptor(interp::AppDomain& appdomain, interp::InstancePtr instance);

    std::string ToString() const override;
    std::string TypeName() const override {
        return "IAsyncStateMachineClassInheritanceAdaptor/IAsyncStateMachineAdaptor";
    }
    // Runs the interpreted "MoveNext"; nothing when the class has none. Called again while it
    // runs: System.InvalidOperationException (the interface has no host method to run instead).
    void MoveNext() override;
    // Hands the interpreted "SetStateMachine" the machine; nothing when the class has none. Called
    // again while it runs: System.InvalidOperationException.
    void SetStateMachine(std::shared_ptr<runtime::IAsyncStateMachine> stateMachine) override;
    interp::InstancePtr HotInstance() const override { return instance; }
    // The instance is held here: a pair nothing else holds is reclaimed (interp::IAdaptor).
    void Traverse(const interp::ReferenceVisitor& visit) const override { visit(instance); }
    void ClearReferences() override { instance.reset(); }

private:
    interp::InstancePtr instance;
    std::weak_ptr<interp::AppDomain> appdomain;
    interp::OverrideInvoker mMoveNext_0{"MoveNext", 0};
    interp::OverrideInvoker mSetStateMachine_1{"SetStateMachine", 1};
};
