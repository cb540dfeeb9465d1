#include "host/samples/GenericExampleAdapters.h"

#include <string>

#include "host/adaptors/AdaptorSupport.h"

namespace ProjectAdapter {

namespace {

const std::string kSecondTypeName(GenericExampleAdapter2::Adapter::kTypeName);

}  // namespace

interp::ITypePtr GenericExampleAdapter1::BaseHostType() const {
    return GenericExampleHostType(interp::kInstanceTypeName);
}

interp::ITypePtr GenericExampleAdapter1::AdaptorType() const {
    return Quarn::Core::detail::AdaptorHostType(std::string(Adapter::kTypeName),
                                                {.baseType = BaseHostType()});
}

runtime::Object GenericExampleAdapter1::CreateHostInstance(
    interp::AppDomain& domain, const interp::InstancePtr& instance) const {
    return std::make_shared<Adapter>(domain.shared_from_this(), instance);
}

GenericExampleAdapter1::Adapter::Adapter()
    : GenericSampleAdapter(std::string(kTypeName), interp::kInstanceTypeName) {
    copier(&Component::CopyAs<Adapter>);
}

GenericExampleAdapter1::Adapter::Adapter(const std::shared_ptr<interp::AppDomain>& domain,
                                         interp::InstancePtr hot)
    : GenericSampleAdapter(std::string(kTypeName), interp::kInstanceTypeName, domain,
                           std::move(hot)) {
    copier(&Component::CopyAs<Adapter>);
}

interp::ITypePtr GenericExampleAdapter2::BaseHostType() const {
    return GenericExampleHostType(kSecondTypeName);
}

interp::ITypePtr GenericExampleAdapter2::AdaptorType() const {
    return Quarn::Core::detail::AdaptorHostType(kSecondTypeName, {.baseType = BaseHostType()});
}

runtime::Object GenericExampleAdapter2::CreateHostInstance(
    interp::AppDomain& domain, const interp::InstancePtr& instance) const {
    return std::make_shared<Adapter>(domain.shared_from_this(), instance);
}

GenericExampleAdapter2::Adapter::Adapter()
    : GenericSampleAdapter(kSecondTypeName, kSecondTypeName) {
    copier(&Component::CopyAs<Adapter>);
}

GenericExampleAdapter2::Adapter::Adapter(const std::shared_ptr<interp::AppDomain>& domain,
                                         interp::InstancePtr hot)
    : GenericSampleAdapter(kSecondTypeName, kSecondTypeName, domain, std::move(hot)) {
    copier(&Component::CopyAs<Adapter>);
}

}  // namespace ProjectAdapter
