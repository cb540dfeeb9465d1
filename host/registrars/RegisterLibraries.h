// Hands a domain to the interpreter hooks of the serialisation libraries, in a fixed order: the
// protocol-buffer serialiser, the JSON mapper, the binary serialiser. A library installs its hook
// here when it is linked into the player; a library without a hook is passed over. Main thread.
#pragma once

#include <functional>
#include <string_view>

#include "host/IRegisterHelper.h"
#include "platform/interp/interp.h"

namespace Quarn::Core {

class RegisterLibraries : public Quarn::Interface::IRegisterHelper {
public:
    static constexpr std::string_view kFullName = "Quarn.Core.RegisterLibraries";
    enum class Library { ProtoBuf, JsonMapper, BinarySerializer };
    using Hook = std::function<void(interp::AppDomain&)>;

    RegisterLibraries() = default;
    // Each installed hook in library order; a hook's error ends the sweep with that error.
    void Register(interp::AppDomain& appdomain) override;

    // Installs (or, given an empty hook, removes) a library's hook.
    static void SetHook(Library library, Hook hook);
};

}  // namespace Quarn::Core
