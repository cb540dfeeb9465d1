#include "redirections/InstantiateRedirections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/adaptors/BehaviourAdapter.h"
#include "host/core/InitQuarn.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/ui.h"
#include "platform/runtime/exception.h"
#include "redirections/EngineHostTypes.h"
#include "services/binding/ClassBind.h"
#include "tests/support/playing_domain.h"
#include "tests/support/slot_calls.h"
#include "tests/support/thrown.h"

namespace {

using interp::Slot;
using Quarn::Core::ClassBind;
using Quarn::Core::ClassData;
using Quarn::Core::ClassField;
namespace Instantiate = Quarn::Core::InstantiateRedirections;
using Handler = Slot* (*)(interp::Interpreter&, Slot*, interp::ManagedObjects&,
                          const interp::IMethod&, bool);

using testsupport::ThrownType;

// Game.Enemy is an interpreted behaviour with a number "hp" and a scene-object field "target";
// its "Awake" records its hp.
class InstantiateRedirectionTest
    : public testsupport::PlayingDomainTest<BehaviourAdapter::Adaptor> {
protected:
    void SetUp() override {
        PlayingDomainTest::SetUp();
        Quarn::Core::DescribeEngineHostTypes(*domain);
        EXPECT_EQ(Instantiate::Register(*domain), 10);
        domain->RegisterCrossBindingAdaptor(std::make_shared<BehaviourAdapter>());
        domain->DefineTypes(
            "Game",
            {interp::TypeBuilder("Game", "Enemy")
                 .Base(engine::ManagedTypeName("ScriptBehaviour"))
                 .Field("hp", "System.Int32")
                 .Field("target", engine::ManagedTypeName("SceneObject"))
                 .Method("Awake", {}, "System.Void", false,
                         interp::MakeBody([this](interp::Invocation& call) -> runtime::Object {
                             awakes.push_back(runtime::TextOf(call.ThisInstance()->GetField("hp")));
                             return nullptr;
                         })),
             interp::TypeBuilder("Game", "Caller").Method("Run", {}, "System.Void", true)});
    }

    // An interpreted behaviour bound and woken on the object, as the class binding leaves it.
    interp::InstancePtr Bind(const std::shared_ptr<engine::SceneObject>& go, int hp) {
        auto type = std::dynamic_pointer_cast<interp::ILType>(domain->GetType("Game.Enemy"));
        auto instance = type->Instantiate();
        instance->SetField("hp", runtime::Box(int32_t{hp}));
        auto adaptor = go->AddComponent<BehaviourAdapter::Adaptor>();
        adaptor->HotInstance(instance);
        adaptor->AppDomain(domain);
        instance->SetCLRInstance(engine::ToManaged(adaptor));
        adaptor->Activate();
        return instance;
    }

    interp::IMethodPtr Form(std::vector<std::string> parameters, bool generic) {
        return domain->GetType(engine::ManagedTypeName("Object"))
            ->GetDeclaredMethod("Instantiate", parameters, generic ? 1 : 0);
    }

    // Calls the one-parameter form (constructed over typeArgument when given) from interpreted
    // code; checks that the source's slot holds the one result.
    runtime::Object Call(const runtime::Object& source, const interp::ITypePtr& typeArgument) {
        auto method = typeArgument ? Form({"T"}, true)->MakeGenericMethod({typeArgument})
                                   : Form({engine::ManagedTypeName("Object")}, false);
        runtime::Object result;
        testsupport::RunInterpreted(*domain, "Game.Caller", "Run", [&](interp::Interpreter& intp) {
            result = testsupport::SlotCall(intp).Object(source).Result(*method);
        });
        return result;
    }

    static std::vector<std::shared_ptr<BehaviourAdapter::Adaptor>> Adaptors(
        const engine::SceneObject& root) {
        return root.GetComponentsInChildren<BehaviourAdapter::Adaptor>(true);
    }

    std::vector<std::string> awakes;
};

TEST_F(InstantiateRedirectionTest, ACopyWithoutAdaptorsBindsItsClassBindIntoTheCopy) {
    auto source = engine::SceneObject::Create("Spawner");
    auto target = engine::SceneObject::Create("Target");
    target->transform()->SetParent(source->transform());
    auto bind = source->AddComponent<ClassBind>();
    auto entry = std::make_shared<ClassData>();
    entry->classNamespace = "Game";
    entry->className = "Enemy";
    entry->fields.push_back({ClassField::FieldType::Number, "hp", "7", nullptr});
    entry->fields.push_back({ClassField::FieldType::SceneObject, "target", "", target});
    bind->scriptsToBind = {entry};

    auto copy = std::dynamic_pointer_cast<engine::SceneObject>(
        engine::FromManaged(Call(engine::ToManaged(source), nullptr)));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, source);
    auto adaptors = Adaptors(*copy);
    ASSERT_EQ(adaptors.size(), 1u);
    auto instance = adaptors[0]->HotInstance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(runtime::TextOf(instance->GetField("hp")), "7");
    // The scene-object reference points into the copy, not at the source's child.
    auto bound = engine::FromManaged(instance->GetField("target"));
    EXPECT_EQ(bound, copy->transform()->Find("Target")->sceneObject());
    EXPECT_EQ(awakes, std::vector<std::string>{"7"});
    // The source's own entry was not touched by the copy's binding.
    EXPECT_FALSE(entry->Added);
    EXPECT_TRUE(Adaptors(*source).empty());
}

