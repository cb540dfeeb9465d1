// Interpreted asynchronous state machines driven as host state machines.
#include "host/adaptors/IAsyncStateMachineClassInheritanceAdaptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/thrown.h"

namespace {

using interp::Invocation;
using interp::MakeBody;
using interp::TypeBuilder;
using Adaptor = IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor;

class StateMachineAdaptorTest : public ::testing::Test {
protected:
    void SetUp() override {
        domain->RegisterCrossBindingAdaptor(
            std::make_shared<IAsyncStateMachineClassInheritanceAdaptor>());
        domain->DefineTypes(
            "Game",
            {TypeBuilder("Game", "LoadLevel")
                 .Interface("System.Runtime.CompilerServices.IAsyncStateMachine")
                 .Field("state", "System.Int32")
                 .Field("machine", "System.Object")
                 .Method("MoveNext", {}, "System.Void", false, MakeBody([](Invocation& c) {
                             auto self = c.ThisInstance();
                             int s = runtime::Unbox<int32_t>(self->GetField("state")).value_or(0);
                             self->SetField("state", runtime::Box(s + 1));
                             return runtime::Object();
                         }))
                 .Method("SetStateMachine", {"System.Runtime.CompilerServices.IAsyncStateMachine"},
                         "System.Void", false, MakeBody([](Invocation& c) {
                             c.ThisInstance()->SetField("machine", c.Arg(0));
                             return runtime::Object();
                         })),
             TypeBuilder("Game", "Idle")
                 .Interface("System.Runtime.CompilerServices.IAsyncStateMachine")});
    }
    void TearDown() override {
        // The instance keeps its host object and the adaptor its instance: drop the link.
        for (auto& inst : made_) {
            if (inst->Type()->GetField("machine")) inst->SetField("machine", nullptr);
            inst->SetCLRInstance(inst);
        }
    }

    std::shared_ptr<Adaptor> Make(const char* type) {
        auto inst = domain->Instantiate(type);
        made_.push_back(inst);
        return std::dynamic_pointer_cast<Adaptor>(
            std::const_pointer_cast<runtime::IObject>(inst->CLRInstance()));
    }

    std::shared_ptr<interp::AppDomain> domain = interp::AppDomain::Create();
    std::vector<interp::InstancePtr> made_;
};

TEST_F(StateMachineAdaptorTest, StandsForTheStateMachineInterface) {
    IAsyncStateMachineClassInheritanceAdaptor reg;
    EXPECT_EQ(reg.BaseHostType()->FullName(), "System.Runtime.CompilerServices.IAsyncStateMachine");
    EXPECT_EQ(reg.AdaptorType()->FullName(),
              "IAsyncStateMachineClassInheritanceAdaptor/IAsyncStateMachineAdaptor");
    auto machine = Make("Game.LoadLevel");
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->HotInstance(), made_.back());
    EXPECT_EQ(machine->ToString(), "Game.LoadLevel");
}

TEST_F(StateMachineAdaptorTest, DrivesTheInterpretedMachine) {
    auto machine = Make("Game.LoadLevel");
    auto inst = made_.back();
    machine->MoveNext();
    machine->MoveNext();
    EXPECT_EQ(runtime::Unbox<int32_t>(inst->GetField("state")), 2);
    machine->SetStateMachine(machine);
    EXPECT_EQ(inst->GetField("machine"), runtime::Object(machine));
}

TEST_F(StateMachineAdaptorTest, AClassWithoutTheMembersIsLeftAlone) {
    auto machine = Make("Game.Idle");
    machine->MoveNext();
    machine->SetStateMachine(machine);
    EXPECT_EQ(machine->ToString(), "Game.Idle");
}

TEST_F(StateMachineAdaptorTest, AStepAskedForWhileTheMachineStepsIsRefusedNotLost) {
    // Called again from inside its own interpreted method, the adaptor has no host method to
    // fall back to: the call fails instead of doing nothing.
    std::vector<std::string> inner;
    auto again = [&](Invocation& c, bool next) {
        auto self = std::dynamic_pointer_cast<Adaptor>(
            std::const_pointer_cast<runtime::IObject>(c.ThisInstance()->CLRInstance()));
        if (inner.size() < 2) {
            inner.push_back(testsupport::ThrownType([&] {
                if (next) {
                    self->MoveNext();
                } else {
                    self->SetStateMachine(self);
                }
            }));
        }
        return runtime::Object();
    };
    domain->DefineTypes(
        "Game.Reentrant",
        {TypeBuilder("Game", "Reentrant")
             .Interface("System.Runtime.CompilerServices.IAsyncStateMachine")
             .Method("MoveNext", {}, "System.Void", false,
                     MakeBody([&](Invocation& c) { return again(c, true); }))
             .Method("SetStateMachine", {"System.Runtime.CompilerServices.IAsyncStateMachine"},
                     "System.Void", false,
                     MakeBody([&](Invocation& c) { return again(c, false); }))});
    auto machine = Make("Game.Reentrant");
    machine->MoveNext();
    machine->SetStateMachine(machine);
    EXPECT_EQ(inner, (std::vector<std::string>{"System.InvalidOperationException",
                                               "System.InvalidOperationException"}));
    // Out of its step, the machine steps again.
    inner.clear();
    machine->MoveNext();
    EXPECT_EQ(inner.size(), 1u);
}

}  // namespace
