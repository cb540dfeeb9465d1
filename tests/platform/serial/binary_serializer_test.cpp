/*
 * Checks that graphs of interpreted instances survive a trip to bytes and back, and that damaged
 * input and cyclic graphs are refused with an exception. The fixture defines a node type in a new
 * domain and hooks that domain into BinarySerializer. The serializer's known types are static and
 * outlive a test, so they are forgotten before and after each one.
 */
#include "platform/serial/binary_serializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace {

using serial::BinarySerializer;

std::string ThrownType(const std::vector<uint8_t>& bytes) {
    return testsupport::ThrownType([&] { BinarySerializer::Deserialize(bytes); });
}

class BinarySerializerTest : public ::testing::Test {
protected:
    void SetUp() override {
        BinarySerializer::ForgetTypes();
        domain->DefineTypes("Game", {interp::TypeBuilder("Game", "Node")
                                         .Field("value", "System.Double")
                                         .Field("next", "Game.Node")
                                         .Field("label", "System.String")});
        BinarySerializer::InstallInterpreterHook(*domain);
    }
    void TearDown() override { BinarySerializer::ForgetTypes(); }
    // Built by the initializer, so it exists before SetUp defines types in it, and each test's
    // fixture gets its own domain.
    std::shared_ptr<interp::AppDomain> domain = interp::AppDomain::Create();
};

TEST_F(BinarySerializerTest, NestedInterpretedInstancesRoundTrip) {
    auto head = domain->Instantiate("Game.Node");
    auto tail = domain->Instantiate("Game.Node");
    head->SetField("value", runtime::Box(1.5));
    head->SetField("next", tail);
    tail->SetField("label", runtime::Box(std::string("end")));
    auto copy =
        interp::AsInstance(BinarySerializer::Deserialize(BinarySerializer::Serialize(head)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(runtime::Unbox<double>(copy->GetField("value")), 1.5);
    auto next = interp::AsInstance(copy->GetField("next"));
    ASSERT_TRUE(next);
    // Compares pointers: the copy must have a node of its own, not the original tail.
    EXPECT_NE(next, tail);
    EXPECT_EQ(runtime::TextOf(next->GetField("label")), "end");
    EXPECT_FALSE(next->GetField("next"));
}

TEST_F(BinarySerializerTest, BadInputIsASerializationErrorAndCyclesAreRefused) {
    auto bytes = BinarySerializer::Serialize(domain->Instantiate("Game.Node"));
    const std::string error = "System.Runtime.Serialization.SerializationException";
    // One byte short and, below, one byte too long: both must fail, so the reader has to use up
    // the input exactly.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> trailing = bytes;
    trailing.push_back(0);
    std::vector<uint8_t> unknownKind{99};
    std::vector<uint8_t> hugeText{6, 0xff, 0xff, 0xff, 0x7f};
    for (const auto& input : {truncated, trailing, unknownKind, hugeText, std::vector<uint8_t>{}}) {
        EXPECT_EQ(ThrownType(input), error);
    }
    BinarySerializer::ForgetTypes();
    EXPECT_EQ(ThrownType(bytes), error);  // the type is no longer known

    auto loop = domain->Instantiate("Game.Node");
    loop->SetField("next", loop);
    EXPECT_THROW(BinarySerializer::Serialize(loop), runtime::ManagedError);
    // The node refers to itself through next; clearing the field breaks the cycle so that
    // reference counting can free it.
    loop->SetField("next", nullptr);
}

}  // namespace
