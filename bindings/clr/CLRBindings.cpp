/*
 * Collects the descriptions of all bound types once per process, builds a host type from each and
 * brings them into an interpreter domain. Register fills one shared surface and settles which
 * descriptor counts for each name; Initialize then goes through that surface for a given domain
 * and either registers the descriptor or merges the description into the one the domain already
 * has. Interpreted code can start the same step through the bindings class described here.
 */
#include "bindings/clr/CLRBindings.h"

#include <map>
#include <mutex>

namespace Vessic::Runtime::Generated {

namespace {

using Quarn::Bindings::Call;
using Quarn::Bindings::Ret;
using Quarn::Bindings::TypeSpec;

// The two lists run in parallel: types[i] belongs to specs[i], and Initialize relies on that. Both
// are filled only inside Register.
struct Surface {
    std::vector<TypeSpec> specs;
    std::vector<std::shared_ptr<interp::HostType>> types;  // the descriptor in effect per spec
};

Surface& TheSurface() {
    static auto* s = new Surface();  // never destroyed: handlers may run at process exit
    return *s;
}

std::vector<std::string> ParameterTypes(const interp::HostMethodSpec& m) {
    std::vector<std::string> out;
    for (const auto& p : m.parameters) out.push_back(p.typeName);
    return out;
}

// Gives a descriptor made elsewhere the members of the full description it lacks; with a
// domain, its members without an implementation get the described one as the domain's
// redirection (the first kept).
void Merge(interp::HostType& target, const TypeSpec& spec, interp::AppDomain* domain) {
    for (const auto& m : spec.methods) {
        // Overloads are told apart by name, parameter types and generic count, so the two
        // op_Implicit conversions of a protected value are matched separately.
        auto existing =
            target.GetDeclaredMethod(m.name, ParameterTypes(m), m.genericParameterCount);
        if (!existing) {
            // A null domain, as Register passes, limits the merge to adding what is absent;
            // members already there are left alone.
            target.AddMethod(m);
        } else if (domain && m.implementation &&
                   !static_cast<const interp::HostMethod&>(*existing).Implementation()) {
            domain->RegisterCLRMethodRedirection(existing, m.implementation);
        }
    }
    for (const auto& f : spec.fields) {
        if (!target.GetField(f.name)) target.AddField(f);
    }
}

}  // namespace

std::shared_ptr<interp::HostType> Build(const TypeSpec& spec,
                                        const std::map<std::string, interp::ITypePtr>& built) {
    // Works on a copy because the base type is filled in below, while the description is kept for
    // later merges.
    auto options = spec.options;
    if (!spec.baseName.empty()) {
        auto b = built.find(spec.baseName);
        // Types built earlier in the same run win over the registry, so a base is best described
        // before the types that derive from it.
        options.baseType = b != built.end() ? b->second : interp::HostTypes::Find(spec.baseName);
        // A base no one describes yet (the delegate base before the runtime library has it)
        // still gives the type its ancestry by name.
        if (!options.baseType) options.baseType = interp::HostType::Create(spec.baseName);
    }
    auto type = interp::HostType::Create(spec.name, options);
    for (const auto& itf : spec.interfaces) {
        auto i = built.find(itf);
        if (i != built.end()) {
            type->AddInterface(i->second);
        } else if (auto known = interp::HostTypes::Find(itf)) {
            type->AddInterface(known);
        } else {
            // An unknown interface gets a bare descriptor that carries only its name; it is not
            // registered.
            type->AddInterface(interp::HostType::Create(itf, {.isInterface = true}));
        }
    }
    for (const auto& f : spec.fields) type->AddField(f);
    for (const auto& m : spec.methods) type->AddMethod(m);
    if (spec.zero) type->SetZero(spec.zero);
    return type;
}

namespace {

TypeSpec BindingsClass() {
    TypeSpec s{.name = interp::kGeneratedBindingsClass};
    s.Static("Initialize", {"interp.AppDomain"}, "System.Void", [](Call& c) {
        // Null and an object of another class both give a null pointer here, so both end in
        // System.NullReferenceException.
        auto* domain = dynamic_cast<const interp::AppDomain*>(c.Arg(0).get());
        if (!domain) Call::ThrowDead();
        CLRBindings::Initialize(const_cast<interp::AppDomain&>(*domain));
        return Ret();
    });
    return s;
}

}  // namespace

void CLRBindings::Register() {
    static std::once_flag once;
    // Threads arriving meanwhile wait until the surface is complete. Nothing inside may call
    // Register, Types or Initialize, since that would wait on itself; the bindings class calls
    // Initialize only when it is invoked.
    std::call_once(once, [] {
        auto& s = TheSurface();
        Quarn::Bindings::DescribeEngine(s.specs);
        Quarn::Bindings::DescribeMath(s.specs);
        Quarn::Bindings::DescribeFramework(s.specs);
        Quarn::Bindings::DescribeAntiCheat(s.specs);
        Quarn::Bindings::DescribeNet(s.specs);
        Quarn::Bindings::DescribeHost(s.specs);
        s.specs.push_back(BindingsClass());
        std::map<std::string, interp::ITypePtr> built;
        for (const auto& spec : s.specs) {
            auto type = Build(spec, built);
            // Registration refuses a name that is already taken, and the type just built is then
            // dropped in favour of the registered one.
            if (!interp::HostTypes::Register(type)) {
                // Described before the bindings were: that descriptor stays and gains the members.
                type = interp::HostTypes::Find(spec.name);
                Merge(*type, spec, nullptr);
            }
            // Records the descriptor in effect, not necessarily the one just built, so later types
            // derive from the one others can find.
            built[spec.name] = type;
            s.types.push_back(type);
        }
    });
}

void CLRBindings::Initialize(interp::AppDomain& domain) {
    Register();
    const auto& s = TheSurface();
    for (size_t i = 0; i < s.specs.size(); ++i) {
        auto own = domain.GetOrPlaceholderHostType(s.specs[i].name);
        // Three cases: a placeholder is replaced by the shared type, a different descriptor is
        // merged into, and the shared type itself needs nothing, which makes a repeated call skip
        // it.
        if (own->IsPlaceholder()) {
            domain.RegisterHostType(s.types[i]);
        } else if (own != s.types[i]) {
            Merge(*own, s.specs[i], &domain);
        }
    }
}

const std::vector<std::shared_ptr<interp::HostType>>& CLRBindings::Types() {
    Register();
    return TheSurface().types;
}

}  // namespace Vessic::Runtime::Generated

namespace Quarn::Bindings {

// With no earlier types to consult, bases and interfaces come from the registry or are made by
// name. The result is not registered.
std::shared_ptr<interp::HostType> BuildType(const TypeSpec& spec) {
    return Vessic::Runtime::Generated::Build(spec, {});
}

// The alias has no members of its own and gets them through its base, the type under the
// interpreter's name.
TypeSpec EngineAlias(const std::string& engineTypeName, const std::string& interpreterName) {
    return TypeSpec{.name = engine::ManagedTypeName(engineTypeName), .baseName = interpreterName};
}

}  // namespace Quarn::Bindings
