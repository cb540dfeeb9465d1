#include "redirections/RegisterJsonMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/core/InitQuarn.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/json/json_mapper.h"
#include "platform/runtime/culture.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/number_text.h"
#include "protected_values/QnBool.h"
#include "protected_values/QnString.h"
#include "protected_values/QnValue.h"
#include "services/core/BindableProperty.h"
#include "tests/support/thrown.h"

namespace {

using json::JsonMapper;
using Quarn::Core::BindableProperty;
using namespace Quarn::AntiCheat;

template <typename T>
using Holder = std::shared_ptr<BindableProperty<T>>;

using testsupport::ThrownType;

class RegisterJsonMapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        JsonMapper::UnregisterAll();
        auto domain = interp::AppDomain::Create();
        Quarn::Core::RegisterJsonMapper().Register(*domain);
    }
    void TearDown() override {
        JsonMapper::UnregisterAll();
        runtime::CultureInfo::SetCurrentCulture("");
    }
};

TEST_F(RegisterJsonMapperTest, FloatsAreWrittenAsTheirShortText) {
    EXPECT_EQ(JsonMapper::ToJson(0.1f), "0.1");
    EXPECT_EQ(JsonMapper::ToJson(1.0f / 3), "0.3333333");
    // Wherever a float occurs, with at most 7 significant digits; a double keeps its own form.
    EXPECT_EQ(JsonMapper::ToJson(std::vector<float>{0.1f, 16777216.0f, -2.5e-7f}),
              "[0.1,16777220.0,-2.5e-07]");
    EXPECT_EQ(JsonMapper::ToJson(double{0.1f}), "0.10000000149011612");
    EXPECT_EQ(JsonMapper::ToJson(std::numeric_limits<float>::infinity()), "null");
    // The text goes through the current culture both ways, so a comma culture gives the same.
    runtime::CultureInfo::SetCurrentCulture("de-DE");
    EXPECT_EQ(JsonMapper::ToJson(1.5f), "1.5");
}

TEST_F(RegisterJsonMapperTest, FloatsAreReadFromStringsAndNumbers) {
    EXPECT_EQ(JsonMapper::ToObject<float>("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(JsonMapper::ToObject<float>("0.1"), 0.1f);
    EXPECT_EQ(JsonMapper::ToObject<float>("\"2.5\""), 2.5f);
    EXPECT_EQ(JsonMapper::ToObject<std::vector<float>>(R"(["1e3", 3.25, 4])"),
              (std::vector<float>{1000.0f, 3.25f, 4.0f}));
    EXPECT_EQ(ThrownType([] { JsonMapper::ToObject<float>("\"abc\""); }), "System.FormatException");
    runtime::CultureInfo::SetCurrentCulture("de-DE");
    EXPECT_EQ(JsonMapper::ToObject<float>("\"2,5\""), 2.5f);
}

template <typename T>
void ExpectBindableRoundTrip(T value, const std::string& json) {
    auto holder = std::make_shared<BindableProperty<T>>(value);
    EXPECT_EQ(JsonMapper::ToJson(holder), json) << runtime::RuntimeTypeName<T>();
    auto back = JsonMapper::ToObject<Holder<T>>(json);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Value() == value) << runtime::RuntimeTypeName<T>();
    EXPECT_FALSE(back->OnChange);
    // A JSON number is not one of the accepted inputs.
    EXPECT_EQ(ThrownType([] { JsonMapper::ToObject<Holder<T>>("42"); }),
              "System.NotSupportedException");
}

TEST_F(RegisterJsonMapperTest, BindableValuesAreStringsOfTheirText) {
    ExpectBindableRoundTrip<uint8_t>(255, "\"255\"");
    ExpectBindableRoundTrip<int8_t>(-128, "\"-128\"");
    ExpectBindableRoundTrip<int32_t>(42, "\"42\"");
    ExpectBindableRoundTrip<uint32_t>(4000000000u, "\"4000000000\"");
    ExpectBindableRoundTrip<bool>(true, "\"True\"");
    ExpectBindableRoundTrip<int16_t>(-300, "\"-300\"");
    ExpectBindableRoundTrip<uint16_t>(65535, "\"65535\"");
    ExpectBindableRoundTrip<int64_t>(-9000000000, "\"-9000000000\"");
    ExpectBindableRoundTrip<uint64_t>(18446744073709551615u, "\"18446744073709551615\"");
    ExpectBindableRoundTrip<char16_t>(u'\u00e9', "\"\u00e9\"");
    ExpectBindableRoundTrip<double>(0.1, "\"0.1\"");
    ExpectBindableRoundTrip<float>(1.5f, "\"1.5\"");
    ExpectBindableRoundTrip<runtime::Decimal>(runtime::Parse<runtime::Decimal>("1.50"), "\"1.50\"");
    EXPECT_EQ(JsonMapper::ToJson(Holder<int32_t>()), "null");
}

TEST_F(RegisterJsonMapperTest, ObjectBindablesComeBackAsTheirText) {
    struct Case {
        runtime::Object value;
        const char* json;
        const char* text;
    };
    std::vector<Case> cases{{nullptr, "\"null\"", "null"},
                            {runtime::Box(7), "\"7\"", "7"},
                            {runtime::Box("a\"b"), R"("a\"b")", "a\"b"}};
    for (const auto& c : cases) {
        auto holder = std::make_shared<BindableProperty<runtime::Object>>(c.value);
        EXPECT_EQ(JsonMapper::ToJson(holder), c.json);
        auto back = JsonMapper::ToObject<Holder<runtime::Object>>(c.json);
        ASSERT_TRUE(back && back->Value()) << c.json;
        EXPECT_EQ(runtime::Unbox<std::string>(back->Value()), c.text);
    }
}

