#include "services/binding/ClassBind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/adaptors/BehaviourAdapter.h"
#include "host/adaptors/ClassBindNonBehaviourAdapter.h"
#include "host/core/InitQuarn.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/serialization.h"
#include "services/core/LifeCycleMgr.h"
#include "tests/support/playing_domain.h"

namespace {

using Quarn::Core::ClassBind;
using Quarn::Core::ClassData;
using Quarn::Core::ClassField;
using Quarn::Core::LifeCycleMgr;
using NonBehaviour = Quarn::Core::DO_NOT_USE::ClassBindNonBehaviourAdapter::Adaptor;
using Calls = std::vector<std::string>;

class ClassBindTest : public testsupport::PlayingDomainTest<> {
protected:
    void SetUp() override {
        PlayingDomainTest::SetUp();
        const std::string behaviour = engine::ManagedTypeName("ScriptBehaviour");
        auto hero = interp::TypeBuilder("Game", "Hero").Base(behaviour);
        hero.Constructor({}, interp::MakeBody([this](interp::Invocation& call) {
                             // Where the constructor sees itself: its adaptor must be linked
                             // already.
                             auto self = call.ThisInstance();
                             auto host =
                                 self ? interp::HotInstanceOf(self->CLRInstance()) : nullptr;
                             calls.push_back(host ? "ctor linked" : "ctor unlinked");
                             return runtime::Object();
                         }));
        hero.Method("Awake", {}, "System.Void", false, Record("Hero.Awake"));
        hero.Method("OnEnable", {}, "System.Void", false, Record("Hero.OnEnable"));
        auto base = interp::TypeBuilder("Quarn.Core", "QnBehaviour")
                        .Field(std::string(ClassBind::kQnBehaviourSceneObjectField),
                               engine::ManagedTypeName("SceneObject"));
        base.Method("Check", {}, "System.Void", false, Record("Check"));
        auto panel = interp::TypeBuilder("Game", "Panel").Base("Quarn.Core.QnBehaviour");
        panel.Constructor({}, Record("Panel.ctor"));
        panel.Method("Awake", {}, "System.Void", false, Record("Panel.Awake"));
        auto plain = interp::TypeBuilder("", "Plain");
        plain.Method("Awake", {}, "System.Void", false, Record("Plain.Awake"));
        // A host behaviour class of its own, for which no adaptor component exists.
        interp::HostTypes::Register(interp::HostType::Create(
            "Game.HostBehaviour", {.baseType = ClassBind::BehaviourType()}));
        auto custom = interp::TypeBuilder("Game", "Custom").Base("Game.HostBehaviour");
        domain->DefineTypes("Game", {hero, base, panel, plain, custom});
    }
    void TearDown() override {
        // The behaviour adaptor and its instance hold each other.
        for (auto& d : entries) {
            if (auto a = std::dynamic_pointer_cast<BehaviourAdapter::Adaptor>(d->ClrInstance))
                a->HotInstance(nullptr);
        }
        entries.clear();
        PlayingDomainTest::TearDown();
    }

    std::shared_ptr<interp::IMethodBody> Record(std::string what) {
        return interp::MakeBody([this, what](interp::Invocation&) {
            calls.push_back(what);
            return runtime::Object();
        });
    }
    std::shared_ptr<ClassData> Entry(std::string ns, std::string name) {
        auto d = std::make_shared<ClassData>();
        d->classNamespace = std::move(ns);
        d->className = std::move(name);
        entries.push_back(d);
        return d;
    }
    Calls Take() { return std::exchange(calls, {}); }
    static void Tick() { engine::Engine::Tick(0.02f); }

