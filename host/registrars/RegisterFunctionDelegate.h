// Function shapes that interpreted methods may be handed to host code as: predicates, text and
// type look-ups, task factories and comparisons. Main thread.
#pragma once

#include <string_view>

#include "host/core/IRegisterHelper.h"
#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

class RegisterFunctionDelegate : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Core.RegisterFunctionDelegate";
    RegisterFunctionDelegate() = default;
    void Register(interp::AppDomain& appdomain) override;
};

}  // namespace Quarn::Core
