// Interpreted exceptions as host exceptions: the adaptor's own members answer with the
// interpreted ones, the base exception's members keep theirs, missing members give null, and a
// result of the wrong type is a cast failure.
#include "host/adaptors/ExceptionAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/thrown.h"

namespace {

using interp::Invocation;
using interp::MakeBody;
using interp::TypeBuilder;

class ExceptionAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        domain->RegisterCrossBindingAdaptor(std::make_shared<ExceptionAdapter>());
        auto text = [](const char* t) {
            return MakeBody([t](Invocation&) { return runtime::Box(t); });
        };
        auto field = [](const char* f) {
            return MakeBody([f](Invocation& c) { return c.ThisInstance()->GetField(f); });
        };
        auto store = [](const char* f) {
            return MakeBody([f](Invocation& c) {
                c.ThisInstance()->SetField(f, c.Arg(0));
                return runtime::Object();
            });
        };
        domain->DefineTypes(
            "Game",
            {TypeBuilder("Game", "QuestFailed")
                 .Base("System.Exception")
                 .Field("help", "System.String")
                 .Field("source", "System.String")
                 .Field("inner", "System.Object")
                 .Method("get_Message", {}, "System.String", false, text("the dragon won"), true)
                 .Method("get_StackTrace", {}, "System.String", false, text("at Game.Quest"), true)
                 .Method("get_HelpLink", {}, "System.String", false, field("help"), true)
                 .Method("set_HelpLink", {"System.String"}, "System.Void", false, store("help"),
                         true)
                 .Method("get_Source", {}, "System.String", false, field("source"), true)
                 .Method("set_Source", {"System.String"}, "System.Void", false, store("source"),
                         true)
                 .Method("get_InnerException", {}, "System.Exception", false, field("inner"), true)
                 .Method("GetBaseException", {}, "System.Exception", false, field("inner"), true)
                 .Method("get_Data", {}, "System.Collections.IDictionary", false,
                         MakeBody([](Invocation&) { return runtime::Box("data"); }), true)
                 .Method("ToString", {}, "System.String", false, text("QuestFailed!"), true)
                 .Method("GetObjectData",
                         {"System.Runtime.Serialization.SerializationInfo",
                          "System.Runtime.Serialization.StreamingContext"},
                         "System.Void", false, MakeBody([](Invocation& c) {
                             auto info =
                                 std::dynamic_pointer_cast<const interp::ManagedArray>(c.Arg(0));
                             info->Set(0, runtime::Box("quest"));
                             info->Set(1, c.Arg(1));
                             return runtime::Object();
                         }),
                         true),
             TypeBuilder("Game", "Silent").Base("System.Exception"),
             TypeBuilder("Game", "Liar")
                 .Base("System.Exception")
                 .Method("get_Message", {}, "System.String", false,
                         MakeBody([](Invocation&) { return runtime::Box(42); }), true)
                 .Method("get_InnerException", {}, "System.Exception", false,
                         MakeBody([](Invocation&) { return runtime::Box("not one"); }), true)});
    }
    void TearDown() override {
        // An interpreted object keeps its host object, and an exception adaptor keeps its
        // interpreted object; nothing ends an exception's use, so drop the links here.
        for (auto& inst : made_) inst->SetCLRInstance(inst);
    }

    std::shared_ptr<ExceptionAdapter::Adaptor> Make(const char* type) {
        auto inst = domain->Instantiate(type);
        made_.push_back(inst);
        return std::dynamic_pointer_cast<ExceptionAdapter::Adaptor>(
            std::const_pointer_cast<runtime::IObject>(inst->CLRInstance()));
    }

    std::shared_ptr<interp::AppDomain> domain = interp::AppDomain::Create();
    std::vector<interp::InstancePtr> made_;
};

std::string CaughtType(const std::function<void()>& fn) {
    return testsupport::ThrownType(fn);
}

