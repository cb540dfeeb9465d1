// The value-type binders of the engine's vectors and rotations and of QnInt. The domain keeps the
// first binder registered for a type, so a project binder registered earlier for one of these
// types is the one that stays. Main thread.
#pragma once

#include <string_view>

#include "host/core/IRegisterHelper.h"
#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

class RegisterValueTypeBinder : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Core.RegisterValueTypeBinder";
    RegisterValueTypeBinder() = default;
    void Register(interp::AppDomain& appdomain) override;
};

}  // namespace Quarn::Core
