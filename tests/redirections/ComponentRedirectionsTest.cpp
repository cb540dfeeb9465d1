#include "redirections/ComponentRedirections.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/adaptors/BehaviourAdapter.h"
#include "host/core/InitQuarn.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"
#include "platform/serial/serializer.h"
#include "tests/support/playing_domain.h"
#include "tests/support/slot_calls.h"
#include "tests/support/thrown.h"

namespace {

namespace Components = Quarn::Core::ComponentRedirections;

using testsupport::ThrownType;

// An adaptor for a host base other than the behaviour's, whose adaptor component was never
// generated.
class MissingAdaptor final : public interp::CrossBindingAdaptor {
public:
    interp::ITypePtr BaseHostType() const override { return base; }
    interp::ITypePtr AdaptorType() const override { return type; }
    runtime::Object CreateHostInstance(interp::AppDomain&,
                                       const interp::InstancePtr&) const override {
        return nullptr;
    }
    interp::ITypePtr base = interp::HostType::Create(engine::ManagedTypeName("Special"));
    interp::ITypePtr type = interp::HostType::Create("SpecialAdaptor");
};

// Host scene-object, component and object types with the redirected methods, and interpreted
// behaviours: Game.Enemy records its constructor and "Awake", Game.Boss derives from it.
class ComponentRedirectionTest : public testsupport::PlayingDomainTest<BehaviourAdapter::Adaptor> {
protected:
    void SetUp() override {
        PlayingDomainTest::SetUp();
        auto sceneObject = interp::HostType::Create(engine::ManagedTypeName("SceneObject"));
        auto component = interp::HostType::Create(engine::ManagedTypeName("Component"));
        auto object = interp::HostType::Create(engine::ManagedTypeName("Object"));
        methods["AddComponent"] =
            sceneObject->AddMethod({.name = "AddComponent", .genericParameterCount = 1});
        methods["AddComponentByType"] = sceneObject->AddMethod(
            {.name = "AddComponent", .parameters = {{"componentType", "System.Type"}}});
        for (auto& [prefix, type] :
             {std::pair{"SceneObject.", sceneObject}, {"Component.", component}}) {
            methods[std::string(prefix) + "GetComponent"] =
                type->AddMethod({.name = "GetComponent", .genericParameterCount = 1});
            methods[std::string(prefix) + "GetComponentByName"] = type->AddMethod(
                {.name = "GetComponent", .parameters = {{"type", "System.String"}}});
            methods[std::string(prefix) + "GetComponents"] =
                type->AddMethod({.name = "GetComponents", .genericParameterCount = 1});
        }
        for (const char* name : {"FindObjectsOfType", "FindObjectOfType"}) {
            methods[name] =
                object->AddMethod({.name = name, .isStatic = true, .genericParameterCount = 1});
            methods[std::string(name) + "Flag"] =
                object->AddMethod({.name = name,
                                   .parameters = {{"includeInactive", "System.Boolean"}},
                                   .isStatic = true,
                                   .genericParameterCount = 1});
            methods[std::string(name) + "ByType"] = object->AddMethod(
                {.name = name, .parameters = {{"type", "System.Type"}}, .isStatic = true});
        }
        for (auto& t : {sceneObject, component, object}) domain->RegisterHostType(t);
        domain->RegisterCrossBindingAdaptor(std::make_shared<BehaviourAdapter>());
        domain->RegisterCrossBindingAdaptor(std::make_shared<MissingAdaptor>());
        const std::string behaviour = engine::ManagedTypeName("ScriptBehaviour");
        auto record = [this](std::string what) {
            return interp::MakeBody([this, what](interp::Invocation&) -> runtime::Object {
                calls.push_back(what);
                return nullptr;
            });
        };
        domain->DefineTypes(
            "Game",
            {interp::TypeBuilder("Game", "Enemy")
                 .Base(behaviour)
                 .Constructor({}, record("ctor"))
                 .Method("Awake", {}, "System.Void", false, record("Awake")),
             interp::TypeBuilder("Game", "Boss").Base("Game.Enemy"),
             interp::TypeBuilder("Game", "Special").Base(engine::ManagedTypeName("Special")),
             interp::TypeBuilder("Game", "Caller").Method("Run", {}, "System.Void", true)});
        EXPECT_EQ(Components::Register(*domain), 14);
        EXPECT_EQ(Components::Register(*domain), 0);
    }