TEST_F(ExceptionAdapterTest, StandsForTheBaseException) {
    ExceptionAdapter reg;
    EXPECT_EQ(reg.BaseHostType()->FullName(), "System.Exception");
    EXPECT_EQ(reg.AdaptorType()->FullName(), "ExceptionAdapter/Adaptor");
    auto e = Make("Game.QuestFailed");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->HotInstance(), made_.back());
    EXPECT_TRUE(e->IsA("System.Exception"));
}

TEST_F(ExceptionAdapterTest, OwnMembersAnswerWithTheInterpretedOnes) {
    auto e = Make("Game.QuestFailed");
    auto cause = Make("Game.Silent");
    made_[0]->SetField("inner", made_[1]);  // an interpreted exception as the inner one
    EXPECT_EQ(e->Message(), "the dragon won");
    EXPECT_EQ(e->StackTrace(), "at Game.Quest");
    EXPECT_EQ(e->HelpLink(), std::nullopt);
    e->HelpLink("https://help.example/quest");
    EXPECT_EQ(e->HelpLink(), "https://help.example/quest");
    e->Source("Game");
    EXPECT_EQ(e->Source(), "Game");
    EXPECT_EQ(e->InnerException(), cause);  // reaches host code as its adaptor
    EXPECT_EQ(e->GetBaseException(), cause);
    EXPECT_EQ(runtime::TextOf(e->Data()), "data");
    EXPECT_EQ(e->ToString(), "QuestFailed!");

    auto info = std::make_shared<interp::ManagedArray>("System.Object", 2);
    e->GetObjectData(info, runtime::Box(7));
    EXPECT_EQ(runtime::TextOf(info->Get(0)), "quest");
    EXPECT_EQ(runtime::Unbox<int32_t>(info->Get(1)), 7);
}

TEST_F(ExceptionAdapterTest, HeldAsTheBaseExceptionItKeepsTheBaseValues) {
    auto e = Make("Game.QuestFailed");
    const runtime::Exception& base = *e;
    EXPECT_EQ(base.Message(), "Exception of type 'ExceptionAdapter/Adaptor' was thrown.");
    EXPECT_EQ(base.InnerException(), nullptr);
    EXPECT_TRUE(base.StackTrace().empty());
    // Its text is the interpreted one either way.
    EXPECT_EQ(static_cast<const runtime::IObject&>(base).ToString(), "QuestFailed!");
    // Thrown to host code it arrives as the adaptor.
    try {
        runtime::Throw(e);
    } catch (const runtime::ManagedError& error) {
        auto caught = std::dynamic_pointer_cast<ExceptionAdapter::Adaptor>(error.exception());
        ASSERT_TRUE(caught);
        EXPECT_EQ(caught->Message(), "the dragon won");
    }
}

TEST_F(ExceptionAdapterTest, MissingMembersGiveNullAndDoNothing) {
    auto e = Make("Game.Silent");
    EXPECT_EQ(e->ToString(), "");
    EXPECT_EQ(e->GetBaseException(), nullptr);
    EXPECT_EQ(e->Message(), std::nullopt);
    EXPECT_EQ(e->InnerException(), nullptr);
    EXPECT_EQ(e->Data(), nullptr);
    EXPECT_EQ(e->TargetSite(), nullptr);
    EXPECT_EQ(e->GetType(), nullptr);
    e->HelpLink("x");
    EXPECT_EQ(e->HelpLink(), std::nullopt);
    auto info = std::make_shared<interp::ManagedArray>("System.Object", 2);
    e->GetObjectData(info, nullptr);
    EXPECT_EQ(info->Get(0), nullptr);
    EXPECT_EQ(info->Get(1), nullptr);
}

TEST_F(ExceptionAdapterTest, AResultOfTheWrongTypeIsACastFailure) {
    auto e = Make("Game.Liar");
    EXPECT_EQ(CaughtType([&] { (void)e->Message(); }), "System.InvalidCastException");
    EXPECT_EQ(CaughtType([&] { (void)e->InnerException(); }), "System.InvalidCastException");
}

}  // namespace
