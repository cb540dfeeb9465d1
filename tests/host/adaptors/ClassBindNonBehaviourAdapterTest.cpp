#include "host/adaptors/ClassBindNonBehaviourAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/managed_object.h"
#include "platform/runtime/exception.h"
#include "services/core/LifeCycleMgr.h"
#include "tests/support/playing_domain.h"

namespace {

using Quarn::Core::LifeCycleMgr;
using Quarn::Core::DO_NOT_USE::ClassBindNonBehaviourAdapter;
using Adaptor = ClassBindNonBehaviourAdapter::Adaptor;
using Calls = std::vector<std::string>;

class ClassBindNonBehaviourAdapterTest : public testsupport::PlayingDomainTest<> {
protected:
    void SetUp() override {
        PlayingDomainTest::SetUp();
        auto base = interp::TypeBuilder("Quarn.Core", "QnBehaviour");
        base.Method("Check", {}, "System.Void", false, Record("Check"));
        auto panel = interp::TypeBuilder("Game", "Panel").Base("Quarn.Core.QnBehaviour");
        for (const char* m : {"Awake", "OnEnable", "Start", "Update"}) {
            panel.Method(m, {}, "System.Void", false, Record(m));
        }
        auto plain = interp::TypeBuilder("Game", "Plain");
        for (const char* m : {"Awake", "OnEnable", "Start"}) {
            plain.Method(m, {}, "System.Void", false, Record(m));
        }
        plain.Method("ToString", {}, "System.String", false,
                     interp::MakeBody([](interp::Invocation&) { return runtime::Box("plain!"); }));
        auto bare = interp::TypeBuilder("Game", "Bare");
        auto faulty = interp::TypeBuilder("Game", "Faulty").Base("Quarn.Core.QnBehaviour");
        faulty.Method("Awake", {}, "System.Void", false,
                      interp::MakeBody([this](interp::Invocation&) -> runtime::Object {
                          calls.push_back("Awake");
                          runtime::Throw("System.InvalidOperationException", "awake failed");
                      }));
        faulty.Method("OnEnable", {}, "System.Void", false, Record("OnEnable"));
        // A framework behaviour whose base (not loaded as the framework's) has no "Check".
        auto unchecked = interp::TypeBuilder("Game", "Unchecked");
        unchecked.Method("Awake", {}, "System.Void", false, Record("Awake"));
        domain->DefineTypes("Game", {base, panel, plain, bare, faulty, unchecked});
        mgr = LifeCycleMgr::Instance();
    }
    void TearDown() override {
        mgr.reset();
        PlayingDomainTest::TearDown();
    }

    std::shared_ptr<interp::IMethodBody> Record(std::string what) {
        return interp::MakeBody([this, what](interp::Invocation&) {
            calls.push_back(what);
            return runtime::Object();
        });
    }
    // What the class binding does: the component disabled, its fields, then the wake-up.
    std::shared_ptr<Adaptor> Bind(const std::shared_ptr<engine::SceneObject>& go,
                                  const std::string& type, bool qn, bool activate = true) {
        auto a = go->AddComponent<Adaptor>();
        a->enabled(false);
        auto t = std::dynamic_pointer_cast<interp::ILType>(domain->GetType(type));
        a->HotInstance(t->Instantiate());
        a->isQnBehaviour = qn;
        a->AppDomain(domain);
        if (activate) {
            a->Activate();
            a->enabled(true);
        }
        return a;
    }
    Calls Take() { return std::exchange(calls, {}); }
    static void Tick() { engine::Engine::Tick(0.02f); }

