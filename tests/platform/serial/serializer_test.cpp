/*
 * Checks a static table of readers keyed by type name: Deserialize finds the reader for the type's
 * full name and hands it the type and the stream. It also checks the objects that wrap a type or a
 * stream. The registrations are static, so the fixture clears them before and after each test.
 */
#include "platform/serial/serializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace {

using testsupport::ThrownType;

class SerializerTest : public ::testing::Test {
protected:
    void SetUp() override {
        serial::Serializer::UnregisterAll();
        domain = interp::AppDomain::Create();
        domain->DefineTypes("Hot", {interp::TypeBuilder("Hot", "Msg")});
    }
    void TearDown() override { serial::Serializer::UnregisterAll(); }
    std::shared_ptr<interp::AppDomain> domain;
};

TEST_F(SerializerTest, ReadsWithTheReaderOfTheTypesName) {
    std::string seen;
    serial::Serializer::RegisterReader(
        "Hot.Msg", [&](const interp::IType& type, runtime::Stream& source) {
            seen = type.FullName();
            std::vector<uint8_t> buffer(8);
            // Read returns how many bytes it got: asked for 8, it gives 2 here, so only the first
            // n bytes of the buffer become text.
            int32_t n = source.Read(buffer, 0, 8);
            return runtime::Box(std::string(buffer.begin(), buffer.begin() + n));
        });
    runtime::MemoryStream stream({'h', 'i'}, false);
    auto result = serial::Serializer::Deserialize(*domain->GetType("Hot.Msg"), stream);
    EXPECT_EQ(seen, "Hot.Msg");
    EXPECT_EQ(runtime::TextOf(result), "hi");
}

TEST_F(SerializerTest, RefusesTypesWithoutReaderAndUnreadableStreams) {
    runtime::MemoryStream stream({1});
    EXPECT_EQ(
        ThrownType([&] { serial::Serializer::Deserialize(*domain->GetType("Hot.Msg"), stream); }),
        "System.InvalidOperationException");
    // With a reader in place the next error must come from the disposed stream. This reader never
    // touches the stream, so Deserialize itself has to refuse it.
    serial::Serializer::RegisterReader(
        "Hot.Msg", [](const interp::IType&, runtime::Stream&) { return runtime::Object(); });
    stream.Dispose();
    EXPECT_EQ(
        ThrownType([&] { serial::Serializer::Deserialize(*domain->GetType("Hot.Msg"), stream); }),
        "System.NotSupportedException");
}

TEST_F(SerializerTest, TypeAndStreamObjectsCarryWhatTheyWereMadeOf) {
    auto type = domain->GetType("Hot.Msg");
    auto stream = std::make_shared<runtime::MemoryStream>();
    EXPECT_EQ(serial::TypeOf(serial::TypeObject(type)), type);
    EXPECT_EQ(serial::StreamOf(serial::StreamObject(stream)), stream);
    // An object of another kind unwraps to null, even text that equals a type's name.
    EXPECT_EQ(serial::TypeOf(runtime::Box("Hot.Msg")), nullptr);
    EXPECT_EQ(serial::StreamOf(serial::TypeObject(type)), nullptr);
    EXPECT_EQ(serial::TypeObject(nullptr), nullptr);
}

}  // namespace