    interp::ITypePtr Hot(const char* name) { return domain->GetType(name); }
    interp::ITypePtr Host(const char* engineName) {
        return interp::HostType::Create(engine::ManagedTypeName(engineName));
    }

    // Calls the method (constructed over typeArgument when given) from an interpreted method with
    // the operands; checks that exactly the operands were replaced by one result.
    runtime::Object Call(const std::string& method, const interp::ITypePtr& typeArgument,
                         std::vector<runtime::Object> operands) {
        runtime::Object result;
        testsupport::RunInterpreted(*domain, "Game.Caller", "Run", [&](interp::Interpreter& intp) {
            auto m = methods.at(method);
            if (typeArgument) m = m->MakeGenericMethod({typeArgument});
            testsupport::SlotCall call(intp);
            for (size_t i = 0; i < operands.size(); ++i) {
                bool flag = m->ParameterCount() > 0 && i + 1 == operands.size() &&
                            m->Parameters().back().typeName == "System.Boolean";
                if (flag) {
                    call.Bool(runtime::Unbox<bool>(operands[i]).value());
                } else {
                    call.Object(operands[i]);
                }
            }
            result = call.Result(*m, method);
        });
        return result;
    }
    std::map<std::string, interp::IMethodPtr> methods;
    std::vector<std::string> calls;
};

TEST_F(ComponentRedirectionTest, AddingAnInterpretedBehaviourConstructsBindsAndWakesIt) {
    auto go = engine::SceneObject::Create("Thing");
    auto result = Call("AddComponent", Hot("Game.Enemy"), {engine::ToManaged(go)});
    auto instance = interp::AsInstance(result);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->Type()->FullName(), "Game.Enemy");
    EXPECT_EQ(calls, (std::vector<std::string>{"ctor", "Awake"}));
    auto adaptor = go->GetComponent<BehaviourAdapter::Adaptor>();
    ASSERT_TRUE(adaptor);
    EXPECT_EQ(adaptor->HotInstance(), instance);
    EXPECT_EQ(adaptor->AppDomain(), domain);
    EXPECT_EQ(engine::FromManaged(instance->CLRInstance()), adaptor);
    EXPECT_TRUE(adaptor->enabled());
}

TEST_F(ComponentRedirectionTest, AddingByTypeObjectResolvesTheNameInTheCallingDomain) {
    auto go = engine::SceneObject::Create("Thing");
    auto camera = interp::HostType::Create(engine::ManagedTypeName("Camera"));
    auto hot =
        interp::AsInstance(Call("AddComponentByType", nullptr,
                                {engine::ToManaged(go), serial::TypeObject(Hot("Game.Boss"))}));
    ASSERT_TRUE(hot);
    EXPECT_EQ(hot->Type()->FullName(), "Game.Boss");
    EXPECT_EQ(calls, (std::vector<std::string>{"Awake"}));  // no constructor of its own
    domain->RegisterHostType(camera);                       // a host type the code has used
    auto added = engine::FromManaged(
        Call("AddComponentByType", nullptr, {engine::ToManaged(go), serial::TypeObject(camera)}));
    ASSERT_TRUE(added);
    EXPECT_EQ(added, go->GetComponent("Camera"));
    EXPECT_EQ(ThrownType([&] {
                  Call("AddComponentByType", nullptr,
                       {engine::ToManaged(go), serial::TypeObject(Host("Canvas"))});
              }),
              "System.Collections.Generic.KeyNotFoundException");
    EXPECT_EQ(ThrownType([&] {
                  Call("AddComponentByType", nullptr, {engine::ToManaged(go), nullptr});
              }),
              "System.NullReferenceException");
}

