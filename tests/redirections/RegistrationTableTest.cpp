#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/core/IRegisterHelper.h"
#include "platform/engine/managed_object.h"
#include "redirections/ComponentRedirections.h"
#include "redirections/InvokeRedirections.h"
#include "redirections/MessageRedirections.h"
#include "redirections/RegisterMethodRedirection.h"

namespace {

using Quarn::Core::RegisterMethodRedirection;
namespace Component = Quarn::Core::ComponentRedirections;
namespace Message = Quarn::Core::MessageRedirections;
namespace Invoke = Quarn::Core::InvokeRedirections;
using HandlerFn = interp::Slot* (*)(interp::Interpreter&, interp::Slot*, interp::ManagedObjects&,
                                    const interp::IMethod&, bool);

std::string Engine(const char* name) {
    return engine::ManagedTypeName(name);
}

// The handler the domain runs for the method, as a function pointer (null when none or another
// kind of handler).
HandlerFn HandlerOf(interp::AppDomain& domain, const interp::IMethodPtr& method) {
    if (!method) return nullptr;
    const interp::RedirectionHandler* h = domain.FindRedirection(*method);
    if (!h) return nullptr;
    const HandlerFn* fn = h->target<HandlerFn>();
    return fn ? *fn : nullptr;
}

interp::Slot* Binding(interp::Interpreter&, interp::Slot* esp, interp::ManagedObjects&,
                      const interp::IMethod&, bool) {
    return esp;
}

interp::IMethodPtr Declared(interp::AppDomain& domain, const std::string& type, const char* name,
                            const std::vector<std::string>& parameters) {
    auto t = domain.GetType(type);
    return t ? t->GetDeclaredMethod(name, parameters, 0) : nullptr;
}

interp::IMethodPtr FirstGeneric(interp::AppDomain& domain, const std::string& type,
                                const char* name, int parameters = 0) {
    auto t = domain.GetType(type);
    if (!t) return nullptr;
    for (const auto& m : t->Methods()) {
        if (m->Name() == name && m->GenericParameterCount() == 1 &&
            m->ParameterCount() == parameters) {
            return m;
        }
    }
    return nullptr;
}

class RegistrationTableTest : public ::testing::Test {
protected:
    std::shared_ptr<interp::AppDomain> domain = interp::AppDomain::Create();
    RegisterMethodRedirection registrar;
};

TEST_F(RegistrationTableTest, EveryRowOfTheDescribedTypesGetsItsHandler) {
    registrar.Register(*domain);
    const std::string text = "System.String", object = "System.Object", single = "System.Single";
    const std::string options = Engine("SendOptions");
    struct Row {
        std::string type;
        const char* name;
        std::vector<std::string> parameters;
        HandlerFn handler;
    };
    std::vector<Row> rows{
        {Engine("SceneObject"), "AddComponent", {"System.Type"}, &Component::AddComponent2},
        {Engine("Object"), "FindObjectsOfType", {"System.Type"}, &Component::FindObjectsOfType_11},
        {Engine("Object"), "FindObjectOfType", {"System.Type"}, &Component::FindObjectOfType_11},
        {Engine("Debug"), "Log", {object}, &RegisterMethodRedirection::Log},
        {Engine("Debug"), "LogWarning", {object}, &RegisterMethodRedirection::LogWarning},
        {Engine("Debug"), "LogError", {object}, &RegisterMethodRedirection::LogError},
        {"Quarn.Core.Log", "Print", {object}, &RegisterMethodRedirection::Print},
        {"Quarn.Core.Log", "PrintWarning", {object}, &RegisterMethodRedirection::PrintWarning},
        {"Quarn.Core.Log", "PrintError", {object}, &RegisterMethodRedirection::PrintError},
        {Engine("ScriptBehaviour"), "StartCoroutine", {text}, &Invoke::StartCoroutine_6},
        {Engine("ScriptBehaviour"), "StartCoroutine", {text, object}, &Invoke::StartCoroutine_7},
        {Engine("ScriptBehaviour"), "StopCoroutine", {text}, &Invoke::StopCoroutine_8},
        {Engine("ScriptBehaviour"), "Invoke", {text, single}, &Invoke::Invoke_1},
        {Engine("ScriptBehaviour"),
         "InvokeRepeating",
         {text, single, single},
         &Invoke::InvokeRepeating_2},
        {Engine("ScriptBehaviour"), "CancelInvoke", {}, &Invoke::CancelInvoke_3},
        {Engine("ScriptBehaviour"), "CancelInvoke", {text}, &Invoke::CancelInvoke_4},
        {Engine("ScriptBehaviour"), "IsInvoking", {}, &Invoke::IsInvoking_5},
        {Engine("ScriptBehaviour"), "IsInvoking", {text}, &Invoke::IsInvoking_6},
    };
    for (const char* type : {"SceneObject", "Component"}) {
        rows.push_back({Engine(type), "GetComponent", {text}, &Component::GetComponent_1});
        rows.push_back({Engine(type), "SendMessage", {text}, &Message::SendMessage_1});
        rows.push_back({Engine(type), "SendMessage", {text, object}, &Message::SendMessage_2});
        rows.push_back({Engine(type), "SendMessage", {text, options}, &Message::SendMessage_3});
        rows.push_back(
            {Engine(type), "SendMessage", {text, object, options}, &Message::SendMessage_4});
        rows.push_back(
            {Engine(type), "SendMessageUpwards", {text}, &Message::SendMessageUpwards_1});
        rows.push_back({Engine(type),
                        "SendMessageUpwards",
                        {text, object, options},
                        &Message::SendMessageUpwards_4});
        rows.push_back({Engine(type), "BroadcastMessage", {text}, &Message::BroadcastMessage_1});
        rows.push_back({Engine(type),
                        "BroadcastMessage",
                        {text, object, options},
                        &Message::BroadcastMessage_4});
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type + "." + row.name + "/" + std::to_string(row.parameters.size()));
        auto m = Declared(*domain, row.type, row.name, row.parameters);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(HandlerOf(*domain, m), row.handler);
    }
    struct GenericRow {
        std::string type;
        const char* name;
        int parameters;
        HandlerFn handler;
    };
    const std::vector<GenericRow> generics{
        {Engine("SceneObject"), "AddComponent", 0, &Component::AddComponent},
        {Engine("SceneObject"), "GetComponent", 0, &Component::GetComponent},
        {Engine("Component"), "GetComponent", 0, &Component::GetComponent},
        {Engine("SceneObject"), "GetComponents", 0, &Component::GetComponents_7},
        {Engine("Component"), "GetComponents", 0, &Component::GetComponents_7},
        {Engine("Object"), "FindObjectsOfType", 0, &Component::FindObjectsOfType_10},
        {Engine("Object"), "FindObjectsOfType", 1, &Component::FindObjectsOfType_10},
        {Engine("Object"), "FindObjectOfType", 0, &Component::FindObjectOfType_10},
        {Engine("Object"), "FindObjectOfType", 1, &Component::FindObjectOfType_10},
    };
    for (const auto& row : generics) {
        SCOPED_TRACE(row.type + "." + row.name + "<T>/" + std::to_string(row.parameters));
        auto m = FirstGeneric(*domain, row.type, row.name, row.parameters);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(HandlerOf(*domain, m), row.handler);
    }
}

