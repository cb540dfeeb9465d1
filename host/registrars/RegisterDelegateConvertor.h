// Delegate converters for the runtime's, the engine's and the framework's callback types. The
// converter objects are made on the first Register and shared by every later domain; a converter
// registered later for the same delegate type replaces an earlier one, so where the project's
// registrar registers the same type, this one (running after it) is kept. Main thread.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "host/core/IRegisterHelper.h"
#include "host/registrars/DelegateConversion.h"

namespace Quarn::Core {

class RegisterDelegateConvertor : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Core.RegisterDelegateConvertor";
    RegisterDelegateConvertor() = default;
    void Register(interp::AppDomain& appdomain) override;
    // The process's converters in registration order (made on first use).
    static const std::vector<std::shared_ptr<const DelegateConversion>>& Conversions();
};

}  // namespace Quarn::Core
