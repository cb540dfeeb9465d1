// Hands a domain to the interpreter hooks of the serialisation libraries, in a fixed order: the
// protocol-buffer serialiser (records the domain's types by name), the JSON mapper (redirects its
// generic read so that interpreted types can be its target), the binary serialiser (records the
// types and redirects its entry points). Main thread.
#pragma once

#include <string_view>

#include "host/core/IRegisterHelper.h"
#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

class RegisterLibraries : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Core.RegisterLibraries";

    RegisterLibraries() = default;
    // The three hooks in library order; a hook's error ends the sweep with that error.
    void Register(interp::AppDomain& appdomain) override;
};

}  // namespace Quarn::Core
