// Delegate converters for the callback types of the SDKs the interpreted game uses. They run
// before the framework's, so where both register a delegate type the framework's converter is
// the one kept. The converter objects are made on first use and shared by every domain. Main
// thread.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "host/core/IRegisterHelper.h"
#include "host/registrars/DelegateConversion.h"

namespace Quarn::Helper {

class DelegateConvertorRegister : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Helper.DelegateConvertorRegister";
    DelegateConvertorRegister() = default;
    void Register(interp::AppDomain& appdomain) override;
    // The process's converters in registration order (made on first use).
    static const std::vector<std::shared_ptr<const Quarn::Core::DelegateConversion>>& Conversions();
};

}  // namespace Quarn::Helper