TEST_F(ComponentRedirectionTest, AddingAHostTypeGivesTheEnginesComponent) {
    auto go = engine::SceneObject::Create("Thing");
    auto result =
        engine::FromManaged(Call("AddComponent", Host("Camera"), {engine::ToManaged(go)}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result, go->GetComponent("Camera"));
}

TEST_F(ComponentRedirectionTest, AddingFailsForDeadReceiversAndUnknownTypes) {
    auto gone = engine::SceneObject::Create("Gone");
    engine::Object::DestroyImmediate(gone);
    for (const runtime::Object& receiver :
         {runtime::Object(), engine::ToManaged(gone), engine::ToManaged(gone->transform())}) {
        EXPECT_EQ(ThrownType([&] { Call("AddComponent", Hot("Game.Enemy"), {receiver}); }),
                  "System.NullReferenceException");
    }
    auto elsewhere = interp::AppDomain::Create();
    elsewhere->DefineTypes("Other", {interp::TypeBuilder("Other", "Stranger")
                                         .Base(engine::ManagedTypeName("ScriptBehaviour"))});
    auto go = engine::SceneObject::Create("Thing");
    EXPECT_EQ(ThrownType([&] {
                  Call("AddComponent", elsewhere->GetType("Other.Stranger"),
                       {engine::ToManaged(go)});
              }),
              "System.Collections.Generic.KeyNotFoundException");
}

TEST_F(ComponentRedirectionTest, AClassWhoseGeneratedAdaptorIsMissingIsReportedAndGivesNull) {
    auto go = engine::SceneObject::Create("Thing");
    engine::ScopedLogCapture capture;
    EXPECT_EQ(Call("AddComponent", Hot("Game.Special"), {engine::ToManaged(go)}), nullptr);
    EXPECT_TRUE(capture->Contains("Game.Special, need to generate adapter"));
    EXPECT_EQ(go->GetComponents().size(), 1u);  // the transform only
}

TEST_F(ComponentRedirectionTest, GetAnswersHotInstancesGetComponentsTheirAdaptors) {
    auto go = engine::SceneObject::Create("Thing");
    auto enemy =
        interp::AsInstance(Call("AddComponent", Hot("Game.Enemy"), {engine::ToManaged(go)}));
    auto boss = interp::AsInstance(Call("AddComponent", Hot("Game.Boss"), {engine::ToManaged(go)}));
    auto camera =
        engine::FromManaged(Call("AddComponent", Host("Camera"), {engine::ToManaged(go)}));
    for (const char* owner : {"SceneObject.", "Component."}) {
        // Any receiver that leads to the object: the object, a component, the hot instance.
        for (const runtime::Object& receiver :
             {engine::ToManaged(go), engine::ToManaged(go->transform()), runtime::Object(boss)}) {
            std::string o(owner);
            EXPECT_EQ(Call(o + "GetComponent", Hot("Game.Enemy"), {receiver}), enemy);
            EXPECT_EQ(Call(o + "GetComponent", Hot("Game.Boss"), {receiver}), boss);
            EXPECT_EQ(engine::FromManaged(Call(o + "GetComponent", Host("Camera"), {receiver})),
                      camera);
            EXPECT_EQ(Call(o + "GetComponent", Host("Canvas"), {receiver}), nullptr);

            auto array = std::dynamic_pointer_cast<const interp::ManagedArray>(
                Call(o + "GetComponents", Hot("Game.Enemy"), {receiver}));
            ASSERT_TRUE(array);
            ASSERT_EQ(array->Length(), 2u);
            EXPECT_EQ(array->ElementTypeName(), BehaviourAdapter::Adaptor::kTypeName);
            EXPECT_EQ(array->Get(0), enemy->CLRInstance());
            EXPECT_EQ(array->Get(1), boss->CLRInstance());
            auto cameras = std::dynamic_pointer_cast<const interp::ManagedArray>(
                Call(o + "GetComponents", Host("Camera"), {receiver}));
            ASSERT_TRUE(cameras);
            ASSERT_EQ(cameras->Length(), 1u);
            EXPECT_EQ(engine::FromManaged(cameras->Get(0)), camera);

            // By name: the engine's component first, else an interpreted type by its tail.
            EXPECT_EQ(engine::FromManaged(Call(o + "GetComponentByName", nullptr,
                                               {receiver, runtime::Box("Camera")})),
                      camera);
            EXPECT_EQ(Call(o + "GetComponentByName", nullptr, {receiver, runtime::Box("Boss")}),
                      boss);
            EXPECT_EQ(Call(o + "GetComponentByName", nullptr, {receiver, runtime::Box("Nope")}),
                      nullptr);
        }
        EXPECT_EQ(ThrownType([&] {
                      Call(std::string(owner) + "GetComponent", Hot("Game.Enemy"), {nullptr});
                  }),
                  "System.NullReferenceException");
    }
}

TEST_F(ComponentRedirectionTest, FindCoversActiveObjectsAndKeepsTheStackBalanced) {
    auto a = engine::SceneObject::Create("A");
    auto b = engine::SceneObject::Create("B");
    auto hidden = engine::SceneObject::Create("Hidden");
    auto first =
        interp::AsInstance(Call("AddComponent", Hot("Game.Enemy"), {engine::ToManaged(a)}));
    auto second =
        interp::AsInstance(Call("AddComponent", Hot("Game.Boss"), {engine::ToManaged(b)}));
    Call("AddComponent", Hot("Game.Enemy"), {engine::ToManaged(hidden)});
    auto camera = engine::FromManaged(Call("AddComponent", Host("Camera"), {engine::ToManaged(b)}));
    hidden->SetActive(false);
    for (int round = 0; round < 50; ++round) {  // Call checks the stack after each one
        for (const char* form : {"FindObjectsOfType", "FindObjectsOfTypeFlag"}) {
            std::vector<runtime::Object> operands;
            if (std::string(form).ends_with("Flag")) operands.push_back(runtime::Box(true));
            auto hot = std::dynamic_pointer_cast<const interp::ManagedArray>(
                Call(form, Hot("Game.Enemy"), operands));
            ASSERT_TRUE(hot);
            ASSERT_EQ(hot->Length(), 2u);
            EXPECT_EQ(hot->Get(0), first->CLRInstance());
            EXPECT_EQ(hot->Get(1), second->CLRInstance());
            auto cameras = std::dynamic_pointer_cast<const interp::ManagedArray>(
                Call(form, Host("Camera"), operands));
            ASSERT_EQ(cameras->Length(), 1u);
            EXPECT_EQ(engine::FromManaged(cameras->Get(0)), camera);
        }
    }
    EXPECT_EQ(Call("FindObjectOfType", Hot("Game.Boss"), {}), second);
    // By type object: the same searches.
    for (int round = 0; round < 50; ++round) {
        auto byType = std::dynamic_pointer_cast<const interp::ManagedArray>(
            Call("FindObjectsOfTypeByType", nullptr, {serial::TypeObject(Hot("Game.Enemy"))}));
        ASSERT_TRUE(byType);
        EXPECT_EQ(byType->Length(), 2u);
    }
    EXPECT_EQ(Call("FindObjectOfTypeByType", nullptr, {serial::TypeObject(Hot("Game.Boss"))}),
              second);
    EXPECT_EQ(engine::FromManaged(
                  Call("FindObjectOfTypeByType", nullptr, {serial::TypeObject(Host("Camera"))})),
              camera);
    EXPECT_EQ(ThrownType([&] { Call("FindObjectsOfTypeByType", nullptr, {nullptr}); }),
              "System.ArgumentNullException");
    EXPECT_EQ(Call("FindObjectOfTypeFlag", Hot("Game.Enemy"), {runtime::Box(true)}), first);
    EXPECT_EQ(engine::FromManaged(Call("FindObjectOfType", Host("Camera"), {})), camera);
    EXPECT_EQ(Call("FindObjectOfType", Host("Canvas"), {}), nullptr);
}

}  // namespace
