#include "host/adaptors/IAsyncStateMachineClassInheritanceAdaptor.h"

#include "host/adaptors/AdaptorSupport.h"

using Adaptor = IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor;

interp::ITypePtr IAsyncStateMachineClassInheritanceAdaptor::BaseHostType() const {
    return Quarn::Core::detail::RuntimeHostType(
        "System.Runtime.CompilerServices.IAsyncStateMachine", {.isInterface = true});
}

interp::ITypePtr IAsyncStateMachineClassInheritanceAdaptor::AdaptorType() const {
    return Quarn::Core::detail::AdaptorHostType(
        "IAsyncStateMachineClassInheritanceAdaptor/IAsyncStateMachineAdaptor", {});
}

runtime::Object IAsyncStateMachineClassInheritanceAdaptor::CreateHostInstance(
    interp::AppDomain& domain, const interp::InstancePtr& instance) const {
    return std::make_shared<Adaptor>(domain, instance);
}

Adaptor::IAsyncStateMachineAdaptor(interp::AppDomain& appdomain_, interp::InstancePtr instance_)
    : instance(std::move(instance_)), appdomain(appdomain_.weak_from_this()) {}

void Adaptor::MoveNext() {
    if (!instance) return;
    auto domain = Quarn::Core::detail::LiveDomain(appdomain);
    mMoveNext_0.Invoke(*domain, instance, {});
}

void Adaptor::SetStateMachine(std::shared_ptr<runtime::IAsyncStateMachine> stateMachine) {
    if (!instance) return;
    auto domain = Quarn::Core::detail::LiveDomain(appdomain);
    mSetStateMachine_1.Invoke(*domain, instance, {std::move(stateMachine)});
}

std::string Adaptor::ToString() const {
    return instance ? Quarn::Core::detail::InterpretedObjectText(instance) : TypeName();
}
