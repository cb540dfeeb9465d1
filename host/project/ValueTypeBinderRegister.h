// The place for the game project's own value-type binders. It runs before the framework's
// binder registrar, so a binder added here for one of the framework's types would be kept.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "host/core/IRegisterHelper.h"
#include "host/registrars/DelegateConversion.h"

namespace Quarn::Helper {

class ValueTypeBinderRegister : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Helper.ValueTypeBinderRegister";
    ValueTypeBinderRegister() = default;
    void Register(interp::AppDomain& appdomain) override { (void)appdomain; }
};

}  // namespace Quarn::Helper
