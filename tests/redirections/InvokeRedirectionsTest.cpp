#include "redirections/InvokeRedirections.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/core/InitQuarn.h"
#include "platform/engine/coroutine.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/time.h"
#include "platform/runtime/exception.h"
#include "platform/task/timer.h"
#include "services/core/Loom.h"
#include "tests/support/hot_adaptor.h"
#include "tests/support/playing_domain.h"
#include "tests/support/slot_calls.h"
#include "tests/support/thrown.h"

namespace {

using Quarn::Core::Loom;
namespace Invokes = Quarn::Core::InvokeRedirections;

using testsupport::ThrownMessage;

// The behaviour base with the redirected methods, and Game.Timer: "Ping" records itself with
// the instance's tag, "Take" has a parameter, "Count" and "Labelled" are routines recording each
// step.
class InvokeRedirectionTest : public testsupport::PlayingDomainTest<> {
protected:
    void SetUp() override {
        PlayingDomainTest::SetUp();
        Loom::ResetForTests();
        clock = std::make_shared<engine::ManualClock>();
        engine::Engine::SetClock(clock);
        auto behaviour = interp::HostType::Create(engine::ManagedTypeName("ScriptBehaviour"));
        auto add = [&](const char* name, std::vector<std::string> types, const char* ret) {
            std::vector<interp::Parameter> ps;
            for (auto& t : types) ps.push_back({"p", t});
            std::string key = name + std::to_string(types.size());
            methods[key] =
                behaviour->AddMethod({.name = name, .parameters = ps, .returnType = ret});
        };
        const char* s = "System.String";
        add("StartCoroutine", {s}, "engine.Coroutine");
        add("StartCoroutine", {s, "System.Object"}, "engine.Coroutine");
        add("StopCoroutine", {s}, "System.Void");
        add("Invoke", {s, "System.Single"}, "System.Void");
        add("InvokeRepeating", {s, "System.Single", "System.Single"}, "System.Void");
        add("CancelInvoke", {}, "System.Void");
        add("CancelInvoke", {s}, "System.Void");
        add("IsInvoking", {}, "System.Boolean");
        add("IsInvoking", {s}, "System.Boolean");
        domain->RegisterHostType(behaviour);
        auto record = [this](const char* what) {
            return interp::MakeBody([this, what](interp::Invocation& call) -> runtime::Object {
                std::string line =
                    what + (" " + runtime::TextOf(call.ThisInstance()->GetField("tag")));
                for (auto& a : call.Args()) line += " " + runtime::TextOf(a);
                calls.push_back(line);
                return nullptr;
            });
        };
        auto routine = interp::MakeBody([this](interp::Invocation& call) -> runtime::Object {
            std::string label = call.Args().empty() ? "step" : runtime::TextOf(call.Arg(0));
            auto steps = std::make_shared<int>(0);
            return engine::MakeEnumerator([this, label, steps](runtime::Object&) {
                calls.push_back(label + " " + std::to_string(++*steps));
                return *steps < 100;
            });
        });
        domain->DefineTypes(
            "Game", {interp::TypeBuilder("Game", "Timer")
                         .Base(engine::ManagedTypeName("ScriptBehaviour"))
                         .Field("tag", "System.String")
                         .Method("Ping", {}, "System.Void", false, record("Ping"))
                         .Method("Take", {"System.Int32"}, "System.Void", false, record("Take"))
                         .Method("Count", {}, "System.Collections.IEnumerator", false, routine)
                         .Method("Labelled", {"System.Object"}, "System.Collections.IEnumerator",
                                 false, routine)});
        Loom::Initialize();
        EXPECT_EQ(Invokes::Register(*domain), 9);
        EXPECT_EQ(Invokes::Register(*domain), 0);
    }
    void TearDown() override {
        // End every pending wait while the engine still runs them.
        for (size_t i = 0; i < timers.size(); ++i) {
            if (engine::Object::IsAlive(made[i])) CallOn(timers[i], "CancelInvoke0", {});
        }
        Frames(3);
        made.Release();
        Loom::ResetForTests();
        engine::Engine::SetClock(nullptr);
        PlayingDomainTest::TearDown();
    }

    interp::InstancePtr NewTimer(const std::string& tag) {
        auto instance = domain->Instantiate("Game.Timer");
        instance->SetField("tag", runtime::Box(tag));
        made.Add(engine::SceneObject::Create(tag), instance);
        timers.push_back(instance);
        return instance;
    }