    std::vector<std::shared_ptr<ClassData>> entries;
    Calls calls;
};

TEST_F(ClassBindTest, NewComponentHoldsOneEmptySlotAndNamesWithoutNamespace) {
    auto bind = engine::SceneObject::Create("Holder")->AddComponent<ClassBind>();
    ASSERT_EQ(bind->scriptsToBind.size(), 1u);
    EXPECT_EQ(bind->scriptsToBind[0], nullptr);
    ClassData data;
    EXPECT_EQ(data.classNamespace, "HotUpdateScripts");
    EXPECT_TRUE(data.activeAfter);
    data.className = "Plain";
    EXPECT_EQ(data.FullName(), "HotUpdateScripts.Plain");
    data.classNamespace.clear();
    EXPECT_EQ(data.FullName(), "Plain");
}

TEST_F(ClassBindTest, BehaviourGetsItsAdaptorLinkedBeforeItsConstructorAndWakesOnActive) {
    auto go = engine::SceneObject::Create("HeroObject");
    auto bind = go->AddComponent<ClassBind>();
    auto d = Entry("Game", "Hero");
    auto instance = bind->AddClass(*d);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Take(), Calls{"ctor linked"});
    auto adaptor = std::dynamic_pointer_cast<BehaviourAdapter::Adaptor>(d->ClrInstance);
    ASSERT_NE(adaptor, nullptr);
    EXPECT_EQ(adaptor->sceneObject(), go);
    EXPECT_FALSE(adaptor->enabled());
    EXPECT_EQ(adaptor->HotInstance(), instance);
    EXPECT_EQ(interp::HotInstanceOf(instance->CLRInstance()), instance);
    EXPECT_EQ(d->ClassType, domain->GetType("Game.Hero"));
    EXPECT_TRUE(d->Added);
    EXPECT_FALSE(d->Activated);

    bind->Active(*d);
    EXPECT_EQ(Take(), (Calls{"Hero.Awake", "Hero.OnEnable"}));
    EXPECT_TRUE(d->Activated);
    EXPECT_TRUE(adaptor->enabled());
    EXPECT_TRUE(adaptor->awaked);
    EXPECT_NE(go->GetComponent<ClassBind>(), nullptr);  // removed at the end of the frame
    Tick();
    EXPECT_EQ(go->GetComponent<ClassBind>(), nullptr);
    Tick();
    EXPECT_EQ(Take(), Calls{});  // "OnEnable" once, though the engine enabled the adaptor twice
}

TEST_F(ClassBindTest, FrameworkClassGetsTheNonBehaviourAdaptorAndItsSceneObject) {
    auto go = engine::SceneObject::Create("PanelObject");
    auto bind = go->AddComponent<ClassBind>();
    auto d = Entry("Game", "Panel");
    auto instance = bind->AddClass(*d);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Take(), Calls{"Panel.ctor"});
    auto adaptor = std::dynamic_pointer_cast<NonBehaviour>(d->ClrInstance);
    ASSERT_NE(adaptor, nullptr);
    EXPECT_TRUE(adaptor->isQnBehaviour);
    EXPECT_FALSE(adaptor->enabled());
    EXPECT_EQ(adaptor->HotInstance(), instance);
    EXPECT_EQ(instance->CLRInstance(), instance);  // keeps itself as host object
    EXPECT_EQ(engine::FromManaged(instance->GetField(ClassBind::kQnBehaviourSceneObjectField)), go);
    bind->Active(*d);
    EXPECT_EQ(Take(), (Calls{"Panel.Awake", "Check"}));
    EXPECT_TRUE(adaptor->enabled());

    // A plain class without namespace: no framework flag, "Awake" only.
    auto other = Entry("", "Plain");
    auto plainBind = go->AddComponent<ClassBind>();
    ASSERT_NE(plainBind->AddClass(*other), nullptr);
    EXPECT_FALSE(std::dynamic_pointer_cast<NonBehaviour>(other->ClrInstance)->isQnBehaviour);
    plainBind->Active(*other);
    EXPECT_EQ(Take(), Calls{"Plain.Awake"});
}

TEST_F(ClassBindTest, UnboundEntriesAreReportedSkippedAndTheirComponentStillGoes) {
    struct Case {
        const char* ns;
        const char* name;
        const char* message;
    };
    for (const Case& c : {Case{"Game", "Missing", "自动绑定Holder出错：Game.Missing不存在，已跳过"},
                          Case{"Game", "Custom", "Game.Custom, need to generate adapter"}}) {
        engine::ScopedLogCapture log;
        auto go = engine::SceneObject::Create("Holder");
        auto bind = go->AddComponent<ClassBind>();
        auto d = Entry(c.ns, c.name);
        EXPECT_EQ(bind->AddClass(*d), nullptr);
        EXPECT_FALSE(d->Added);
        EXPECT_EQ(d->ClrInstance, nullptr);
        bind->Active(*d);
        EXPECT_FALSE(d->Activated);
        auto errors = log->Texts(engine::LogType::Error);
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        EXPECT_EQ(go->GetComponents<engine::ScriptBehaviour>().size(), 1u);  // no adaptor added
        Tick();
        EXPECT_EQ(go->GetComponent<ClassBind>(), nullptr);
    }
}

