/*
 * Checks that interpreted code can call the JSON mapper's generic ToObject and get instances of
 * interpreted types back. The fixture defines two such types in a new domain, installs the hook
 * and looks up ToObject. Read then closes it over a type, calls it on the interpreter's stack and
 * takes the result from the operand's slot. Importers registered with JsonMapper are shared by the
 * whole process, so they are cleared before and after each test.
 */
#include "platform/json/json_interp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/json/json_mapper.h"
#include "platform/runtime/exception.h"
#include "tests/support/slot_calls.h"
#include "tests/support/thrown.h"

namespace {

using testsupport::ThrownType;

class JsonInterpreterHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        json::JsonMapper::UnregisterAll();
        domain = interp::AppDomain::Create();
        domain->DefineTypes("Hot",
                            {interp::TypeBuilder("Hot", "Pet").Field("name", "System.String"),
                             interp::TypeBuilder("Hot", "Player")
                                 .Field("name", "System.String")
                                 .Field("level", "System.Int32")
                                 .Field("speed", "System.Single")
                                 .Field("alive", "System.Boolean")
                                 .Field("pet", "Hot.Pet")
                                 .Field("pets", "Hot.Pet[]")
                                 .Field("count", "System.Int32", true)});
        json::InstallInterpreterHook(*domain);
        json::InstallInterpreterHook(*domain);  // a second call adds nothing
        // Looked up after the hook is installed. This is the open generic method with one
        // parameter; Read gives it its type argument.
        toObject = domain->GetType(json::kMapperTypeName)->GetMethod("ToObject", 1);
    }
    // Removes what a test registered, such as the importer that doubles floats, so that later
    // tests don't read with it.
    void TearDown() override { json::JsonMapper::UnregisterAll(); }

    // Calls ToObject<T>(text) the way interpreted code does.
    runtime::Object Read(const char* typeName, const std::string& text) {
        auto& intp = domain->CurrentInterpreter();
        testsupport::StackMark restore(intp);
        auto constructed = toObject->MakeGenericMethod({domain->GetType(typeName)});
        testsupport::SlotCall call(intp);
        // The one operand is replaced by the one result, so the call must return base + 1. EXPECT
        // is used because gtest's fatal ASSERT can't appear in a function that returns a value.
        EXPECT_EQ(call.Object(runtime::Box(text)).Call(*constructed), call.base() + 1);
        return intp.ToObject(call.base());
    }

    std::shared_ptr<interp::AppDomain> domain;
    interp::IMethodPtr toObject;
};

TEST_F(JsonInterpreterHookTest, InterpretedClassesAreReadFieldByField) {
    // The mapper's tables apply to the fields too.
    json::JsonMapper::RegisterImporter<double, float>(
        [](const double& d) { return static_cast<float>(d * 2); });
    // "unknown" matches no field and must be skipped whole, its array included. "count" matches
    // only a static field.
    auto player = interp::AsInstance(Read("Hot.Player", R"({
        "name": "Ann", "level": 7, "speed": 1.25, "alive": true, "unknown": [1, 2],
        "pet": {"name": "Rex"}, "pets": [{"name": "A"}, null], "count": 99})"));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->Type()->FullName(), "Hot.Player");
    EXPECT_EQ(runtime::TextOf(player->GetField("name")), "Ann");
    EXPECT_EQ(runtime::Unbox<int32_t>(player->GetField("level")), 7);
    EXPECT_EQ(runtime::Unbox<float>(player->GetField("speed")), 2.5f);
    EXPECT_EQ(runtime::Unbox<bool>(player->GetField("alive")), true);
    auto pet = interp::AsInstance(player->GetField("pet"));
    ASSERT_TRUE(pet);
    EXPECT_EQ(runtime::TextOf(pet->GetField("name")), "Rex");
    auto pets = std::dynamic_pointer_cast<const interp::ManagedArray>(player->GetField("pets"));
    ASSERT_TRUE(pets);
    ASSERT_EQ(pets->Length(), 2u);
    EXPECT_EQ(runtime::TextOf(interp::AsInstance(pets->Get(0))->GetField("name")), "A");
    // A null element stays null in the array and still counts towards its length of 2.
    EXPECT_EQ(pets->Get(1), nullptr);
    // Static fields are not members of the object.
    EXPECT_NE(runtime::Unbox<int32_t>(player->Type()->StaticInstance()->GetField("count")), 99);
    // A null document gives a null reference, not an instance with empty fields.
    EXPECT_EQ(Read("Hot.Player", "null"), nullptr);
}

TEST_F(JsonInterpreterHookTest, BadInputIsTheMappersError) {
    struct Case {
        const char* type;
        const char* text;
        const char* error;
    };
    // The cases run from text that doesn't parse, through JSON of the wrong kind for the type or
    // field, to 1e12, which is a number but beyond the range of a 32-bit int.
    std::vector<Case> cases{
        {"Hot.Player", "{", "System.FormatException"},
        {"Hot.Player", "[]", "System.InvalidCastException"},
        {"Hot.Player", R"({"level": "7"})", "System.InvalidCastException"},
        {"Hot.Player", R"({"level": 1e12})", "System.OverflowException"},
        {"Hot.Player", R"({"pets": {}})", "System.InvalidCastException"},
        {"System.Int32", "true", "System.InvalidCastException"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownType([&] { Read(c.type, c.text); }), c.error) << c.text;
    // Shows that the System.Int32 case above failed because of its input: the same call with a
    // number succeeds.
    EXPECT_EQ(runtime::Unbox<int32_t>(Read("System.Int32", "5")), 5);
}

}  // namespace