    // Calls the redirected method on a stack built by hand (floats as floats); answers the
    // result slot as an object and checks that the operands were popped.
    runtime::Object CallOn(const runtime::Object& receiver, const std::string& key,
                           std::vector<runtime::Object> args) {
        auto& intp = domain->CurrentInterpreter();
        const auto& m = *methods.at(key);
        testsupport::SlotCall call(intp);
        call.Object(receiver).AsDeclared(m, args);
        runtime::Object result;
        if (m.HasReturn()) {
            result = call.Result(m, m.ReturnKind(), key);
        } else {
            call.NoResult(m, key);
        }
        EXPECT_TRUE(intp.Objects().empty()) << key;
        return result;
    }
    bool IsInvoking(const runtime::Object& timer, const char* name) {
        return runtime::Unbox<bool>(CallOn(timer, "IsInvoking1", {runtime::Box(name)})).value();
    }
    // Frames of 10 ms of real time each; the 1-ms waits of the delayed calls, on the same
    // clock, fire between them and have posted their ends before the frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock->Advance(0.01);
            ASSERT_TRUE(task::WaitForDueTimers(std::chrono::seconds(60)));
            engine::Engine::Tick(0.01f);
        }
    }
    size_t Count(const std::string& line) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), line));
    }

    std::shared_ptr<engine::ManualClock> clock;
    std::map<std::string, interp::IMethodPtr> methods;
    testsupport::HotAdaptors made;
    std::vector<interp::InstancePtr> timers;
    std::vector<std::string> calls;
};

TEST_F(InvokeRedirectionTest, ADelayOfZeroRunsInTheNextDrain) {
    auto timer = NewTimer("a");
    CallOn(timer, "Invoke2", {runtime::Box("Ping"), runtime::Box(0.0f)});
    EXPECT_EQ(Loom::PendingCount(), 1u);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(IsInvoking(timer, "Ping"));  // the call has left the timing already
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Ping a"}));
}

TEST_F(InvokeRedirectionTest, ADelayCountsRealTimeScaledByTheTimeScale) {
    auto timer = NewTimer("a");
    CallOn(timer, "Invoke2", {runtime::Box("Ping"), runtime::Box(1.0f)});
    Frames(90);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(IsInvoking(timer, "Ping"));
    Frames(40);
    EXPECT_EQ(Count("Ping a"), 1u);
    EXPECT_FALSE(IsInvoking(timer, "Ping"));

    engine::Time::timeScale(2.0f);
    CallOn(timer, "Invoke2", {runtime::Box("Ping"), runtime::Box(1.0f)});
    Frames(45);
    EXPECT_EQ(Count("Ping a"), 1u);
    Frames(40);
    EXPECT_EQ(Count("Ping a"), 2u);

    engine::Time::timeScale(0.0f);  // stands still
    CallOn(timer, "Invoke2", {runtime::Box("Ping"), runtime::Box(0.1f)});
    Frames(50);
    EXPECT_EQ(Count("Ping a"), 2u);
    engine::Time::timeScale(1.0f);
    Frames(20);
    EXPECT_EQ(Count("Ping a"), 3u);
}

TEST_F(InvokeRedirectionTest, CancelledOrOrphanedDelayedCallsNeverRun) {
    auto timer = NewTimer("a");
    CallOn(timer, "Invoke2", {runtime::Box("Ping"), runtime::Box(0.5f)});
    Frames(10);
    CallOn(timer, "CancelInvoke1", {runtime::Box("Ping")});
    EXPECT_FALSE(IsInvoking(timer, "Ping"));
    Frames(80);
    EXPECT_TRUE(calls.empty());

    auto doomed = NewTimer("b");
    CallOn(doomed, "Invoke2", {runtime::Box("Ping"), runtime::Box(0.3f)});
    engine::Object::Destroy(made.back()->sceneObject());
    Frames(60);
    EXPECT_TRUE(calls.empty());
}

TEST_F(InvokeRedirectionTest, ANewerCallOfTheMethodStaysPendingWhenAnOlderOneEnds) {
    auto timer = NewTimer("a");
    CallOn(timer, "Invoke2", {runtime::Box("Ping"), runtime::Box(0.1f)});
    CallOn(timer, "Invoke2", {runtime::Box("Ping"), runtime::Box(1.0f)});
    Frames(30);
    // The older wait still runs on its own token and its call arrives; the newer one waits on.
    EXPECT_EQ(Count("Ping a"), 1u);
    EXPECT_TRUE(IsInvoking(timer, "Ping"));
    CallOn(timer, "CancelInvoke1", {runtime::Box("Ping")});
    Frames(100);
    EXPECT_EQ(Count("Ping a"), 1u);
}

