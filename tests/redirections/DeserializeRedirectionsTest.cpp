#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"
#include "platform/serial/serializer.h"
#include "redirections/RegisterMethodRedirection.h"
#include "tests/support/slot_calls.h"
#include "tests/support/thrown.h"

namespace {

using interp::Slot;
using interp::SlotKind;
using Quarn::Core::RegisterMethodRedirection;

using testsupport::ThrownType;

// A host object standing for an interpreted instance.
class MsgAdaptor final : public runtime::IObject, public interp::IAdaptor {
public:
    explicit MsgAdaptor(interp::InstancePtr instance) : instance_(std::move(instance)) {}
    interp::InstancePtr HotInstance() const override { return instance_; }
    std::string ToString() const override { return "adaptor"; }
    std::string TypeName() const override { return "Test.MsgBase"; }

private:
    interp::InstancePtr instance_;
};

class DeserializeRedirectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        serial::Serializer::UnregisterAll();
        domain = interp::AppDomain::Create();
        auto serializer = interp::HostType::Create("Test.Serializer");
        domain->RegisterHostType(serializer);
        plain = serializer->AddMethod(
            {.name = "Deserialize",
             .parameters = {{"type", "System.Type"}, {"source", "System.IO.Stream"}},
             .returnType = "System.Object",
             .isStatic = true});
        generic = serializer->AddMethod({.name = "Deserialize",
                                         .parameters = {{"source", "System.IO.Stream"}},
                                         .returnType = "T",
                                         .isStatic = true,
                                         .genericParameterCount = 1});
        domain->RegisterCLRMethodRedirection(plain, &RegisterMethodRedirection::Deserialize_1);
        domain->RegisterCLRMethodRedirection(generic, &RegisterMethodRedirection::Deserialize_2);
        domain->DefineTypes("Hot",
                            {interp::TypeBuilder("Hot", "Msg").Field("text", "System.String")});
        msgType = domain->GetType("Hot.Msg");
        // Reads the stream's bytes into a new Hot.Msg; answers its adaptor, as a serialiser that
        // builds host objects would.
        serial::Serializer::RegisterReader(
            "Hot.Msg", [this](const interp::IType&, runtime::Stream& source) -> runtime::Object {
                std::vector<uint8_t> buffer(64);
                int32_t n = source.Read(buffer, 0, 64);
                auto msg = std::static_pointer_cast<const interp::ILType>(msgType)->Instantiate();
                msg->SetField("text",
                              runtime::Box(std::string(buffer.begin(), buffer.begin() + n)));
                lastAdaptor = std::make_shared<MsgAdaptor>(msg);
                return adaptorResult ? lastAdaptor : runtime::Object(msg);
            });
        serial::Serializer::RegisterReader("System.Int32",
                                           [](const interp::IType&, runtime::Stream& source) {
                                               std::vector<uint8_t> buffer(1);
                                               source.Read(buffer, 0, 1);
                                               return runtime::Box(static_cast<int32_t>(buffer[0]));
                                           });
        auto int32 = interp::HostType::Create("System.Int32");
        domain->RegisterHostType(int32);
    }
    void TearDown() override { serial::Serializer::UnregisterAll(); }
    interp::Interpreter& Intp() { return domain->CurrentInterpreter(); }

    runtime::Object Bytes(std::vector<uint8_t> bytes) {
        return serial::StreamObject(std::make_shared<runtime::MemoryStream>(std::move(bytes)));
    }
    // Calls with the operands pushed as objects; answers the result slot.
    Slot Call(const interp::IMethod& m, const std::vector<runtime::Object>& operands) {
        auto& intp = Intp();
        size_t objects = intp.Objects().size();
        testsupport::SlotCall call(intp);
        Slot* start = call.base();
        Slot* out = call.Objects(operands).Call(m);
        EXPECT_EQ(out, start + 1);
        Slot result = *start;
        resultObject = intp.ToObject(start);
        EXPECT_EQ(intp.Objects().size(), objects + (result.kind == SlotKind::Object ? 1 : 0));
        return result;
    }

    std::shared_ptr<interp::AppDomain> domain;
    interp::IMethodPtr plain, generic;
    interp::ITypePtr msgType;
    bool adaptorResult = true;
    std::shared_ptr<MsgAdaptor> lastAdaptor;
    runtime::Object resultObject;
};

TEST_F(DeserializeRedirectionTest, ThePlainFormHandsOverTheInstanceAnAdaptorStandsFor) {
    Slot result = Call(*plain, {serial::TypeObject(msgType), Bytes({'o', 'k'})});
    EXPECT_EQ(result.kind, SlotKind::Object);
    auto instance = interp::AsInstance(resultObject);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance, lastAdaptor->HotInstance());
    EXPECT_EQ(runtime::TextOf(instance->GetField("text")), "ok");
}

TEST_F(DeserializeRedirectionTest, ThePlainFormPushesBoxedTheGenericFormAsItIs) {
    auto int32 = domain->GetType("System.Int32");
    Slot boxed = Call(*plain, {serial::TypeObject(int32), Bytes({7})});
    EXPECT_EQ(boxed.kind, SlotKind::Object);
    EXPECT_EQ(runtime::Unbox<int32_t>(resultObject), 7);

    Slot unboxed = Call(*generic->MakeGenericMethod({int32}), {Bytes({9})});
    EXPECT_EQ(unboxed.kind, SlotKind::Integer);
    EXPECT_EQ(unboxed.value, 9);
}

TEST_F(DeserializeRedirectionTest, TheGenericFormReadsTheInterpretedTypeArgument) {
    adaptorResult = false;
    Call(*generic->MakeGenericMethod({msgType}), {Bytes({'h', 'i'})});
    auto instance = interp::AsInstance(resultObject);
    ASSERT_TRUE(instance);
    EXPECT_EQ(runtime::TextOf(instance->GetField("text")), "hi");
}

TEST_F(DeserializeRedirectionTest, BadOperandsAndSerialiserErrorsReachTheCaller) {
    auto unknown = interp::HostType::Create("Test.Unknown");
    domain->RegisterHostType(unknown);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* error;
    };
    std::vector<Case> cases{
        {"no reader",
         [&] {
             Call(*plain, {serial::TypeObject(unknown), Bytes({})});
         },
         "System.InvalidOperationException"},
        {"null type",
         [&] {
             Call(*plain, {nullptr, Bytes({})});
         },
         "System.ArgumentNullException"},
        {"null stream",
         [&] {
             Call(*plain, {serial::TypeObject(msgType), nullptr});
         },
         "System.ArgumentNullException"},
        {"generic without reader",
         [&] { Call(*generic->MakeGenericMethod({unknown}), {Bytes({})}); },
         "System.InvalidOperationException"},
    };
    for (const auto& c : cases) {
        auto mark = Intp().Save();
        EXPECT_EQ(ThrownType(c.call), c.error) << c.what;
        Intp().Restore(mark);
    }
}

}  // namespace
