// Every public and protected member of the reference assembly has a host member of the same
// signature in a domain set up as the start-up sets one up, and that member runs something: its
// own implementation or a registrar's redirection.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "BindingsFixture.h"

namespace bindings_test {
namespace {

using interp::metadata::ElementType;
using interp::metadata::SigType;

std::string HostName(const SigType& t, const std::vector<std::string>& typeArgs) {
    switch (t.element) {
        case ElementType::Var:
            return typeArgs.at(t.genericParameterNumber);
        case ElementType::MVar:
            return "T";
        case ElementType::SzArray:
            return HostName(t.genericArguments.at(0), typeArgs) + "[]";
        case ElementType::GenericInst: {
            std::string name = t.definitionName + "<";
            for (size_t i = 0; i < t.genericArguments.size(); ++i) {
                if (i) name += ",";
                name += HostName(t.genericArguments[i], typeArgs);
            }
            return name + ">";
        }
        default:
            return t.fullName;
    }
}

bool Visible(uint16_t access) {
    return access == 4 || access == 5 || access == 6;  // family, family-or-assembly, public
}

// A generic read whose handler sits on its construction over interpreted instances only.
bool ServedOverInstances(interp::AppDomain& domain, const interp::IMethodPtr& m) {
    if (m->GenericParameterCount() != 1) return false;
    auto made = m->MakeGenericMethod({interp::InstanceType()});
    return made && domain.FindRedirection(*made);
}

// What the reference assembly declares that the domain does not run.
std::set<std::string> Unbound(interp::AppDomain& domain,
                              const interp::metadata::ModuleInfo& module) {
    std::set<std::string> out;
    for (const auto& type : module.types) {
        if (type.fullName == "<Module>" || (type.flags & 0x7) == 0 || (type.flags & 0x7) == 3) {
            continue;  // not public
        }
        const std::string base = type.extends ? type.extends->fullName : "";
        // The holder of observable values is described for each kind it takes.
        std::vector<std::vector<std::string>> instantiations{{}};
        if (!type.genericParameters.empty()) {
            instantiations = {{"System.Int32"}, {"System.String"}, {interp::kInstanceTypeName}};
        }
        for (const auto& args : instantiations) {
            std::string name = type.fullName;
            if (!args.empty()) name += "<" + args[0] + ">";
            auto host = domain.GetType(name);
            auto* described = dynamic_cast<interp::HostType*>(host.get());
            if (!described || described->IsPlaceholder()) {
                out.insert("type " + name);
                continue;
            }
            if (base == "System.Enum" || base == "System.MulticastDelegate") continue;
            for (const auto& f : type.fields) {
                if (Visible(f.flags & 0x7) && !host->GetField(f.name)) {
                    out.insert("field " + name + "." + f.name);
                }
            }
            for (const auto& m : type.methods) {
                if (!Visible(m.flags & 0x7) || m.name == ".cctor") continue;
                std::vector<std::string> params;
                for (const auto& p : m.signature.parameters)
                    params.push_back(HostName(p.type, args));
                std::string text = name + "." + m.name + "(";
                for (size_t i = 0; i < params.size(); ++i) text += (i ? ", " : "") + params[i];
                text += ")";
                auto hm = host->GetDeclaredMethod(
                    m.name, params, static_cast<int>(m.signature.genericParameterCount));
                if (!hm || hm->IsStatic() == m.signature.hasThis) {
                    out.insert("missing " + text);
                } else if (!static_cast<const interp::HostMethod&>(*hm).Implementation() &&
                           !domain.FindRedirection(*hm) && !ServedOverInstances(domain, hm)) {
                    out.insert("unbound " + text);
                }
            }
        }
    }
    return out;
}

TEST(Surface, EveryMemberOfTheReferenceAssemblyRunsOnTheHost) {
    auto module = interp::metadata::ReadModule(ReadFile(QUARN_ENGINE_API));
    auto domain = SetUpDomain();
    EXPECT_EQ(Unbound(*domain, module), std::set<std::string>{});
}

// What the list kept beside the reference assembly names for interpreted code that the assembly
// lacks: a type, or a member (method, property, field or event) with fewer overloads than listed.
std::set<std::string> Unlisted(const interp::metadata::ModuleInfo& module, std::istream& list) {
    std::set<std::string> out;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string typeName, member;
        size_t least = 1;
        words >> typeName >> member;
        if (!(words >> least)) least = 1;
        const interp::metadata::TypeInfo* type = nullptr;
        for (const auto& t : module.types) {
            if (t.fullName == typeName) type = &t;
        }
        if (!type) {
            out.insert("type " + typeName);
            continue;
        }
        if (member.empty()) continue;
        size_t found = 0;
        for (const auto& m : type->methods) found += m.name == member;
        for (const auto& f : type->fields) found += f.name == member;
        for (const auto& p : type->properties) found += p.name == member;
        for (const auto& e : type->events) found += e.name == member;
        if (found < least) out.insert(line);
    }
    return out;
}

TEST(Surface, TheAssemblyHasEverythingListedForInterpretedCode) {
    auto module = interp::metadata::ReadModule(ReadFile(QUARN_ENGINE_API));
    std::ifstream list(QUARN_INTERPRETED_SURFACE);
    ASSERT_TRUE(list) << QUARN_INTERPRETED_SURFACE;
    EXPECT_EQ(Unlisted(module, list), std::set<std::string>{});
    // The check itself: a missing member, too few overloads and a missing type are reported.
    std::istringstream wrong(
        "Quarn.Core.Tools NoSuchHelper\nQuarn.Core.Log Print 2\nQuarn.Core.Nothing\n");
    EXPECT_EQ(Unlisted(module, wrong),
              (std::set<std::string>{"Quarn.Core.Tools NoSuchHelper", "Quarn.Core.Log Print 2",
                                     "type Quarn.Core.Nothing"}));
}

TEST(Surface, RegistrarsServeTheirMembersOnTheBoundDescriptors) {
    auto domain = SetUpDomain();
    // Redirections and binders attach to the bound descriptors, not to stand-ins of their own.
    for (const auto& type : Vessic::Runtime::Generated::CLRBindings::Types()) {
        if (type->IsPlaceholder()) continue;
        EXPECT_EQ(domain->GetType(type->FullName()), type) << type->FullName();
    }
    auto behaviour = domain->GetType(engine::ManagedTypeName("ScriptBehaviour"));
    auto component = domain->GetType(engine::ManagedTypeName("Component"));
    ASSERT_TRUE(behaviour && component);
    EXPECT_TRUE(behaviour->CanAssignTo(*component));
    auto invoke = behaviour->GetDeclaredMethod("Invoke", {"System.String", "System.Single"});
    ASSERT_TRUE(invoke);
    EXPECT_TRUE(domain->FindRedirection(*invoke));
    auto vector = domain->GetType("Vector3");
    auto add = vector->GetDeclaredMethod("op_Addition", {"Vector3", "Vector3"});
    ASSERT_TRUE(add);
    EXPECT_TRUE(domain->FindRedirection(*add));
    EXPECT_TRUE(domain->FindValueTypeBinder(*vector));
    // A redirection that the registrars installed stays: the bindings add none of their own.
    auto log = domain->GetType("Quarn.Core.Log")->GetDeclaredMethod("Print", {"System.Object"});
    const auto* before = domain->FindRedirection(*log);
    ASSERT_TRUE(before);
    Vessic::Runtime::Generated::CLRBindings::Initialize(*domain);
    EXPECT_EQ(domain->FindRedirection(*log), before);
}

TEST(Surface, ADescriptorTheDomainAlreadyHasGainsTheBoundMembers) {
    Vessic::Runtime::Generated::CLRBindings::Register();
    auto domain = interp::AppDomain::Create();
    auto own = interp::HostType::Create(engine::ManagedTypeName("Time"));
    auto served =
        own->AddMethod({.name = "get_frameCount", .returnType = "System.Int32", .isStatic = true});
    auto redirected =
        own->AddMethod({.name = "get_time", .returnType = "System.Single", .isStatic = true});
    interp::RedirectionHandler first = [](interp::Interpreter&, interp::Slot* esp,
                                          interp::ManagedObjects&, const interp::IMethod&,
                                          bool) { return esp; };
    ASSERT_TRUE(domain->RegisterHostType(own));
    ASSERT_TRUE(domain->RegisterCLRMethodRedirection(redirected, first));
    ASSERT_TRUE(domain->InitializeGeneratedBindings());
    // The domain keeps its descriptor: members it lacked are added with their implementations,
    // its bare member runs the bound one, and its redirection stays.
    EXPECT_EQ(domain->GetType(engine::ManagedTypeName("Time")), own);
    auto added = own->GetDeclaredMethod("get_deltaTime", {});
    ASSERT_TRUE(added);
    EXPECT_TRUE(static_cast<const interp::HostMethod&>(*added).Implementation());
    EXPECT_TRUE(domain->FindRedirection(*served));
    const auto* kept = domain->FindRedirection(*redirected);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->target_type() == first.target_type());
}

}  // namespace
}  // namespace bindings_test