TEST_F(RegistrationTableTest, TheTableTakesPrecedenceOverBindingsRegisteredLater) {
    registrar.Register(*domain);
    auto print = Declared(*domain, "Quarn.Core.Log", "Print", {"System.Object"});
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(domain->RegisterCLRMethodRedirection(print, &Binding));
    EXPECT_EQ(HandlerOf(*domain, print), &RegisterMethodRedirection::Print);
}

TEST_F(RegistrationTableTest, GenericAddComponentReachesItsHandlerForHostAndInterpretedTypes) {
    registrar.Register(*domain);
    auto add = FirstGeneric(*domain, Engine("SceneObject"), "AddComponent");
    ASSERT_NE(add, nullptr);
    domain->DefineTypes("Hot",
                        {interp::TypeBuilder("Hot", "Mover").Base(Engine("ScriptBehaviour"))});
    for (const auto& argument :
         {domain->GetType(Engine("ScriptBehaviour")), domain->GetType("Hot.Mover")}) {
        ASSERT_NE(argument, nullptr);
        auto constructed = add->MakeGenericMethod({argument});
        EXPECT_EQ(HandlerOf(*domain, constructed), &Component::AddComponent)
            << argument->FullName();
    }
}

TEST_F(RegistrationTableTest, AMethodTheHostTypeLacksLeavesTheRestOfTheTableIntact) {
    // A scene object described without the send-message forms, and a behaviour method that
    // already has a binding.
    auto sceneObject = interp::HostType::Create(Engine("SceneObject"));
    auto add = sceneObject->AddMethod({.name = "AddComponent", .genericParameterCount = 1});
    domain->RegisterHostType(sceneObject);
    auto behaviour = interp::HostType::Create(Engine("ScriptBehaviour"));
    auto invoke = behaviour->AddMethod(
        {.name = "Invoke", .parameters = {{"n", "System.String"}, {"t", "System.Single"}}});
    domain->RegisterHostType(behaviour);
    domain->RegisterCLRMethodRedirection(invoke, &Binding);

    registrar.Register(*domain);
    EXPECT_EQ(HandlerOf(*domain, add), &Component::AddComponent);
    EXPECT_EQ(Declared(*domain, Engine("SceneObject"), "SendMessage", {"System.String"}), nullptr);
    EXPECT_EQ(HandlerOf(*domain, invoke), &Binding);
    EXPECT_EQ(HandlerOf(*domain,
                        Declared(*domain, Engine("Component"), "SendMessage", {"System.String"})),
              &Message::SendMessage_1);
    EXPECT_EQ(HandlerOf(*domain, Declared(*domain, Engine("Debug"), "Log", {"System.Object"})),
              &RegisterMethodRedirection::Log);
}