TEST_F(InvokeRedirectionTest, CancelAllReachesCallsOfOtherInstancesOfTheClass) {
    auto a = NewTimer("a");
    auto b = NewTimer("b");
    CallOn(b, "Invoke2", {runtime::Box("Ping"), runtime::Box(0.5f)});
    CallOn(b, "InvokeRepeating3", {runtime::Box("Ping"), runtime::Box(0.5f), runtime::Box(1.0f)});
    EXPECT_TRUE(runtime::Unbox<bool>(CallOn(a, "IsInvoking0", {})).value());
    CallOn(a, "CancelInvoke0", {});
    EXPECT_FALSE(runtime::Unbox<bool>(CallOn(b, "IsInvoking0", {})).value());
    Frames(120);
    EXPECT_TRUE(calls.empty());
}

TEST_F(InvokeRedirectionTest, ARepeatedCallRunsAtItsIntervalUntilCancelled) {
    auto timer = NewTimer("a");
    CallOn(timer, "InvokeRepeating3",
           {runtime::Box("Ping"), runtime::Box(1.0f), runtime::Box(2.0f)});
    Frames(95);
    EXPECT_EQ(Count("Ping a"), 0u);
    Frames(30);  // past 1 s
    EXPECT_EQ(Count("Ping a"), 1u);
    Frames(170);
    EXPECT_EQ(Count("Ping a"), 1u);
    Frames(30);  // past 3 s
    EXPECT_EQ(Count("Ping a"), 2u);
    Frames(170);
    EXPECT_EQ(Count("Ping a"), 2u);
    Frames(30);  // past 5 s
    EXPECT_EQ(Count("Ping a"), 3u);
    EXPECT_TRUE(IsInvoking(timer, "Ping"));
    CallOn(timer, "CancelInvoke1", {runtime::Box("Ping")});
    EXPECT_FALSE(IsInvoking(timer, "Ping"));
    Frames(250);
    EXPECT_EQ(Count("Ping a"), 3u);
}

TEST_F(InvokeRedirectionTest, NamesTheClassLacksAndMethodsWithParametersGoToTheEngine) {
    auto timer = NewTimer("a");
    EXPECT_FALSE(IsInvoking(timer, "Nothing"));
    CallOn(timer, "Invoke2", {runtime::Box("Take"), runtime::Box(5.0f)});
    CallOn(timer, "Invoke2", {runtime::Box("Nothing"), runtime::Box(5.0f)});
    auto adaptor = made.back();
    EXPECT_TRUE(adaptor->IsInvoking("Take"));
    EXPECT_TRUE(adaptor->IsInvoking("Nothing"));
    EXPECT_TRUE(IsInvoking(timer, "Take"));  // the engine's answer
    CallOn(timer, "CancelInvoke1", {runtime::Box("Nothing")});
    EXPECT_FALSE(adaptor->IsInvoking("Nothing"));
    EXPECT_TRUE(adaptor->IsInvoking("Take"));  // an interpreted name: the engine's stays
    CallOn(timer, "CancelInvoke0", {});
    EXPECT_FALSE(adaptor->IsInvoking());
    EXPECT_TRUE(calls.empty());
}

TEST_F(InvokeRedirectionTest, RoutinesStartAndStopByName) {
    auto timer = NewTimer("a");
    auto routine =
        CallOn(timer, "StartCoroutine2", {runtime::Box("Labelled"), runtime::Box("tick")});
    ASSERT_TRUE(std::dynamic_pointer_cast<const engine::Coroutine>(routine));
    EXPECT_EQ(calls, (std::vector<std::string>{"tick 1"}));  // the first step runs at once
    Frames(2);
    EXPECT_EQ(calls.size(), 3u);
    CallOn(timer, "StopCoroutine1", {runtime::Box("Labelled")});
    Frames(3);
    EXPECT_EQ(calls.size(), 3u);
    CallOn(timer, "StopCoroutine1", {runtime::Box("NeverStarted")});

    calls.clear();
    CallOn(timer, "StartCoroutine1", {runtime::Box("Count")});
    EXPECT_EQ(calls, (std::vector<std::string>{"step 1"}));
    EXPECT_EQ(ThrownMessage([&] { CallOn(timer, "StartCoroutine1", {runtime::Box("Nope")}); }),
              "System.Exception: 找不到方法:Nope");
}

TEST_F(InvokeRedirectionTest, TheReceiverMustBeAnInterpretedBehaviour) {
    EXPECT_EQ(ThrownMessage([&] {
                  CallOn(nullptr, "IsInvoking0", {});
              }).starts_with("System.NullReferenceException"),
              true);
    EXPECT_EQ(ThrownMessage([&] {
                  CallOn(runtime::Box("text"), "IsInvoking0", {});
              }).starts_with("System.InvalidCastException"),
              true);
}

}  // namespace