TEST_F(ClassBindTest, EntryNotToBeActivatedKeepsItsAdaptorDisabledAndUnwoken) {
    auto go = engine::SceneObject::Create("Holder");
    auto bind = go->AddComponent<ClassBind>();
    auto d = Entry("Game", "Hero");
    d->activeAfter = false;
    ASSERT_NE(bind->AddClass(*d), nullptr);
    Take();
    bind->Active(*d);
    Tick();
    Tick();
    EXPECT_EQ(Take(), Calls{});
    EXPECT_FALSE(d->Activated);
    auto adaptor = std::dynamic_pointer_cast<BehaviourAdapter::Adaptor>(d->ClrInstance);
    EXPECT_FALSE(adaptor->enabled());
    EXPECT_FALSE(adaptor->awaked);
    EXPECT_EQ(go->GetComponent<ClassBind>(), nullptr);
}

TEST_F(ClassBindTest, ActivatingWithUnassignedValuesWarnsAndGoesOn) {
    engine::ScopedLogCapture log;
    auto bind = engine::SceneObject::Create("Holder")->AddComponent<ClassBind>();
    auto d = Entry("Game", "Panel");
    d->fields.push_back(ClassField{ClassField::FieldType::String, "title", "Hi", nullptr});
    ASSERT_NE(bind->AddClass(*d), nullptr);
    bind->Active(*d);
    auto errors = log->Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(
        errors[0].find("自动绑定Holder出错：Game.Panel没有成功绑定数据，自动激活成功，但可能会"
                       "抛出空异常！"),
        std::string::npos)
        << errors[0];
    EXPECT_TRUE(d->Activated);
}

TEST_F(ClassBindTest, WithoutTheDomainTheBindingIsRefused) {
    InitQuarn::Appdomain.reset();
    auto bind = engine::SceneObject::Create("Holder")->AddComponent<ClassBind>();
    auto d = Entry("Game", "Hero");
    EXPECT_THROW(bind->AddClass(*d), runtime::ManagedError);
    EXPECT_FALSE(d->Added);
}

TEST_F(ClassBindTest, SceneDocumentsCarryTheEntriesAndTheirValues) {
    ClassBind::RegisterSceneType();
    std::string error;
    auto go = engine::TemplateFromJson(R"({"name": "Holder", "children": [{"name": "Target"}],
        "components": [{"type": "Quarn.Core.ClassBind", "fields": {"scriptsToBind": [
          {"classNamespace": "", "className": "Plain", "activeAfter": false, "fields": [
            {"fieldType": 4, "fieldName": "target", "value": "Target.Image",
             "sceneObject": "Target"},
            {"fieldType": 99, "fieldName": "future"}]},
          {"className": "Hero"}]}}]})",
                                       &error);
    ASSERT_NE(go, nullptr) << error;
    auto bind = go->GetComponent<ClassBind>();
    ASSERT_NE(bind, nullptr);
    ASSERT_EQ(bind->scriptsToBind.size(), 2u);
    const auto& first = *bind->scriptsToBind[0];
    EXPECT_EQ(first.FullName(), "Plain");
    EXPECT_FALSE(first.activeAfter);
    ASSERT_EQ(first.fields.size(), 2u);
    EXPECT_EQ(first.fields[0].fieldType, ClassField::FieldType::EngineComponent);
    EXPECT_EQ(first.fields[0].fieldName, "target");
    EXPECT_EQ(first.fields[0].value, "Target.Image");
    ASSERT_NE(first.fields[0].sceneObject, nullptr);
    EXPECT_EQ(first.fields[0].sceneObject->name(), "Target");
    EXPECT_EQ(first.fields[1].fieldType, ClassField::FieldType::NotSupported);
    const auto& second = *bind->scriptsToBind[1];
    EXPECT_EQ(second.FullName(), "HotUpdateScripts.Hero");
    EXPECT_TRUE(second.activeAfter);
    EXPECT_TRUE(second.fields.empty());
}

TEST_F(ClassBindTest, StartNamesTheObjectOfFriendItemEntries) {
    engine::ScopedLogCapture log;
    auto bind = engine::SceneObject::Create("Friends")->AddComponent<ClassBind>();
    bind->scriptsToBind = {Entry("Game", "FriendItem"), nullptr, Entry("Game", "Other")};
    Tick();
    EXPECT_EQ(log->Texts(engine::LogType::Log), Calls{"[Class Bind]Friends"});
}

}  // namespace
