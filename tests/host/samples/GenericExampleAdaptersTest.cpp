// The older-form adapters of GenericExample: life-cycle messages forwarded as the engine raises
// them, a wake-up that tests activation every 20 ms, "OnEnable" only once woken.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/core/InitQuarn.h"
#include "host/samples/ExampleAPI.h"
#include "host/samples/GenericExampleAdapters.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "tests/host/samples/SampleFixture.h"
#include "tests/support/frame_pump.h"

namespace {

using ProjectAdapter::GenericExampleAdapter1;
using ProjectAdapter::GenericExampleAdapter2;
using samples_test::Calls;

class GenericExampleAdaptersTest : public samples_test::SampleFixture {
protected:
    // The classes take their base names from the adaptors' own BaseHostType, so both adaptors are
    // registered before Define hands the classes to the domain.
    void SetUp() override {
        SampleFixture::SetUp();
        domain->RegisterCrossBindingAdaptor(std::make_shared<GenericExampleAdapter1>());
        domain->RegisterCrossBindingAdaptor(std::make_shared<GenericExampleAdapter2>());
        const std::string first = GenericExampleAdapter1().BaseHostType()->FullName();
        auto waking = interp::TypeBuilder("Game", "Waking").Base(first);
        auto sleepy = interp::TypeBuilder("Game", "Sleepy").Base(first);
        // Waking has Awake but no OnDestroy, Sleepy has OnDestroy but no Awake. A message without
        // a recording method leaves no trace in calls, so the lists expected below depend on these
        // two sets of names.
        for (const char* m : {"Awake", "OnEnable", "Start", "Update"}) {
            waking.Method(m, {}, "System.Void", false, Record(m));
        }
        for (const char* m : {"OnEnable", "Start", "Update", "OnDestroy"}) {
            sleepy.Method(m, {}, "System.Void", false, Record(m));
        }
        auto second = interp::TypeBuilder("Game", "Second")
                          .Base(GenericExampleAdapter2().BaseHostType()->FullName());
        Define({waking, sleepy, second});
    }

    // What a binder does: the component made with its instance, then the wake-up.
    std::shared_ptr<GenericExampleAdapter1::Adapter> Bind(
        const std::shared_ptr<engine::SceneObject>& go, const char* type) {
        auto inst = Instantiate(type);
        auto adapter = go->AddComponent<GenericExampleAdapter1::Adapter>(domain, inst);
        // The adapter was made with the instance and now the instance gets the adapter, so each
        // can reach the other before Activate starts the wake-up. TearDown breaks this cycle by
        // pointing the instance back at itself.
        inst->SetCLRInstance(std::static_pointer_cast<const runtime::IObject>(adapter));
        adapter->Activate();
        return adapter;
    }
};

TEST_F(GenericExampleAdaptersTest, ClassWithoutAwakeGetsEverythingButOnEnable) {
    auto go = engine::SceneObject::Create("Sleepy");
    auto adapter = Bind(go, "Game.Sleepy");
    engine::Engine::Tick(0.02f);
    go->SetActive(false);
    go->SetActive(true);
    engine::Engine::Tick(0.02f);
    // The first tick gives Start and Update, the second another Update. Sleepy does record
    // OnEnable, so its absence after the off-and-on switch shows that the message was held back
    // while Awaked is false.
    EXPECT_FALSE(adapter->Awaked());
    EXPECT_EQ(Take(), (Calls{"Start", "Update", "Update"}));
    // Take emptied the list above, so what it returns next comes from the destruction alone.
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(Take(), Calls{"OnDestroy"});
}

TEST_F(GenericExampleAdaptersTest, StartAndUpdateMayRunBeforeTheWakeUpOfAnInactiveObject) {
    auto go = engine::SceneObject::Create("Waking");
    go->SetActive(false);
    auto adapter = Bind(go, "Game.Waking");
    EXPECT_TRUE(adapter->IsAwaking());
    go->SetActive(true);  // dropped: not woken yet
    // Start and Update arrive in this frame although Awake has not run; the first two entries
    // checked below come from here.
    engine::Engine::Tick(0.02f);
    // The wake-up waits in task delays, which post their ends.
    EXPECT_TRUE(testsupport::PumpUntil([] { engine::Engine::Tick(0.0f); },
                                       [&] { return adapter->Awaked(); }));
    ASSERT_TRUE(adapter->Awaked());
    Calls got = Take();
    // Start, Update, Awake and OnEnable make four. Pumping frames can add further Updates, so the
    // size is a lower bound and the order is checked piece by piece. The assertion also guards
    // got[0] and got[1].
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ((Calls{got[0], got[1]}), (Calls{"Start", "Update"}));
    // The wake-up ends with the enabling it dropped.
    auto awake = std::find(got.begin(), got.end(), "Awake");
    ASSERT_NE(awake, got.end());
    // Awake must not be the last entry, or the next line would read past the end.
    ASSERT_NE(awake + 1, got.end());
    EXPECT_EQ(*(awake + 1), "OnEnable");
    // One OnEnable in all: the SetActive above left none behind, and the wake-up added its own.
    EXPECT_EQ(std::count(got.begin(), got.end(), "OnEnable"), 1);
}

TEST_F(GenericExampleAdaptersTest, InterpretedLogTestNamesTheTypeArgumentOfEachBase) {
    struct Case {
        const char* type;
        std::string argument;
    };
    for (const auto& c : std::vector<Case>{{"Game.Waking", "interp.ILTypeInstance"},
                                           {"Game.Second", "GenericExampleAdapter2/Adapter"}}) {
        auto inst = domain->Instantiate(c.type);
        ASSERT_TRUE(inst) << c.type;
        made.push_back(inst);
        // LogTest is taken from the base type, as the interpreted classes do not define it
        // themselves.
        auto method = inst->Type()->BaseType()->GetMethod("LogTest", 0);
        ASSERT_TRUE(method) << c.type;
        engine::ScopedLogCapture log;
        domain->Invoke(*method, inst, {});
        // Comparing the whole list also shows that a single line was logged.
        EXPECT_EQ(log->Texts(),
                  Calls{"[Quarn] GenericExample::LogTest, and the type of T is " + c.argument});
    }
}

}  // namespace
