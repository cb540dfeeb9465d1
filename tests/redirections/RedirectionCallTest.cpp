#include "redirections/RedirectionCall.h"

#include <gtest/gtest.h>

#include "platform/runtime/exception.h"
#include "tests/support/slot_calls.h"
#include "tests/support/thrown.h"

namespace {

using interp::Slot;
using Quarn::Core::RedirectionCall;

using testsupport::ThrownType;

// A host object that an interpreted instance's adaptor could be.
class HostThing final : public runtime::IObject {
public:
    explicit HostThing(std::string n) : name(std::move(n)) {}
    std::string ToString() const override { return name; }
    std::string TypeName() const override { return "Test.Thing"; }
    std::string name;
};

class RedirectionCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        domain = interp::AppDomain::Create();
        api = interp::HostType::Create("Test.Api");
        thing = interp::HostType::Create("Test.Thing");
        domain->RegisterHostType(api);
        domain->RegisterHostType(thing);
        domain->DefineTypes("Hot", {interp::TypeBuilder("Hot", "Actor").Base("Test.Thing")});
    }
    interp::IMethodPtr Method(interp::HostMethodSpec spec) {
        auto m = api->AddMethod(std::move(spec));
        return m;
    }
    // Pushes the operands and calls the method through its registered handler.
    Slot* CallWith(const interp::IMethod& m, const std::vector<Slot>& primitives,
                   const std::vector<runtime::Object>& objects, std::vector<int> order) {
        testsupport::SlotCall call(domain->CurrentInterpreter());
        size_t p = 0, o = 0;
        for (int kind : order) {
            if (kind == 0) {
                call.Raw(primitives[p++]);
            } else {
                call.Object(objects[o++]);
            }
        }
        base = call.top();
        return call.Call(m);
    }
    // Serves the method with the handler, handed the reader of the call's operands.
    void Serve(const interp::IMethodPtr& m, std::function<Slot*(RedirectionCall&)> handler) {
        domain->RegisterCLRMethodRedirection(
            m, [handler = std::move(handler)](interp::Interpreter& intp, Slot* esp,
                                              interp::ManagedObjects&,
                                              const interp::IMethod& method, bool) {
                RedirectionCall call(intp, esp, method);
                return handler(call);
            });
    }
    interp::Interpreter& Intp() { return domain->CurrentInterpreter(); }

    std::shared_ptr<interp::AppDomain> domain;
    std::shared_ptr<interp::HostType> api, thing;
    Slot* base = nullptr;
};

TEST_F(RedirectionCallTest, ReadsTopDownByDeclaredKindAndPushesTheResultAtTheReceiver) {
    auto m = Method({.name = "Do",
                     .parameters = {{"s", "System.String"},
                                    {"f", "System.Single"},
                                    {"i", "System.Int32"},
                                    {"b", "System.Boolean"},
                                    {"t", "Test.Thing"}},
                     .returnType = "System.Object"});
    std::vector<std::string> seen;
    Serve(m, [&](RedirectionCall& call) {
        EXPECT_EQ(call.OperandCount(), 6);
        seen.push_back(runtime::TextOf(call.Object()));  // t
        seen.push_back(call.Bool() ? "true" : "false");  // b
        seen.push_back(std::to_string(call.Int()));      // i
        seen.push_back(std::to_string(call.Float()));    // f
        seen.push_back(runtime::TextOf(call.Object()));  // s
        seen.push_back(runtime::TextOf(call.Object()));  // receiver
        return call.Return(runtime::Box("done"));
    });
    auto& intp = Intp();
    size_t objectsBefore = intp.Objects().size();
    Slot* start = intp.Esp();
    Slot* out = CallWith(*m, {Slot::Float(2.5f), Slot::Int(-4), Slot::Int(1)},
                         {std::make_shared<HostThing>("self"), runtime::Box("text"),
                          std::make_shared<HostThing>("arg")},
                         {1, 1, 0, 0, 0, 1});
    EXPECT_EQ(seen, (std::vector<std::string>{"arg", "true", "-4", "2.500000", "text", "self"}));
    EXPECT_EQ(out, start + 1);
    // Every operand released; only the result remains.
    EXPECT_EQ(intp.Objects().size(), objectsBefore + 1);
    EXPECT_EQ(runtime::TextOf(intp.ToObject(start)), "done");
}

