// Lets interpreted classes derive from GenericExample over the interpreter's instance type
// (GenericExampleAdapter1) or over the second adapter's own type (GenericExampleAdapter2). Both
// adapters are the older behaviour-adaptor form of GenericSampleAdapter; they differ only in
// their names and type argument, so one template makes both.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/adaptors/AdaptorSupport.h"
#include "host/samples/GenericSampleAdapter.h"

namespace ProjectAdapter {

namespace detail {

// The two type arguments: the interpreter's instance type, and the second adapter's own type.
struct OverInstances {
    static constexpr std::string_view kAdapterName = "GenericExampleAdapter1/Adapter";
    static std::string TypeArgument() { return interp::kInstanceTypeName; }
};
struct OverOwnAdapter {
    static constexpr std::string_view kAdapterName = "GenericExampleAdapter2/Adapter";
    static std::string TypeArgument() { return std::string(kAdapterName); }
};

}  // namespace detail

template <class Over>
class GenericExampleAdapter final : public Quarn::Core::detail::AdaptorRegistration {
public:
    class Adapter final : public detail::GenericSampleAdapter {
    public:
        static constexpr std::string_view kTypeName = Over::kAdapterName;
        Adapter() : GenericSampleAdapter(std::string(kTypeName), Over::TypeArgument()) {
            copier(&Component::CopyAs<Adapter>);
        }
        Adapter(const std::shared_ptr<interp::AppDomain>& domain, interp::InstancePtr hot)
            : GenericSampleAdapter(std::string(kTypeName), Over::TypeArgument(), domain,
                                   std::move(hot)) {
            copier(&Component::CopyAs<Adapter>);
        }
        Adapter(const Adapter& other) = default;
    };

    GenericExampleAdapter()
        : AdaptorRegistration(std::string(Adapter::kTypeName),
                              &Quarn::Core::detail::MakeHostObject<Adapter>) {}
    interp::ITypePtr BaseHostType() const override {
        return GenericExampleHostType(Over::TypeArgument());
    }
};

using GenericExampleAdapter1 = GenericExampleAdapter<detail::OverInstances>;
using GenericExampleAdapter2 = GenericExampleAdapter<detail::OverOwnAdapter>;

}  // namespace ProjectAdapter
