#include "host/samples/ExampleAPIAdapter.h"

#include "host/adaptors/AdaptorSupport.h"

namespace ProjectAdapter {

ExampleAPIAdapter::ExampleAPIAdapter()
    : AdaptorRegistration(std::string(Adapter::kTypeName),
                          &Quarn::Core::detail::MakeHostObject<Adapter>,
                          &Quarn::Core::detail::AddBindingFields<Adapter>) {}

interp::ITypePtr ExampleAPIAdapter::BaseHostType() const {
    return ExampleAPIHostType();
}

std::string ExampleAPIAdapter::Adapter::ToString() const {
    auto hot = HotInstance();
    if (!hot) return ExampleAPI::ToString();
    auto type = hot->Type();
    auto method = type ? type->GetMethod("ToString", 0) : nullptr;
    // The interpreted text, unless the class keeps the host's text or this call is already
    // inside the interpreted "ToString" (which would recurse).
    if ((!method || method->IsInterpreted()) && !isInvokingToString) {
        isInvokingToString = true;
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear{isInvokingToString};
        return hot->ToString();
    }
    return type ? type->FullName() : ExampleAPI::ToString();
}

void ExampleAPIAdapter::Adapter::ExampleMethod() {
    auto hot = HotInstance();
    auto domain = AppDomain();
    if (hot && domain && mExampleMethod_0.Invoke(*domain, hot, {})) return;
    ExampleAPI::ExampleMethod();
}

}  // namespace ProjectAdapter