    std::shared_ptr<LifeCycleMgr> mgr;
    Calls calls;
};

TEST_F(ClassBindNonBehaviourAdapterTest,
       FrameworkBehaviourWakesInOrderAndStartsThroughTheDispatcher) {
    auto go = engine::SceneObject::Create("Panel");
    auto a = Bind(go, "Game.Panel", true);
    EXPECT_EQ(Take(), (Calls{"Awake", "Check", "OnEnable"}));
    EXPECT_TRUE(a->awaked);
    EXPECT_FALSE(a->isAwaking);
    EXPECT_EQ(mgr->PendingAwakeCount(), 1u);
    EXPECT_EQ(mgr->PendingStartCount(), 1u);
    EXPECT_EQ(mgr->UpdateItemCount() + mgr->FixedUpdateItemCount() + mgr->LateUpdateItemCount(),
              0u);
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(Take(), Calls{"Start"});  // once, and no per-frame "Update"
    a->Activate();
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(ClassBindNonBehaviourAdapterTest, PlainClassGetsAwakeOnly) {
    auto a = Bind(engine::SceneObject::Create("Plain"), "Game.Plain", false);
    EXPECT_EQ(Take(), Calls{"Awake"});
    EXPECT_TRUE(a->awaked);
    EXPECT_EQ(mgr->PendingAwakeCount(), 0u);
    EXPECT_EQ(mgr->PendingStartCount(), 0u);
    Tick();
    Tick();
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(ClassBindNonBehaviourAdapterTest, InactiveObjectWakesInItsFirstActiveFrame) {
    auto parent = engine::SceneObject::Create("Root");
    auto go = engine::SceneObject::Create("Panel");
    go->transform()->SetParent(parent->transform());
    parent->SetActive(false);
    auto a = Bind(go, "Game.Panel", true);
    a->Activate();  // waiting already: nothing more
    Tick();
    Tick();
    EXPECT_EQ(Take(), Calls{});
    EXPECT_TRUE(a->isAwaking);
    parent->SetActive(true);
    EXPECT_EQ(Take(), Calls{});
    Tick();
    EXPECT_EQ(Take(), (Calls{"Awake", "Check", "OnEnable"}));
    EXPECT_TRUE(a->awaked);
}

TEST_F(ClassBindNonBehaviourAdapterTest, DestroyedBeforeWakingCallsNothing) {
    for (bool wholeObject : {true, false}) {
        auto go = engine::SceneObject::Create("Panel");
        go->SetActive(false);
        auto a = Bind(go, "Game.Panel", true);
        if (wholeObject) {
            engine::Object::DestroyImmediate(go);
        } else {
            engine::Object::DestroyImmediate(a);
        }
        if (!wholeObject) go->SetActive(true);
        Tick();
        Tick();
        EXPECT_EQ(Take(), Calls{}) << wholeObject;
        EXPECT_FALSE(a->awaked);
        EXPECT_EQ(mgr->PendingStartCount(), 0u);
    }
}

TEST_F(ClassBindNonBehaviourAdapterTest, DestroyDropsTheInstanceAndCallsNothing) {
    auto go = engine::SceneObject::Create("Panel");
    auto a = Bind(go, "Game.Panel", true);
    Tick();
    Tick();
    EXPECT_EQ(Take(), (Calls{"Awake", "Check", "OnEnable", "Start"}));
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(a->HotInstance(), nullptr);
    Tick();
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(ClassBindNonBehaviourAdapterTest, UnboundComponentIgnoresTheEngineWakeUp) {
    auto go = engine::SceneObject::Create("Later");
    auto a = go->AddComponent<Adaptor>();  // the engine's wake-up ran without an instance
    EXPECT_FALSE(a->isAwaking);
    EXPECT_FALSE(a->awaked);
    EXPECT_THROW(a->GetMethodInfo(*domain->GetType("Game.Plain"), "Awake"), runtime::ManagedError);
    auto t = std::dynamic_pointer_cast<interp::ILType>(domain->GetType("Game.Plain"));
    a->HotInstance(t->Instantiate());
    a->AppDomain(domain);
    a->Activate();
    EXPECT_EQ(Take(), Calls{"Awake"});
}

TEST_F(ClassBindNonBehaviourAdapterTest, FailingWakeUpIsLoggedOnceAndStaysUnwoken) {
    struct Case {
        const char* type;
        Calls calls;
        const char* text;
    };
    for (const Case& c : {Case{"Game.Faulty", {"Awake"}, "awake failed"},
                          Case{"Game.Unchecked", {"Awake"}, "\"Check\""}}) {
        engine::ScopedLogCapture log;
        auto a = Bind(engine::SceneObject::Create("Broken"), c.type, true);
        EXPECT_EQ(Take(), c.calls) << c.type;
        auto exceptions = log->Texts(engine::LogType::Exception);
        ASSERT_EQ(exceptions.size(), 1u) << c.type;
        EXPECT_NE(exceptions[0].find(c.text), std::string::npos) << exceptions[0];
        EXPECT_TRUE(a->isAwaking);
        EXPECT_FALSE(a->awaked);
        EXPECT_EQ(mgr->PendingAwakeCount(), 0u);
        a->Activate();
        Tick();
        EXPECT_EQ(log->Texts(engine::LogType::Exception).size(), 1u);
        EXPECT_EQ(Take(), Calls{});
    }
}

TEST_F(ClassBindNonBehaviourAdapterTest, FrameworkBehaviourWithoutDispatcherRunsNothing) {
    mgr.reset();
    engine::Engine::Reset();  // the dispatcher's scene object goes
    engine::ScopedLogCapture log;
    auto a = Bind(engine::SceneObject::Create("Panel"), "Game.Panel", true);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_EQ(log->Texts(engine::LogType::Exception).size(), 1u);
    EXPECT_FALSE(a->awaked);
}

TEST_F(ClassBindNonBehaviourAdapterTest, TextOfUnboundBoundAndOverridingComponents) {
    auto go = engine::SceneObject::Create("Thing");
    EXPECT_EQ(go->AddComponent<Adaptor>()->ToString(),
              "Thing (Quarn.Core.DO_NOT_USE.ClassBindNonBehaviourAdapter/Adaptor)");
    EXPECT_EQ(Bind(go, "Game.Bare", false, false)->ToString(), "Game.Bare");
    EXPECT_EQ(Bind(go, "Game.Plain", false, false)->ToString(), "plain!");
}

TEST_F(ClassBindNonBehaviourAdapterTest, EngineCopyKeepsThePublicFlagsOnly) {
    auto go = engine::SceneObject::Create("Panel");
    Bind(go, "Game.Panel", true);
    auto copied = engine::Instantiate(go)->GetComponent<Adaptor>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->awaked);
    EXPECT_TRUE(copied->isQnBehaviour);
    EXPECT_EQ(copied->HotInstance(), nullptr);
    EXPECT_EQ(copied->AppDomain(), nullptr);
}

TEST_F(ClassBindNonBehaviourAdapterTest, TheDomainMakesAnAdaptorOnNoSceneObject) {
    ClassBindNonBehaviourAdapter reg;
    EXPECT_EQ(reg.BaseHostType()->FullName(), "Quarn.Core.DO_NOT_USE.ClassBindNonBehaviour");
    EXPECT_EQ(reg.AdaptorType()->FullName(),
              "Quarn.Core.DO_NOT_USE.ClassBindNonBehaviourAdapter/Adaptor");
    auto instance = domain->Instantiate("Game.Bare");
    auto host = std::dynamic_pointer_cast<const Adaptor>(reg.CreateHostInstance(*domain, instance));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->HotInstance(), instance);
    EXPECT_EQ(host->AppDomain(), domain);
    EXPECT_EQ(host->sceneObject(), nullptr);
}

}  // namespace
