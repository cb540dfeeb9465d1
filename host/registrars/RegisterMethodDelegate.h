// Action shapes (and one function shape) that interpreted methods may be handed to host code as:
// the runtime's, the engine's and the framework's callbacks. Main thread.
#pragma once

#include <string_view>

#include "host/core/IRegisterHelper.h"
#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

class RegisterMethodDelegate : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Core.RegisterMethodDelegate";
    RegisterMethodDelegate() = default;
    void Register(interp::AppDomain& appdomain) override;
};

}  // namespace Quarn::Core
