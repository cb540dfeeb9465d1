#include "services/core/LifeCycleMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/InitQuarn.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/time.h"
#include "platform/runtime/exception.h"
#include "services/core/Tools.h"
#include "tests/support/hot_adaptor.h"
#include "tests/support/playing_domain.h"

namespace {

using Quarn::Core::LifeCycleMgr;

class LifeCycleMgrTest : public testsupport::PlayingDomainTest<> {
protected:
    void SetUp() override {
        PlayingDomainTest::SetUp();
        auto record = [this](const std::string& what) {
            return interp::MakeBody([this, what](interp::Invocation& call) {
                calls.push_back(NameOf(call.ThisInstance()) + "." + what + "@" +
                                std::to_string(engine::Time::frameCount()));
                return runtime::Object();
            });
        };
        auto hero =
            interp::TypeBuilder("Game", "Hero").Base(engine::ManagedTypeName("ScriptBehaviour"));
        for (const char* m : {"Start", "FixedUpdate", "Update", "LateUpdate"}) {
            hero.Method(m, {}, "System.Void", false, record(m));
        }
        hero.Method("Boom", {}, "System.Void", false, interp::MakeBody([](interp::Invocation&) {
                        runtime::Throw("System.InvalidOperationException", "boom");
                        return runtime::Object();
                    }));
        domain->DefineTypes("Game", {hero});
        mgr = LifeCycleMgr::Instance();
        Tick();  // the dispatcher's own first frame
    }
    void TearDown() override {
        adaptors.Release();
        mgr.reset();
        PlayingDomainTest::TearDown();
    }

    static void Tick() { engine::Engine::Tick(engine::Time::fixedDeltaTime()); }
    std::string NameOf(const interp::InstancePtr& instance) const {
        for (size_t i = 0; i < adaptors.size(); ++i) {
            if (adaptors[i]->instance == instance) return "h" + std::to_string(i);
        }
        return "?";
    }
    interp::IMethodPtr M(const char* name) const {
        return domain->GetType("Game.Hero")->GetMethod(name, 0);
    }

    // A hot behaviour on its own scene object.
    interp::InstancePtr NewHero(std::shared_ptr<engine::SceneObject>* goOut = nullptr) {
        auto go = engine::SceneObject::Create("Hero" + std::to_string(adaptors.size()));
        auto type = std::dynamic_pointer_cast<interp::ILType>(domain->GetType("Game.Hero"));
        auto a = adaptors.Add(go, type->Instantiate());
        // Named by their instances after their objects are gone, too.
        a->dropsInstanceOnDestroy = false;
        if (goOut) *goOut = go;
        return a->instance;
    }
    // What the behaviour adaptor registers once it has called the interpreted Awake.
    void RegisterLikeAdaptor(const interp::InstancePtr& hero) {
        auto go = Quarn::Core::Tools::GetSceneObject(hero);
        mgr->AddAwakeItem(hero, nullptr);
        mgr->AddStartItem(hero, M("Start"));
        mgr->AddFixedUpdateItem(hero, M("FixedUpdate"), go);
        mgr->AddUpdateItem(hero, M("Update"), go);
        mgr->AddLateUpdateItem(hero, M("LateUpdate"), go);
    }
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