TEST_F(RegistrationTableTest, SerialiserAndNullablesAreRedirectedWhenTheDomainDescribesThem) {
    auto serializer =
        interp::HostType::Create(std::string(RegisterMethodRedirection::kSerializerTypeName));
    auto plain = serializer->AddMethod(
        {.name = "Deserialize",
         .parameters = {{"type", "System.Type"}, {"source", "System.IO.Stream"}},
         .returnType = "System.Object",
         .isStatic = true});
    // A generic form that does not fit comes first; the fitting one is taken.
    serializer->AddMethod({.name = "Deserialize",
                           .parameters = {{"source", "System.Byte[]"}},
                           .returnType = "T",
                           .isStatic = true,
                           .genericParameterCount = 1});
    auto generic = serializer->AddMethod({.name = "Deserialize",
                                          .parameters = {{"source", "System.IO.Stream"}},
                                          .returnType = "T",
                                          .isStatic = true,
                                          .genericParameterCount = 1});
    domain->RegisterHostType(serializer);
    std::map<std::string, std::shared_ptr<interp::HostType>> nullables;
    for (auto name : {RegisterMethodRedirection::kNullableBoolTypeName,
                      RegisterMethodRedirection::kNullableUInt32TypeName,
                      RegisterMethodRedirection::kNullableUInt64TypeName}) {
        auto type = interp::HostType::Create(std::string(name), {.isValueType = true});
        type->AddMethod({.name = "GetValueOrDefault", .returnType = "System.Boolean"});
        domain->RegisterHostType(type);
        nullables[std::string(name)] = type;
    }

    registrar.Register(*domain);
    EXPECT_EQ(HandlerOf(*domain, plain), &RegisterMethodRedirection::Deserialize_1);
    auto overInstances = generic->MakeGenericMethod({interp::InstanceType()});
    EXPECT_EQ(HandlerOf(*domain, overInstances), &RegisterMethodRedirection::Deserialize_2);
    EXPECT_EQ(HandlerOf(*domain, generic), nullptr);  // only the constructed form

    const std::map<std::string, HandlerFn> expected{
        {std::string(RegisterMethodRedirection::kNullableBoolTypeName),
         &RegisterMethodRedirection::GetValueOrDefault_0},
        {std::string(RegisterMethodRedirection::kNullableUInt32TypeName),
         &RegisterMethodRedirection::GetValueOrDefault_1},
        {std::string(RegisterMethodRedirection::kNullableUInt64TypeName),
         &RegisterMethodRedirection::GetValueOrDefault_2},
    };
    for (const auto& [name, type] : nullables) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HandlerOf(*domain, type->GetDeclaredMethod("GetValueOrDefault", {})),
                  expected.at(name));
        EXPECT_EQ(domain->CreateDefaultInstance(*type), nullptr);
        EXPECT_FALSE(domain->RegisterCLRCreateDefaultInstance(
            type, [] { return runtime::Box(int32_t{1}); }));
    }
}

TEST(RegistrationTableCatalogue, TheRegistrarIsDeclaredByItsFullName) {
    Quarn::Interface::RegisterHelperCatalogue::ForgetForTests();
    EXPECT_TRUE(RegisterMethodRedirection::Declare());
    EXPECT_FALSE(RegisterMethodRedirection::Declare());
    auto entries = Quarn::Interface::RegisterHelperCatalogue::InSweepOrder();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fullName, "Quarn.Core.RegisterMethodRedirection");
    EXPECT_NE(dynamic_cast<RegisterMethodRedirection*>(entries[0].factory().get()), nullptr);
    Quarn::Interface::RegisterHelperCatalogue::ForgetForTests();
}

}  // namespace
