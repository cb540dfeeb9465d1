#include "host/adaptors/IAsyncStateMachineClassInheritanceAdaptor.h"

#include <string>

#include "host/adaptors/AdaptorSupport.h"
#include "platform/runtime/exception.h"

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

namespace {

// The invoker's false is either a class without the method, which runs nothing, or a call from
// inside that method. Its answer to the latter, the host's own method, does not exist on an
// interface: the call would be lost (a lost step hangs the asynchronous method), so it fails.
void Refuse(const interp::OverrideInvoker& invoker, const interp::InstancePtr& instance,
            const char* name) {
    if (!invoker.Running()) return;
    runtime::Throw("System.InvalidOperationException", std::string(name) + " of " +
                                                           instance->Type()->FullName() +
                                                           " was called again while it runs.");
}

}  // namespace

void Adaptor::MoveNext() {
    if (!instance) return;
    auto domain = Quarn::Core::detail::LiveDomain(appdomain);
    if (!mMoveNext_0.Invoke(*domain, instance, {})) Refuse(mMoveNext_0, instance, "MoveNext");
}

void Adaptor::SetStateMachine(std::shared_ptr<runtime::IAsyncStateMachine> stateMachine) {
    if (!instance) return;
    auto domain = Quarn::Core::detail::LiveDomain(appdomain);
    if (!mSetStateMachine_1.Invoke(*domain, instance, {std::move(stateMachine)}))
        Refuse(mSetStateMachine_1, instance, "SetStateMachine");
}

std::string Adaptor::ToString() const {
    return instance ? Quarn::Core::detail::InterpretedObjectText(instance) : TypeName();
}
