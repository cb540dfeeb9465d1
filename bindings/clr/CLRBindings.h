// The generated-bindings class of the host: the interpreter's descriptors of the engine and
// framework surface that hot-update code compiles against (the reference assembly
// QuarnEngine.dll), each member bound to its C++ implementation.
//
// Register() describes the surface for the process (once; later calls do nothing). Call it before
// the first interpreter domain is set up: the registrars then find these descriptors (the adaptor
// of the behaviour base, the value-type binders) instead of making bare ones of their own. It also
// registers the host type "Vessic.Runtime.Generated.CLRBindings", whose static Initialize(domain)
// the interpreter set-up runs after every registrar (AppDomain::InitializeGeneratedBindings).
//
// Initialize(domain) makes the surface known to the domain. A name the domain already describes
// with another descriptor keeps it: that descriptor gains the members it lacks, and its members
// without an implementation get the bound one as a redirection, which the domain refuses where a
// registrar installed one first. A member's own implementation only runs when no redirection is
// registered for it, so the registrars' redirections and the binders' arithmetic always win.
// Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bindings/clr/BindingCall.h"
#include "platform/interp/domain/interp.h"

namespace Vessic::Runtime::Generated {

class CLRBindings {
public:
    static void Register();
    static void Initialize(interp::AppDomain& domain);

    // The descriptors of the surface, in registration order (bases before derived types).
    static const std::vector<std::shared_ptr<interp::HostType>>& Types();
};

}  // namespace Vessic::Runtime::Generated

namespace Quarn::Bindings {

// The descriptions of each part of the surface, bases first.
void DescribeEngine(std::vector<TypeSpec>& out);
void DescribeMath(std::vector<TypeSpec>& out);
void DescribeFramework(std::vector<TypeSpec>& out);
void DescribeAntiCheat(std::vector<TypeSpec>& out);
void DescribeNet(std::vector<TypeSpec>& out);
void DescribeHost(std::vector<TypeSpec>& out);

// A descriptor built from a description (its base looked up among the process's host types).
std::shared_ptr<interp::HostType> BuildType(const TypeSpec& spec);

// The interpreter's name of a component type whose engine type name is not its interpreter name
// ("engine." + the engine's own type name); described as a subclass of the interpreter name so
// that casts and type tests of such components hold.
TypeSpec EngineAlias(const std::string& engineTypeName, const std::string& interpreterName);

}  // namespace Quarn::Bindings
