// Registers every cross-binding adaptor class of the loaded assemblies with a domain. The host
// cannot list the types of its libraries at run time, so each library declares its adaptor
// classes here, under its assembly's name, in its own order; the scan walks the assemblies in the
// order they were first declared and the adaptor classes of each in declaration order, skipping
// the interpreter's own assembly. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/IRegisterHelper.h"
#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

class RegisterAdaptors : public Quarn::Interface::IRegisterHelper {
public:
    // The assembly that defines the interpreter's domain class.
    static constexpr std::string_view kInterpreterAssembly = "Vessic.Runtime";
    static constexpr std::string_view kFullName = "Quarn.Core.RegisterAdaptors";

    // Makes the adaptor object; null means nothing to register.
    using Factory = std::function<std::shared_ptr<interp::CrossBindingAdaptor>()>;
    struct AdaptorType {
        std::string assembly;
        std::string fullName;
        Factory factory;
    };

    RegisterAdaptors() = default;

    // One instance per declared adaptor class, registered with the domain. The domain's refusal
    // (a base type that has an adaptor already) skips that class silently; an error while making
    // an instance ends the scan with that error.
    void Register(interp::AppDomain& appdomain) override;

    // Declares an adaptor class of an assembly; a class declared before keeps its first factory
    // (answers false), as does a declaration without factory.
    static bool DeclareAdaptorType(std::string assembly, std::string fullName, Factory factory);
    template <class T>
    static bool DeclareAdaptorType(std::string assembly, std::string fullName) {
        return DeclareAdaptorType(std::move(assembly), std::move(fullName),
                                  [] { return std::make_shared<T>(); });
    }
    // The declared adaptor classes in scan order (assemblies included that the scan skips).
    static std::vector<AdaptorType> DeclaredAdaptorTypes();
    static void ForgetAdaptorTypesForTests();
};

// Declares the framework's adaptor classes (behaviour, enumerator, exception, async state
// machine) under the framework's assembly.
void DeclareFrameworkAdaptorTypes();
inline constexpr std::string_view kFrameworkAssembly = "Quarn.Core";

}  // namespace Quarn::Core