TEST_F(RedirectionCallTest, ABoolIsTrueOnlyForOne) {
    auto m = Method({.name = "Flag", .parameters = {{"b", "System.Boolean"}}, .isStatic = true});
    std::vector<bool> seen;
    Serve(m, [&](RedirectionCall& call) {
        seen.push_back(call.Bool());
        return call.ReturnVoid();
    });
    for (int v : {1, 0, 2, -1}) CallWith(*m, {Slot::Int(v)}, {}, {0});
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false, false}));
}

TEST_F(RedirectionCallTest, EndingEarlyStillPopsEveryOperand) {
    auto m = Method({.name = "Early",
                     .parameters = {{"a", "System.Object"}, {"b", "System.Object"}},
                     .returnType = "System.Void"});
    Serve(m, [](RedirectionCall& call) {
        if (!call.Object()) return call.ReturnVoid();  // a null last argument: stop here
        call.Skip();
        call.Skip();
        return call.ReturnVoid();
    });
    auto& intp = Intp();
    size_t objectsBefore = intp.Objects().size();
    Slot* start = intp.Esp();
    Slot* out = CallWith(*m, {}, {std::make_shared<HostThing>("self"), runtime::Box("a"), nullptr},
                         {1, 1, 1});
    EXPECT_EQ(out, start);
    EXPECT_EQ(intp.Objects().size(), objectsBefore);
}

TEST_F(RedirectionCallTest, InterpretedInstancesBecomeTheirHostObjectUnlessReadAsInstances) {
    auto m = Method({.name = "Take",
                     .parameters = {{"t", "Test.Thing"}, {"o", "Test.Thing"}},
                     .returnType = "System.Int32",
                     .isStatic = true});
    auto actorType = std::dynamic_pointer_cast<interp::ILType>(domain->GetType("Hot.Actor"));
    auto actor = actorType->Instantiate();
    auto adaptor = std::make_shared<HostThing>("adaptor");
    actor->SetCLRInstance(adaptor);
    runtime::Object coerced;
    interp::InstancePtr asInstance;
    std::string refused;
    Serve(m, [&](RedirectionCall& call) {
        coerced = call.Object();
        asInstance = call.Instance();
        return call.ReturnInt(7);
    });
    Slot* start = Intp().Esp();
    Slot* out = CallWith(*m, {}, {actor, actor}, {1, 1});
    EXPECT_EQ(coerced, adaptor);
    EXPECT_EQ(asInstance, actor);
    EXPECT_EQ(out, start + 1);
    EXPECT_EQ(start->kind, interp::SlotKind::Integer);
    EXPECT_EQ(start->value, 7);

    auto strict =
        Method({.name = "Strict", .parameters = {{"o", "System.Object"}}, .isStatic = true});
    Serve(strict, [&](RedirectionCall& call) {
        refused = ThrownType([&] { (void)call.Instance(true); });
        return call.ReturnVoid();
    });
    CallWith(*strict, {}, {runtime::Box("not hot")}, {1});
    EXPECT_EQ(refused, "System.InvalidCastException");
}

TEST_F(RedirectionCallTest, PrimitiveResultsAndGenericArguments) {
    auto generic = Method({.name = "Get",
                           .returnType = "System.Int64",
                           .isStatic = true,
                           .genericParameterCount = 1});
    interp::ITypePtr argument;
    Serve(generic, [&](RedirectionCall& call) {
        argument = call.GenericArgument();
        EXPECT_EQ(call.GenericArgument(1), nullptr);
        return call.ReturnLong(int64_t{1} << 40);
    });
    auto constructed = generic->MakeGenericMethod({domain->GetType("Hot.Actor")});
    Slot* start = Intp().Esp();
    Slot* out = Intp().Call(*constructed, start);  // the definition's handler serves it
    EXPECT_EQ(argument, domain->GetType("Hot.Actor"));
    EXPECT_EQ(out, start + 1);
    EXPECT_EQ(start->AsLong(), int64_t{1} << 40);
}

TEST_F(RedirectionCallTest, ReadingPastTheOperandsIsRefused) {
    auto m = Method({.name = "None", .isStatic = true});
    std::string failure;
    Serve(m, [&](RedirectionCall& call) {
        failure = ThrownType([&] { (void)call.Int(); });
        return call.ReturnVoid();
    });
    Slot* start = Intp().Esp();
    EXPECT_EQ(Intp().Call(*m, start), start);
    EXPECT_EQ(failure, "System.InvalidOperationException");
}

}  // namespace
