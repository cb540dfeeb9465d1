// Function shapes the interpreted game hands to host code: comparisons, selectors, task
// factories and the SDK callbacks with results. Main thread.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "host/core/IRegisterHelper.h"
#include "host/registrars/DelegateConversion.h"

namespace Quarn::Helper {

class FunctionDelegateRegister : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Helper.FunctionDelegateRegister";
    FunctionDelegateRegister() = default;
    void Register(interp::AppDomain& appdomain) override;
};

}  // namespace Quarn::Helper
