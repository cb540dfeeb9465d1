// Pieces shared by the host's cross-binding adaptors: their registration, host type descriptors by
// name, the interpreter domain an adaptor object calls through, and the once-per-object member
// lookup.
// Main thread, or the thread of the host caller that uses the adaptor object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/interp/domain/interp.h"

namespace Quarn::Core::detail {

// The process's descriptor of that name when one is registered, else a bare one made here (not
// registered, so a fuller descriptor registered later still wins).
interp::ITypePtr RuntimeHostType(const std::string& fullName, interp::HostType::Options options);
// A descriptor of one of the host's own types (adaptors among them), registered for the process
// on first use; describe, when given, adds its members before it is registered.
interp::ITypePtr AdaptorHostType(const std::string& fullName, interp::HostType::Options options,
                                 const std::function<void(interp::HostType&)>& describe = {});

// The registration of an adaptor kind: its adaptor type is registered under adaptorTypeName as a
// subtype of BaseHostType (describe, when given, adds its members), and the host object of an
// instance is what make answers (MakeHostObject). Each kind names its own BaseHostType.
class AdaptorRegistration : public interp::CrossBindingAdaptor {
public:
    using Maker = runtime::Object (*)(interp::AppDomain& domain,
                                      const interp::InstancePtr& instance);

    interp::ITypePtr AdaptorType() const override;
    runtime::Object CreateHostInstance(interp::AppDomain& domain,
                                       const interp::InstancePtr& instance) const override {
        return make_(domain, instance);
    }

protected:
    AdaptorRegistration(std::string adaptorTypeName, Maker make,
                        std::function<void(interp::HostType&)> describe = {});

private:
    std::string adaptorTypeName_;
    Maker make_;
    std::function<void(interp::HostType&)> describe_;
};

// A new Made on no scene object, bound to the instance; Made keeps the domain it is given (the
// domain itself or its handle, whichever Made takes).
template <class Made>
runtime::Object MakeHostObject(interp::AppDomain& domain, const interp::InstancePtr& instance) {
    if constexpr (std::is_constructible_v<Made, interp::AppDomain&, const interp::InstancePtr&>) {
        return std::make_shared<Made>(domain, instance);
    } else {
        return std::make_shared<Made>(domain.shared_from_this(), instance);
    }
}

// The type names reflection reports for an adaptor's binding fields.
inline constexpr const char* kHotInstanceTypeName = "interp.Instance";
inline constexpr const char* kAppDomainTypeName = "interp.AppDomain";

// Describes the binding fields "instance" (kHotInstanceTypeName) and "appdomain"
// (kAppDomainTypeName) of the adaptor component type T, written through T's HotInstance and
// AppDomain setters: what binders that know the adaptor only by its type set.
template <class T>
void AddBindingFields(interp::HostType& type) {
    type.AddField({.name = "instance",
                   .typeName = kHotInstanceTypeName,
                   .isPublic = false,
                   .get = [](const runtime::Object& owner) -> runtime::Object {
                       auto* a = dynamic_cast<const T*>(owner.get());
                       return a ? a->HotInstance() : nullptr;
                   },
                   .set =
                       [](const runtime::Object& owner, const runtime::Object& value) {
                           if (auto* a =
                                   dynamic_cast<T*>(const_cast<runtime::IObject*>(owner.get())))
                               a->HotInstance(interp::AsInstance(value));
                       }});
    type.AddField({.name = "appdomain",
                   .typeName = kAppDomainTypeName,
                   .isPublic = false,
                   .get = [](const runtime::Object& owner) -> runtime::Object {
                       auto* a = dynamic_cast<const T*>(owner.get());
                       return a ? a->AppDomain() : nullptr;
                   },
                   .set =
                       [](const runtime::Object& owner, const runtime::Object& value) {
                           if (auto* a =
                                   dynamic_cast<T*>(const_cast<runtime::IObject*>(owner.get())))
                               a->AppDomain(std::dynamic_pointer_cast<interp::AppDomain>(
                                   std::const_pointer_cast<runtime::IObject>(value)));
                       }});
}

// An adaptor component's wake-up as the engine's "Awake" of its class: what code that knows an
// adaptor only by its component calls to wake it.
class IWakeable {
public:
    virtual ~IWakeable() = default;
    virtual void Activate() = 0;
};

// The domain an adaptor object was made in; System.ObjectDisposedException once it is gone.
std::shared_ptr<interp::AppDomain> LiveDomain(const std::weak_ptr<interp::AppDomain>& domain);

// The interpreted method of the instance's class (its interpreted bases searched) with that name
// and parameter count, looked up on the first call only: got is set and the handle kept, null
// included.
const interp::IMethodPtr& LookupOnce(bool& got, interp::IMethodPtr& handle,
                                     const interp::InstancePtr& instance, std::string_view name,
                                     int parameterCount);

// The text of an interpreted enumerator or state machine: the instance's own text when its
// class overrides "ToString" (or the search finds none), else the class's full name.
std::string InterpretedObjectText(const interp::InstancePtr& instance);

}  // namespace Quarn::Core::detail