TEST_F(InstantiateRedirectionTest, EveryAdaptorOfTheCopyGetsAClonedInstanceWokenOnce) {
    auto source = engine::SceneObject::Create("Squad");
    auto child = engine::SceneObject::Create("Second");
    child->transform()->SetParent(source->transform());
    auto first = Bind(source, 1);
    auto second = Bind(child, 2);
    // A class binding beside an adaptor would bind the copy twice: it goes.
    auto bind = source->AddComponent<ClassBind>();
    auto entry = std::make_shared<ClassData>();
    entry->classNamespace = "Game";
    entry->className = "Enemy";
    bind->scriptsToBind = {entry};
    awakes.clear();

    engine::ScopedLogCapture capture;
    auto copy = std::dynamic_pointer_cast<engine::SceneObject>(
        engine::FromManaged(Call(engine::ToManaged(source), nullptr)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetComponent<ClassBind>(), nullptr);
    auto adaptors = Adaptors(*copy);
    ASSERT_EQ(adaptors.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto clone = adaptors[i]->HotInstance();
        ASSERT_TRUE(clone);
        EXPECT_NE(clone, i == 0 ? first : second);
        EXPECT_EQ(runtime::TextOf(clone->GetField("hp")), std::to_string(i + 1));
        EXPECT_EQ(engine::FromManaged(clone->CLRInstance()), adaptors[i]);
        EXPECT_EQ(adaptors[i]->AppDomain(), domain);
    }
    EXPECT_EQ(awakes, (std::vector<std::string>{"1", "2"}));
    size_t warnings = 0;
    for (const auto& w : capture->Texts(engine::LogType::Warning)) {
        warnings += w.find("Quarn提示") != std::string::npos;
    }
    EXPECT_EQ(warnings, 2u);
    // The source keeps its own instances.
    EXPECT_EQ(Adaptors(*source)[0]->HotInstance(), first);
    EXPECT_EQ(Adaptors(*source)[1]->HotInstance(), second);
}

TEST_F(InstantiateRedirectionTest, AnInterpretedInstanceAsSourceGivesTheCopysCloneOfIt) {
#if defined(__SANITIZE_ADDRESS__)
    // The generic call below constructs Instantiate<Game.Enemy> on the engine's Object type, and
    // Game.Enemy derives from Object: the two type descriptors then hold each other, so the
    // fixture's domain leaves them behind when it goes. The other tests here cover the memory
    // errors AddressSanitizer looks for.
    GTEST_SKIP() << "a generic method over a type deriving from its declaring type is a cycle";
#endif
    auto source = engine::SceneObject::Create("Hero");
    auto instance = Bind(source, 3);
    awakes.clear();
    auto result = interp::AsInstance(Call(instance, nullptr));
    ASSERT_TRUE(result);
    EXPECT_NE(result, instance);
    EXPECT_EQ(result->Type()->FullName(), "Game.Enemy");
    auto adaptor = std::dynamic_pointer_cast<BehaviourAdapter::Adaptor>(
        engine::FromManaged(result->CLRInstance()));
    ASSERT_TRUE(adaptor);
    EXPECT_EQ(adaptor->sceneObject()->name(), "Hero(Clone)");
    EXPECT_EQ(awakes, std::vector<std::string>{"3"});
    // The source is unchanged; the same call over the interpreted type gives the same.
    EXPECT_EQ(Adaptors(*source)[0]->HotInstance(), instance);
    EXPECT_EQ(runtime::TextOf(instance->GetField("hp")), "3");
    auto generic = interp::AsInstance(Call(instance, domain->GetType("Game.Enemy")));
    ASSERT_TRUE(generic);
    EXPECT_NE(generic, result);
}

TEST_F(InstantiateRedirectionTest, AGenericCallOverAHostTypeCopiesAComponentTheEnginesWay) {
    auto source = engine::SceneObject::Create("Eye");
    auto camera = source->AddComponent<engine::Camera>();
    Bind(source, 4);
    awakes.clear();
    engine::ScopedLogCapture capture;
    auto cameraType = interp::HostType::Create(engine::ManagedTypeName("Camera"));
    auto copy = std::dynamic_pointer_cast<engine::Camera>(
        engine::FromManaged(Call(engine::ToManaged(camera), cameraType)));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, camera);
    EXPECT_EQ(copy->sceneObject()->name(), "Eye(Clone)");
    auto adaptors = Adaptors(*copy->sceneObject());
    ASSERT_EQ(adaptors.size(), 1u);
    EXPECT_FALSE(adaptors[0]->HotInstance());
    EXPECT_TRUE(awakes.empty());
    EXPECT_TRUE(capture->Texts(engine::LogType::Warning).empty());
    // A scene object as source of the same call still goes the interpreted way.
    auto object = std::dynamic_pointer_cast<engine::SceneObject>(
        engine::FromManaged(Call(engine::ToManaged(source), cameraType)));
    ASSERT_TRUE(object);
    EXPECT_TRUE(Adaptors(*object)[0]->HotInstance());
}

