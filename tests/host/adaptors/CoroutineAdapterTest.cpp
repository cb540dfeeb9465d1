// Interpreted enumerators as host routines: the members forwarded to the interpreted class, the
// qualified names of explicit implementations, missing members, wrong answers, and the
// interpreted object's life while the engine runs it.
#include "host/adaptors/CoroutineAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace {

using interp::Invocation;
using interp::MakeBody;
using interp::TypeBuilder;

int IntField(const interp::InstancePtr& i, const char* name) {
    return runtime::Unbox<int32_t>(i->GetField(name)).value_or(-1);
}
void Bump(const interp::InstancePtr& i, const char* name) {
    i->SetField(name, runtime::Box(IntField(i, name) + 1));
}

// Counts to "limit" (a field) with "step" as its current value, and records Reset and Dispose.
TypeBuilder Counter(const char* name, const char* currentName, const char* disposeName) {
    return TypeBuilder("Game", name)
        .Interface("System.Collections.IEnumerator")
        .Interface("System.IDisposable")
        .Field("step", "System.Int32")
        .Field("limit", "System.Int32")
        .Field("resets", "System.Int32")
        .Field("disposes", "System.Int32")
        .Method("MoveNext", {}, "System.Boolean", false, MakeBody([](Invocation& c) {
                    auto self = c.ThisInstance();
                    if (IntField(self, "step") >= IntField(self, "limit"))
                        return runtime::Box(false);
                    Bump(self, "step");
                    return runtime::Box(true);
                }))
        .Method(currentName, {}, "System.Object", false,
                MakeBody([](Invocation& c) { return c.ThisInstance()->GetField("step"); }))
        .Method("Reset", {}, "System.Void", false, MakeBody([](Invocation& c) {
                    c.ThisInstance()->SetField("step", runtime::Box(0));
                    Bump(c.ThisInstance(), "resets");
                    return runtime::Object();
                }))
        .Method(disposeName, {}, "System.Void", false, MakeBody([](Invocation& c) {
                    Bump(c.ThisInstance(), "disposes");
                    return runtime::Object();
                }));
}

class CoroutineAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        domain->RegisterCrossBindingAdaptor(std::make_shared<CoroutineAdapter>());
        domain->DefineTypes(
            "Game",
            {Counter("Plain", "get_Current", "Dispose"),
             Counter("Explicit", "System.Collections.IEnumerator.get_Current",
                     "System.IDisposable.Dispose"),
             TypeBuilder("Game", "Bare").Interface("System.Collections.IEnumerator"),
             TypeBuilder("Game", "Named")
                 .Interface("System.Collections.IEnumerator")
                 .Method("ToString", {}, "System.String", false,
                         MakeBody([](Invocation&) { return runtime::Box("walking"); }), true),
             TypeBuilder("Game", "Odd")
                 .Interface("System.Collections.IEnumerator")
                 .Field("answer", "System.Object")
                 .Method("MoveNext", {}, "System.Boolean", false, MakeBody([](Invocation& c) {
                             return c.ThisInstance()->GetField("answer");
                         })),
             TypeBuilder("Game", "Failing")
                 .Interface("System.Collections.IEnumerator")
                 .Method("MoveNext", {}, "System.Boolean", false, MakeBody([](Invocation&) {
                             runtime::Throw("System.InvalidOperationException", "stepped on");
                             return runtime::Object();
                         }))});
    }
    void TearDown() override {
        // An enumerator keeps its interpreted object until its routine has ended.
        for (auto& host : made_) host->Dispose();
        engine::Engine::Reset();
    }

    // The instance and the host enumerator that stands for it.
    std::pair<interp::InstancePtr, std::shared_ptr<CoroutineAdapter::Adaptor>> Make(
        const char* type, int limit = 0) {
        auto inst = domain->Instantiate(type);
        if (inst->Type()->GetField("limit")) inst->SetField("limit", runtime::Box(limit));
        auto host = std::dynamic_pointer_cast<CoroutineAdapter::Adaptor>(
            std::const_pointer_cast<runtime::IObject>(inst->CLRInstance()));
        if (host) made_.push_back(host);
        return {inst, host};
    }

    std::shared_ptr<interp::AppDomain> domain = interp::AppDomain::Create();
    std::vector<std::shared_ptr<CoroutineAdapter::Adaptor>> made_;
};

std::string Caught(const std::function<void()>& fn) {
    return testsupport::ThrownMessage(fn);
}

