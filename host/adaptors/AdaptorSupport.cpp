/*
 * Resolves host type descriptors by name through a process-wide registry and supplies the helpers
 * that adaptor objects use when they call into interpreted code. An AdaptorRegistration ties the
 * two together: its AdaptorType takes the base from the concrete kind's BaseHostType and registers
 * the resulting descriptor under the adaptor's name.
 */
#include "host/adaptors/AdaptorSupport.h"

#include <utility>

#include "platform/runtime/exception.h"

namespace Quarn::Core::detail {

interp::ITypePtr RuntimeHostType(const std::string& fullName, interp::HostType::Options options) {
    if (auto registered = interp::HostTypes::Find(fullName)) return registered;
    return interp::HostType::Create(fullName, options);
}

interp::ITypePtr AdaptorHostType(const std::string& fullName, interp::HostType::Options options,
                                 const std::function<void(interp::HostType&)>& describe) {
    if (auto registered = interp::HostTypes::Find(fullName)) return registered;
    auto type = interp::HostType::Create(fullName, options);
    if (describe) describe(*type);
    interp::HostTypes::Register(type);
    // Looked up again instead of answering type, so callers share the descriptor that the registry
    // holds under this name.
    return interp::HostTypes::Find(fullName);
}

AdaptorRegistration::AdaptorRegistration(std::string adaptorTypeName, Maker make,
                                         std::function<void(interp::HostType&)> describe)
    : adaptorTypeName_(std::move(adaptorTypeName)), make_(make), describe_(std::move(describe)) {}

interp::ITypePtr AdaptorRegistration::AdaptorType() const {
    // BaseHostType runs on every call, but its answer counts only when the descriptor is first
    // created; a registered one is returned as it is.
    return AdaptorHostType(adaptorTypeName_, {.baseType = BaseHostType()}, describe_);
}

std::shared_ptr<interp::AppDomain> LiveDomain(const std::weak_ptr<interp::AppDomain>& domain) {
    auto live = domain.lock();
    if (!live) {
        runtime::Throw("System.ObjectDisposedException",
                       "the interpreter domain of this object is gone");
    }
    return live;
}

const interp::IMethodPtr& LookupOnce(bool& got, interp::IMethodPtr& handle,
                                     const interp::InstancePtr& instance, std::string_view name,
                                     int parameterCount) {
    if (!got) {
        // A null instance settles the lookup too: later calls answer null, even with an instance,
        // until the caller clears got.
        handle = instance ? instance->Type()->GetMethod(name, parameterCount) : nullptr;
        got = true;
    }
    return handle;
}

std::string InterpretedObjectText(const interp::InstancePtr& instance) {
    interp::IMethodPtr m = instance->Type()->GetMethod("ToString", 0);
    if (!m || m->IsInterpreted()) return instance->ToString();
    return instance->Type()->FullName();
}

}  // namespace Quarn::Core::detail
