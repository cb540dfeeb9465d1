// Action shapes of the SDK callbacks the interpreted game subscribes to. Main thread.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "host/core/IRegisterHelper.h"
#include "host/registrars/DelegateConversion.h"

namespace Quarn::Helper {

class MethodDelegateRegister : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Helper.MethodDelegateRegister";
    MethodDelegateRegister() = default;
    void Register(interp::AppDomain& appdomain) override;
};

}  // namespace Quarn::Helper