TEST_F(CoroutineAdapterTest, StandsForTheThreeEnumeratorInterfaces) {
    CoroutineAdapter reg;
    EXPECT_EQ(reg.BaseHostType(), nullptr);
    std::vector<std::string> names;
    for (const auto& t : reg.BaseHostTypes()) names.push_back(t->FullName());
    EXPECT_EQ(names,
              (std::vector<std::string>{"System.Collections.Generic.IEnumerator`1<System.Object>",
                                        "System.Collections.IEnumerator", "System.IDisposable"}));
    EXPECT_EQ(reg.AdaptorType()->FullName(), "CoroutineAdapter/Adaptor");

    auto [inst, host] = Make("Game.Plain", 1);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->HotInstance(), inst);
    EXPECT_EQ(interp::HotInstanceOf(inst->CLRInstance()), inst);
}

// The plain and the explicitly implemented forms behave alike.
TEST_F(CoroutineAdapterTest, ForwardsEveryMember) {
    for (const char* type : {"Game.Plain", "Game.Explicit"}) {
        SCOPED_TRACE(type);
        auto [inst, host] = Make(type, 2);
        std::vector<int> seen;
        while (host->MoveNext()) seen.push_back(*runtime::Unbox<int32_t>(host->Current()));
        EXPECT_EQ(seen, (std::vector<int>{1, 2}));
        host->Reset();
        EXPECT_EQ(IntField(inst, "resets"), 1);
        EXPECT_TRUE(host->MoveNext());
        EXPECT_EQ(runtime::Unbox<int32_t>(host->Current()), 1);
        host->Dispose();
        EXPECT_EQ(IntField(inst, "disposes"), 1);
    }
}

TEST_F(CoroutineAdapterTest, MissingMembersEndAtOnceAndDoNothing) {
    auto [inst, host] = Make("Game.Bare");
    EXPECT_EQ(host->Current(), nullptr);
    host->Reset();
    host->Dispose();
    EXPECT_FALSE(host->MoveNext());
    EXPECT_FALSE(host->MoveNext());
}

TEST_F(CoroutineAdapterTest, AnAnswerThatIsNoBoolIsACastFailure) {
    struct Case {
        const char* what;
        runtime::Object answer;
    };
    const std::vector<Case> cases = {
        {"a number", runtime::Box(1)}, {"a text", runtime::Box("true")}, {"nothing", nullptr}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto made = Make("Game.Odd");
        made.first->SetField("answer", k.answer);
        auto host = made.second;
        EXPECT_EQ(Caught([&] { host->MoveNext(); }).rfind("System.InvalidCastException", 0), 0u);
    }
}

TEST_F(CoroutineAdapterTest, InterpretedExceptionsPassUnchanged) {
    auto host = Make("Game.Failing").second;
    EXPECT_EQ(Caught([&] { host->MoveNext(); }), "System.InvalidOperationException: stepped on");
}

TEST_F(CoroutineAdapterTest, TextIsTheInterpretedOneOrTheClassName) {
    EXPECT_EQ(Make("Game.Named").second->ToString(), "walking");
    EXPECT_EQ(Make("Game.Bare").second->ToString(), "Game.Bare");
}

// The engine holds only the host enumerator: that keeps the interpreted object alive for the
// routine's frames, and once the routine is over and the engine lets go, both are freed.
TEST_F(CoroutineAdapterTest, RunsAsAnEngineRoutineAndIsFreedAfterIt) {
    auto behaviour = engine::SceneObject::Create("Runner")->AddComponent<engine::ScriptBehaviour>();
    std::weak_ptr<interp::Instance> watched;
    {
        auto [inst, host] = Make("Game.Plain", 3);
        watched = inst;
        ASSERT_TRUE(behaviour->StartCoroutine(host));
    }
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(IntField(watched.lock(), "step"), 1);  // the first step runs inside the start
    for (int frame = 0; frame < 5; ++frame) engine::Engine::Tick(0.02f);
    EXPECT_TRUE(watched.expired());
}

TEST_F(CoroutineAdapterTest, AnEndedEnumeratorStillHeldByInterpretedCodeRunsAgain) {
    auto [inst, host] = Make("Game.Plain", 1);
    EXPECT_TRUE(host->MoveNext());
    EXPECT_FALSE(host->MoveNext());
    EXPECT_EQ(host->HotInstance(), inst);  // the test still holds the instance
    host->Reset();
    EXPECT_TRUE(host->MoveNext());
    EXPECT_FALSE(host->MoveNext());
}

}  // namespace