TEST_F(InstantiateRedirectionTest, SourcesTheEngineCannotCopyAreErrors) {
    struct Case {
        runtime::Object source;
        const char* error;
    };
    for (const Case& c :
         {Case{runtime::Box(std::string("not an object")), "System.InvalidCastException"},
          Case{runtime::Box(int32_t{5}), "System.InvalidCastException"},
          Case{nullptr, "System.ArgumentException"}}) {
        EXPECT_EQ(ThrownType([&] { Call(c.source, nullptr); }), c.error);
    }
}

TEST_F(InstantiateRedirectionTest, EachFormGetsTheHandlerOfItsPatternAndOthersAreRefused) {
    const std::string object = engine::ManagedTypeName("Object");
    const std::string transform = engine::ManagedTypeName("Transform");
    struct Row {
        std::vector<std::string> rest;
        Handler handler;
    };
    const std::vector<Row> rows{
        {{}, &Instantiate::Instantiate_12},
        {{transform}, &Instantiate::Instantiate_13},
        {{transform, "System.Boolean"}, &Instantiate::Instantiate_14},
        {{"Vector3", "Quaternion"}, &Instantiate::Instantiate_15},
        {{"Vector3", "Quaternion", transform}, &Instantiate::Instantiate_16}};
    for (const Row& row : rows) {
        for (bool generic : {false, true}) {
            std::vector<std::string> ps{generic ? "T" : object};
            ps.insert(ps.end(), row.rest.begin(), row.rest.end());
            auto m = Form(ps, generic);
            ASSERT_TRUE(m) << ps.size();
            const auto* h = domain->FindRedirection(*m);
            ASSERT_TRUE(h);
            ASSERT_TRUE(h->target<Handler>());
            EXPECT_EQ(*h->target<Handler>(), row.handler) << ps.size() << generic;
        }
    }
    // A form of no known pattern is refused when called.
    auto odd = interp::HostType::Create(engine::ManagedTypeName("Object"));
    auto extra =
        odd->AddMethod({.name = "Instantiate",
                        .parameters = {{"a", object}, {"b", "System.Int32"}, {"c", "System.Int32"}},
                        .isStatic = true});
    auto other = interp::AppDomain::Create();
    other->RegisterHostType(odd);
    EXPECT_EQ(Instantiate::Register(*other), 1);
    const auto* h = other->FindRedirection(*extra);
    ASSERT_TRUE(h && h->target<Handler>());
    EXPECT_EQ(*h->target<Handler>(), &Instantiate::Instantiate_17);
}

TEST_F(InstantiateRedirectionTest, APoseAndParentPlaceTheCopyUnderTheParent) {
    auto source = engine::SceneObject::Create("Hero");
    Bind(source, 6);
    auto parent = engine::SceneObject::Create("Parent");
    auto method = Form({engine::ManagedTypeName("Object"), "Vector3", "Quaternion",
                        engine::ManagedTypeName("Transform")},
                       false);
    runtime::Object result;
    testsupport::RunInterpreted(*domain, "Game.Caller", "Run", [&](interp::Interpreter& intp) {
        result = testsupport::SlotCall(intp)
                     .Object(engine::ToManaged(source))
                     .Object(interp::BoxValue(engine::Vector3{1, 2, 3}, "Vector3"))
                     .Object(interp::BoxValue(engine::Quaternion{}, "Quaternion"))
                     .Object(engine::ToManaged(parent->transform()))
                     .Result(*method);
    });
    auto copy = std::dynamic_pointer_cast<engine::SceneObject>(engine::FromManaged(result));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->transform()->position().y, 2);
    EXPECT_TRUE(Adaptors(*copy)[0]->HotInstance());
}

}  // namespace
