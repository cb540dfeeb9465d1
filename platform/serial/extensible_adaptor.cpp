/*
 * Supplies the descriptors of the adaptor's two host types and wraps interpreted instances in it.
 * Both descriptors go through one look-up-or-register helper. A wrapped instance calls back into
 * its domain, which it holds only weakly, so once the domain or the instance is gone the forwarded
 * call answers null.
 */
#include "platform/serial/extensible_adaptor.h"

#include <memory>
#include <mutex>

namespace serial {

namespace {

// One descriptor of each type for the process: adaptors of several domains compare equal.
std::shared_ptr<interp::HostType> Described(std::string_view name,
                                            interp::HostType::Options options) {
    if (auto known = interp::HostTypes::Find(name)) return known;
    auto type = interp::HostType::Create(std::string(name), options);
    interp::HostTypes::Register(type);
    // Reads the table again instead of returning the new descriptor, so the caller gets whichever
    // one the table holds.
    return interp::HostTypes::Find(name);
}

}  // namespace

interp::ITypePtr ExtensibleAdaptor::BaseHostType() const {
    return Described(kInterfaceName, {.isInterface = true});
}

interp::ITypePtr ExtensibleAdaptor::AdaptorType() const {
    return Described(kAdaptorName, {});
}

runtime::Object ExtensibleAdaptor::CreateHostInstance(interp::AppDomain& domain,
                                                      const interp::InstancePtr& instance) const {
    return std::make_shared<Adaptor>(domain.shared_from_this(), instance);
}

runtime::Object ExtensibleAdaptor::Adaptor::GetExtensionObject(bool createIfMissing) {
    auto domain = domain_.lock();
    runtime::Object result;
    if (domain && instance_ &&
        getExtensionObject_.Invoke(*domain, instance_, {runtime::Box(createIfMissing)}, &result)) {
        return result;
    }
    return nullptr;
}

std::string ExtensibleAdaptor::Adaptor::ToString() const {
    // ClearReferences empties instance_; from then on the adaptor's own type name is the answer.
    return instance_ ? instance_->Type()->FullName() : TypeName();
}

}  // namespace serial
