// Lets interpreted classes derive from GenericExample over the interpreter's instance type
// (GenericExampleAdapter1) or over the second adapter's own type (GenericExampleAdapter2). Both
// adapters are the older behaviour-adaptor form of GenericSampleAdapter.
#pragma once

#include <string_view>

#include "host/samples/GenericSampleAdapter.h"

namespace ProjectAdapter {

class GenericExampleAdapter1 final : public interp::CrossBindingAdaptor {
public:
    class Adapter;
    interp::ITypePtr BaseHostType() const override;
    interp::ITypePtr AdaptorType() const override;
    runtime::Object CreateHostInstance(interp::AppDomain& domain,
                                       const interp::InstancePtr& instance) const override;
};

class GenericExampleAdapter1::Adapter final : public detail::GenericSampleAdapter {
public:
    static constexpr std::string_view kTypeName = "GenericExampleAdapter1/Adapter";
    Adapter();
    Adapter(const std::shared_ptr<interp::AppDomain>& domain, interp::InstancePtr hot);
    Adapter(const Adapter& other) = default;
};

class GenericExampleAdapter2 final : public interp::CrossBindingAdaptor {
public:
    class Adapter;
    interp::ITypePtr BaseHostType() const override;
    interp::ITypePtr AdaptorType() const override;
    runtime::Object CreateHostInstance(interp::AppDomain& domain,
                                       const interp::InstancePtr& instance) const override;
};

class GenericExampleAdapter2::Adapter final : public detail::GenericSampleAdapter {
public:
    static constexpr std::string_view kTypeName = "GenericExampleAdapter2/Adapter";
    Adapter();
    Adapter(const std::shared_ptr<interp::AppDomain>& domain, interp::InstancePtr hot);
    Adapter(const Adapter& other) = default;
};

}  // namespace ProjectAdapter