TEST_F(RegisterJsonMapperTest, BindableTextsUseTheTypesOwnParse) {
    for (const char* text : {"true", "TRUE", "True"})
        EXPECT_TRUE(JsonMapper::ToObject<Holder<bool>>(std::string("\"") + text + "\"")->Value())
            << text;
    EXPECT_FALSE(JsonMapper::ToObject<QnBool>("\"true\""));
    EXPECT_TRUE(JsonMapper::ToObject<QnBool>("\"True\""));

    struct Case {
        const char* what;
        std::function<void()> read;
        const char* error;
    };
    std::vector<Case> cases{
        {"two chars", [] { JsonMapper::ToObject<Holder<char16_t>>("\"ab\""); },
         "System.FormatException"},
        {"no number", [] { JsonMapper::ToObject<Holder<int32_t>>("\"abc\""); },
         "System.FormatException"},
        {"too big", [] { JsonMapper::ToObject<Holder<uint8_t>>("\"256\""); },
         "System.OverflowException"},
        {"yes", [] { JsonMapper::ToObject<Holder<bool>>("\"yes\""); }, "System.FormatException"},
    };
    for (const auto& c : cases) EXPECT_EQ(ThrownType(c.read), c.error) << c.what;
}

TEST_F(RegisterJsonMapperTest, NumbersInsideTheStringsFollowTheCulture) {
    runtime::CultureInfo::SetCurrentCulture("de-DE");
    auto holder = std::make_shared<BindableProperty<float>>(1.5f);
    EXPECT_EQ(JsonMapper::ToJson(holder), "\"1,5\"");
    EXPECT_EQ(JsonMapper::ToObject<Holder<float>>("\"1,5\"")->Value(), 1.5f);
}

// QnString keeps its text under the start-up component's key.
class ProtectedJsonTest : public RegisterJsonMapperTest {
protected:
    void SetUp() override {
        RegisterJsonMapperTest::SetUp();
        go_ = engine::SceneObject::Create("InitQuarn");
        auto init = go_->AddComponent<::InitQuarn>();
        ::InitQuarn::SetInstance(init);
        init->key = "0123456789abcdef";
    }
    void TearDown() override {
        ::InitQuarn::ResetForTests();
        RegisterJsonMapperTest::TearDown();
    }
    std::shared_ptr<engine::SceneObject> go_;
};

template <typename Q, typename V>
void ExpectProtectedRoundTrip(V value, const std::string& json) {
    EXPECT_EQ(JsonMapper::ToJson(Q(value)), json);
    EXPECT_TRUE(JsonMapper::ToObject<Q>(json) == Q(value)) << json;
}

TEST_F(ProtectedJsonTest, ProtectedValuesAreStringsOfTheirText) {
    ExpectProtectedRoundTrip<QnInt>(-7, "\"-7\"");
    ExpectProtectedRoundTrip<QnBool>(true, "\"True\"");
    ExpectProtectedRoundTrip<QnByte>(uint8_t{200}, "\"200\"");
    ExpectProtectedRoundTrip<QnLong>(int64_t{-5000000000}, "\"-5000000000\"");
    ExpectProtectedRoundTrip<QnSByte>(int8_t{-5}, "\"-5\"");
    ExpectProtectedRoundTrip<QnShort>(int16_t{-32768}, "\"-32768\"");
    ExpectProtectedRoundTrip<QnUInt>(uint32_t{4000000000u}, "\"4000000000\"");
    ExpectProtectedRoundTrip<QnULong>(uint64_t{18446744073709551615u}, "\"18446744073709551615\"");
    ExpectProtectedRoundTrip<QnUShort>(uint16_t{65535}, "\"65535\"");
    ExpectProtectedRoundTrip<QnChar>(int32_t{'x'}, "\"x\"");
    ExpectProtectedRoundTrip<QnString>(std::string("h\u00e9"), "\"h\u00e9\"");
    ExpectProtectedRoundTrip<QnFloat>(0.1f, "\"0.1\"");
    ExpectProtectedRoundTrip<QnDecimal>(runtime::Parse<runtime::Decimal>("-3.10"), "\"-3.10\"");
    ExpectProtectedRoundTrip<QnDouble>(0.1, "\"0.1\"");
    // 15 significant digits, as the text has them.
    EXPECT_EQ(JsonMapper::ToJson(QnDouble(1.0 / 3)), "\"0.333333333333333\"");
    EXPECT_EQ(JsonMapper::ToJson(std::vector<QnInt>{QnInt(1), QnInt(2)}), R"(["1","2"])");
    // A text that is missing is the mapper's null (storing and reading it log their errors).
    engine::ScopedLogCapture capture;
    EXPECT_EQ(JsonMapper::ToJson(QnString(std::nullopt)), "null");
}

TEST_F(ProtectedJsonTest, ProtectedNumbersFollowTheCulture) {
    runtime::CultureInfo::SetCurrentCulture("de-DE");
    EXPECT_EQ(JsonMapper::ToJson(QnDouble(2.25)), "\"2,25\"");
    EXPECT_EQ(static_cast<double>(JsonMapper::ToObject<QnDouble>("\"2,25\"")), 2.25);
}

TEST_F(ProtectedJsonTest, AProtectedTextThatDoesNotParseGivesZeroAndOneErrorLine) {
    engine::ScopedLogCapture capture;
    QnInt v = JsonMapper::ToObject<QnInt>("\"abc\"");
    EXPECT_EQ(static_cast<int32_t>(v), 0);
    EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), 1u);
    EXPECT_TRUE(capture->Contains("abc"));
    // Only strings are accepted.
    EXPECT_EQ(ThrownType([] { JsonMapper::ToObject<QnInt>("-7"); }),
              "System.NotSupportedException");
}

}  // namespace