    std::shared_ptr<LifeCycleMgr> mgr;
    testsupport::HotAdaptors adaptors;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(LifeCycleMgrTest, AwakeMarkHoldsStartOneFrameAndPerFrameCallsTwo) {
    auto hero = NewHero();
    int f = engine::Time::frameCount() + 1;
    RegisterLikeAdaptor(hero);
    Tick();  // F: the awake mark passes, nothing runs
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(mgr->PendingAwakeCount(), 0u);
    EXPECT_EQ(mgr->PendingStartCount(), 1u);
    Tick();  // F+1: start, then the late item right after it
    auto s1 = std::to_string(f + 1);
    EXPECT_EQ(TakeCalls(), (Calls{"h0.Start@" + s1, "h0.LateUpdate@" + s1}));
    Tick();  // F+2: every call
    auto s2 = std::to_string(f + 2);
    EXPECT_EQ(TakeCalls(),
              (Calls{"h0.FixedUpdate@" + s2, "h0.Update@" + s2, "h0.LateUpdate@" + s2}));
    EXPECT_EQ(mgr->PendingStartCount(), 0u);
}

TEST_F(LifeCycleMgrTest, StartWithoutAwakeMarkRunsInNextLateCallAndDoesNotBlockItsItems) {
    std::shared_ptr<engine::SceneObject> go;
    auto hero = NewHero(&go);
    mgr->AddStartItem(hero, M("Start"));
    mgr->AddLateUpdateItem(hero, M("LateUpdate"), go);
    mgr->AddUpdateItem(hero, M("Update"), go);
    int f = engine::Time::frameCount() + 1;
    Tick();
    // The update item is held back until the start has run; the late item follows the start.
    EXPECT_EQ(TakeCalls(),
              (Calls{"h0.Start@" + std::to_string(f), "h0.LateUpdate@" + std::to_string(f)}));
    Tick();
    EXPECT_EQ(TakeCalls(), (Calls{"h0.Update@" + std::to_string(f + 1),
                                  "h0.LateUpdate@" + std::to_string(f + 1)}));
}

TEST_F(LifeCycleMgrTest, PerFrameItemsRunOnlyWhileTheirSceneObjectIsActive) {
    std::shared_ptr<engine::SceneObject> go;
    auto hero = NewHero(&go);
    mgr->AddUpdateItem(hero, M("Update"));  // instance form: the adaptor's scene object
    auto parent = engine::SceneObject::Create("Parent");
    mgr->AddLateUpdateItem(hero, M("LateUpdate"), parent);  // parent form
    Tick();
    EXPECT_EQ(TakeCalls().size(), 2u);
    go->SetActive(false);
    Tick();
    EXPECT_EQ(TakeCalls().size(), 1u);  // only the late item, tested on Parent
    parent->SetActive(false);
    Tick();
    EXPECT_EQ(TakeCalls().size(), 0u);
    go->SetActive(true);
    parent->SetActive(true);
    Tick();
    EXPECT_EQ(TakeCalls().size(), 2u);
    EXPECT_EQ(mgr->UpdateItemCount(), 1u);
    EXPECT_EQ(mgr->LateUpdateItemCount(), 1u);
}

TEST_F(LifeCycleMgrTest, NullMethodItemsDoNothingAndStay) {
    std::shared_ptr<engine::SceneObject> go;
    auto hero = NewHero(&go);
    mgr->AddUpdateItem(hero, nullptr, go);
    mgr->AddLateUpdateItem(hero, nullptr);
    engine::ScopedLogCapture log;
    Tick();
    Tick();
    EXPECT_EQ(mgr->UpdateItemCount(), 1u);
    EXPECT_EQ(mgr->LateUpdateItemCount(), 1u);
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(LifeCycleMgrTest, DestroyedSceneObjectIsLoggedRunOnceMoreAndRemoved) {
    std::shared_ptr<engine::SceneObject> goneObject;
    auto gone = NewHero(&goneObject);
    auto kept = NewHero();
    auto keptToo = NewHero();
    for (auto& h : {gone, kept, keptToo}) mgr->AddUpdateItem(h, M("Update"));
    engine::Object::DestroyImmediate(goneObject);
    engine::ScopedLogCapture log;
    Tick();
    int f = engine::Time::frameCount();
    EXPECT_EQ(TakeCalls(),
              (Calls{"h0.Update@" + std::to_string(f), "h1.Update@" + std::to_string(f),
                     "h2.Update@" + std::to_string(f)}));
    EXPECT_EQ(log->Texts(engine::LogType::Error), (Calls{"engine.MissingReferenceException: " +
                                                         std::string(interp::kInstanceTypeName)}));
    EXPECT_EQ(mgr->UpdateItemCount(), 2u);
    Tick();
    EXPECT_EQ(TakeCalls().size(), 2u);
    EXPECT_EQ(log->Texts(engine::LogType::Error).size(), 1u);
}

TEST_F(LifeCycleMgrTest, FailuresOfOneItemReachTheExceptionLogAndThePassGoesOn) {
    auto a = NewHero();
    auto b = NewHero();
    mgr->AddUpdateItem(a, M("Boom"));
    mgr->AddUpdateTask([] { runtime::Throw("System.Exception", "task failed"); });
    mgr->AddUpdateTask([] {},
                       []() -> bool { runtime::Throw("System.Exception", "condition failed"); });
    mgr->AddUpdateItem(b, M("Update"));
    engine::ScopedLogCapture log;
    Tick();
    EXPECT_EQ(TakeCalls().size(), 1u);  // b still ran
    auto exceptions = log->Texts(engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 3u);
    EXPECT_NE(exceptions[0].find("boom"), std::string::npos);
    EXPECT_NE(exceptions[1].find("task failed"), std::string::npos);
    EXPECT_NE(exceptions[2].find("condition failed"), std::string::npos);
    EXPECT_EQ(mgr->UpdateItemCount(), 4u);  // per-frame items stay
}

TEST_F(LifeCycleMgrTest, ItemsAddedOrRemovedDuringAPass) {
    std::vector<std::string> ran;
    runtime::Guid second, third;
    // The first task removes itself: the second still runs in the same pass.
    runtime::Guid first = mgr->AddUpdateTask([&] {
        ran.push_back("1");
        mgr->RemoveUpdateItem(first);
        // Added during the pass: runs from the next pass on.
        mgr->AddUpdateTask([&] { ran.push_back("late"); });
    });
    second = mgr->AddUpdateTask([&] {
        ran.push_back("2");
        mgr->RemoveUpdateItem(third);  // removed before its turn: skipped
    });
    third = mgr->AddUpdateTask([&] { ran.push_back("3"); });
    Tick();
    EXPECT_EQ(ran, (std::vector<std::string>{"1", "2"}));
    ran.clear();
    Tick();
    EXPECT_EQ(ran, (std::vector<std::string>{"2", "late"}));
}

TEST_F(LifeCycleMgrTest, AKeyRemovedAndRegisteredAgainKeepsOnlyItsNewItem) {
    std::vector<std::shared_ptr<engine::SceneObject>> gos(3);
    std::vector<interp::InstancePtr> heroes;
    for (auto& go : gos) heroes.push_back(NewHero(&go));
    mgr->AddUpdateItem(heroes[0], M("Update"), gos[0]);
    // Between frames: out and in again, so one item is left.
    mgr->RemoveUpdateItem(heroes[0]);
    mgr->AddUpdateItem(heroes[0], M("Update"), gos[0]);
    mgr->AddUpdateItem(heroes[1], M("Update"), gos[1]);
    // During a pass: h1 (already run) and h2 (not yet) go, h1 comes back for the next pass.
    runtime::Guid task = mgr->AddUpdateTask([&] {
        mgr->RemoveUpdateItem(task);
        mgr->RemoveUpdateItem(heroes[1]);
        mgr->RemoveUpdateItem(heroes[2]);
        mgr->AddUpdateItem(heroes[1], M("Update"), gos[1]);
    });
    mgr->AddUpdateItem(heroes[2], M("Update"), gos[2]);
    Tick();
    int f = engine::Time::frameCount();
    EXPECT_EQ(TakeCalls(),
              (Calls{"h0.Update@" + std::to_string(f), "h1.Update@" + std::to_string(f)}));
    EXPECT_EQ(mgr->UpdateItemCount(), 2u);  // h0, h1 again
    mgr->RemoveUpdateItem(heroes[0]);
    Tick();
    EXPECT_EQ(TakeCalls(), Calls{"h1.Update@" + std::to_string(f + 1)});
}

TEST_F(LifeCycleMgrTest, TasksRunUnderTheirConditionAndAreRemovedByGuidValue) {
    int runs = 0;
    bool allowed = false;
    auto id = mgr->AddUpdateTask([&] { ++runs; }, [&] { return allowed; });
    Tick();
    EXPECT_EQ(runs, 0);
    allowed = true;
    Tick();
    EXPECT_EQ(runs, 1);

    auto hero = NewHero();
    mgr->AddLateUpdateItem(hero, nullptr);
    mgr->AddFixedUpdateItem(hero, nullptr);
    // Late and fixed items match by identity: an equal box is not the same key.
    auto other = runtime::Box(runtime::Guid::NewGuid());
    mgr->RemoveLateUpdateItem(runtime::Box(3));
    mgr->RemoveFixedUpdateItem(other);
    EXPECT_EQ(mgr->LateUpdateItemCount(), 1u);
    mgr->RemoveLateUpdateItem(hero);
    mgr->RemoveFixedUpdateItem(hero);
    EXPECT_EQ(mgr->LateUpdateItemCount(), 0u);
    EXPECT_EQ(mgr->FixedUpdateItemCount(), 0u);

    mgr->RemoveUpdateItem(runtime::Box(id));  // a separate box holding the same value
    Tick();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(mgr->UpdateItemCount(), 0u);

    try {
        mgr->AddUpdateTask([] {}, nullptr);
        ADD_FAILURE() << "a null condition was accepted";
    } catch (const runtime::ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "System.ArgumentNullException");
    }
}

TEST_F(LifeCycleMgrTest, OneDispatcherPerProcess) {
    LifeCycleMgr::Initialize();
    EXPECT_EQ(LifeCycleMgr::Instance(), mgr);
    EXPECT_EQ(mgr->sceneObject()->name(), "LifeCycleMgr");

    int runs = 0;
    mgr->AddUpdateTask([&] { ++runs; });
    auto other = engine::SceneObject::Create("Other");
    auto second = other->AddComponent<LifeCycleMgr>();
    Tick();
    EXPECT_FALSE(engine::Object::IsAlive(second.get()));
    EXPECT_EQ(LifeCycleMgr::Instance(), mgr);
    Tick();
    EXPECT_EQ(runs, 2);

    engine::Object::DestroyImmediate(mgr->sceneObject());
    EXPECT_EQ(LifeCycleMgr::Instance(), nullptr);
    LifeCycleMgr::Initialize();
    EXPECT_NE(LifeCycleMgr::Instance(), nullptr);
    EXPECT_NE(LifeCycleMgr::Instance(), mgr);
}

}  // namespace
