// Text forms, the text constructors, hashing and the asymmetric Equals of the protected numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/debug.h"
#include "protected_values/QnValue.h"
#include "tests/platform/runtime/culture_guard.h"

namespace Quarn::AntiCheat {
namespace {

const std::string kError = "<color=#db4259>[Quarn Error]</color> ";

TEST(QnText, ToStringPerType) {
    struct Case {
        std::string got;
        const char* expected;
    };
    const Case cases[] = {
        {QnInt(-42).ToString(), "-42"},
        {QnLong(std::numeric_limits<int64_t>::min()).ToString(), "-9223372036854775808"},
        {QnUInt(-1).ToString(), "4294967295"},
        {QnULong(-1).ToString(), "18446744073709551615"},
        {QnByte(300).ToString(), "255"},
        {QnSByte(-128).ToString(), "-128"},
        {QnShort(int16_t{-7}).ToString(), "-7"},
        {QnUShort(uint16_t{65535}).ToString(), "65535"},
        {QnChar(u'A').ToString(), "A"},
        {QnChar(0x4E2D).ToString(), "\u4e2d"},
        {QnFloat(1.0f / 3.0f).ToString(), "0.3333333"},
        {QnFloat(1e-5f).ToString(), "1E-05"},
        {QnFloat(std::numeric_limits<float>::quiet_NaN()).ToString(), "NaN"},
        {QnDouble(1.0 / 3.0).ToString(), "0.333333333333333"},
        {QnDouble(0.1).ToString(), "0.1"},
        {QnDouble(1e15).ToString(), "1E+15"},
        {QnDecimal(runtime::Parse<runtime::Decimal>("-1.50")).ToString(), "-1.50"},
        {QnDecimal().ToString(), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(QnText, TextConstructorsReadTheCurrentCulture) {
    engine::ScopedLogCapture log;
    EXPECT_EQ(static_cast<int32_t>(QnInt(" -42 ")), -42);
    EXPECT_EQ(static_cast<int32_t>(QnInt("+7")), 7);
    EXPECT_EQ(static_cast<uint64_t>(QnULong("18446744073709551615")), 18446744073709551615u);
    EXPECT_EQ(static_cast<uint8_t>(QnByte("255")), 255);
    EXPECT_EQ(static_cast<int32_t>(QnChar("A")), 'A');
    EXPECT_EQ(static_cast<int32_t>(QnChar("\u00e9")), 0xE9);
    EXPECT_EQ(static_cast<float>(QnFloat("1,234.5")), 1234.5f);
    EXPECT_EQ(static_cast<double>(QnDouble("-1.5e3")), -1500.0);
    EXPECT_TRUE(std::isinf(static_cast<double>(QnDouble("-Infinity"))));
    EXPECT_EQ(QnDecimal("  1,000.50- ").ToString(), "-1000.50");
    EXPECT_EQ(QnDecimal(std::string("2.0")).ToString(), "2.0");
    EXPECT_TRUE(log->Texts().empty());
}

TEST(QnText, TextThatDoesNotParseLogsAndHoldsZero) {
    struct Case {
        std::function<std::string()> make;  // the held value's text
        const char* message;
    };
    const Case cases[] = {
        {[] { return QnInt("12a").ToString(); }, "无法将12a变为System.Int32,已改为0"},
        {[] { return QnInt(static_cast<const char*>(nullptr)).ToString(); },
         "无法将变为System.Int32,已改为0"},
        {[] { return QnInt("").ToString(); }, "无法将变为System.Int32,已改为0"},
        {[] { return QnInt("2147483648").ToString(); }, "无法将2147483648变为System.Int32,已改为0"},
        {[] { return QnInt("1.0").ToString(); }, "无法将1.0变为System.Int32,已改为0"},
        {[] { return QnUInt("-1").ToString(); }, "无法将-1变为System.UInt32,已改为0"},
        {[] { return QnByte("256").ToString(); }, "无法将256变为System.Byte,已改为0"},
        {[] { return QnLong("1,000").ToString(); }, "无法将1,000变为System.Int64,已改为0"},
        {[] { return QnFloat("abc").ToString(); }, "无法将abc变为System.Single,已改为0"},
        {[] { return QnFloat("1e39").ToString(); }, "无法将1e39变为System.Single,已改为0"},
        {[] { return QnDecimal("1e5").ToString(); }, "无法将1e5变为System.Decimal,已改为0"},
    };
    for (const auto& c : cases) {
        engine::ScopedLogCapture log;
        EXPECT_EQ(c.make(), "0") << c.message;
        EXPECT_EQ(log->Texts(), std::vector<std::string>{kError + c.message});
    }
    for (const char* text : {"AB", ""}) {
        engine::ScopedLogCapture log;
        EXPECT_EQ(static_cast<int32_t>(QnChar(text)), 0) << text;
        EXPECT_EQ(log->Texts(),
                  std::vector<std::string>{kError + "无法将" + text + "变为System.Char,已改为0"});
    }
}

TEST(QnText, FloatTextKeepsSevenDigitsSoARoundTripMoves) {
    QnFloat third = 1.0f / 3.0f;
    std::string text = third.ToString();
    EXPECT_EQ(text, "0.3333333");
    QnFloat back(text);
    EXPECT_NE(static_cast<float>(back), static_cast<float>(third));
    EXPECT_TRUE(back != third);
}

TEST(QnText, AnotherCultureWritesAndReadsItsOwnSeparators) {
    CultureGuard de("de-DE");
    engine::ScopedLogCapture log;
    EXPECT_EQ(QnFloat(1.5f).ToString(), "1,5");
    EXPECT_EQ(QnDouble(-0.25).ToString(), "-0,25");
    EXPECT_EQ(QnDecimal(runtime::Parse<runtime::Decimal>("-1,50")).ToString(), "-1,50");
    EXPECT_EQ(static_cast<float>(QnFloat("1,5")), 1.5f);
    EXPECT_EQ(static_cast<double>(QnDouble("1.234,5")), 1234.5);
    EXPECT_EQ(QnDecimal("1.000,25").ToString(), "1000,25");
    EXPECT_EQ(static_cast<int32_t>(QnInt(" -42 ")), -42);
    EXPECT_TRUE(log->Texts().empty());
    // The invariant form is a different number here: "1.5" reads as 15 (a group separator).
    EXPECT_EQ(static_cast<float>(QnFloat("1.5")), 15.0f);
    QnFloat f = 2.75f;
    EXPECT_EQ(static_cast<float>(QnFloat(f.ToString())), 2.75f);
}

TEST(QnEquals, TheAsymmetricCases) {
    auto text = runtime::Box("text");
    struct Case {
        const char* what;
        bool got, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"QnLong 0 vs a text", QnLong(0).Equals(text), true},
        {"QnLong 0 vs null", QnLong(0).Equals(nullptr), true},
        {"QnLong 5 vs a text", QnLong(5).Equals(text), false},
        {"QnLong 0 vs boxed long 5 (another type)", QnLong(0).Equals(runtime::Box(int64_t{5})),
         true},
        {"QnLong 5 vs boxed long 5 (another type)", QnLong(5).Equals(runtime::Box(int64_t{5})),
         false},
        {"QnLong 5 vs QnLong 5", QnLong(5).Equals(Box(QnLong(5))), true},
        {"QnInt 0 vs a text", QnInt(0).Equals(text), false},
        {"QnInt 0 vs null", QnInt(0).Equals(nullptr), false},
        {"QnInt 0 vs int 0", QnInt(0).Equals(runtime::Box(0)), true},
        {"QnInt 5 vs int 5", QnInt(5).Equals(runtime::Box(5)), true},
        {"QnInt 5 vs int 6", QnInt(5).Equals(runtime::Box(6)), false},
        {"QnInt 5 vs long 5", QnInt(5).Equals(runtime::Box(int64_t{5})), false},
        {"QnInt 5 vs QnInt 5", QnInt(5).Equals(Box(QnInt(5))), true},
        {"QnInt 0 vs QnLong 0", QnInt(0).Equals(Box(QnLong(0))), false},
        {"QnFloat NaN vs QnFloat NaN", QnFloat(nan).Equals(Box(QnFloat(nan))), true},
        {"QnFloat 0 vs QnFloat -0", QnFloat(0.0f).Equals(Box(QnFloat(-0.0f))), true},
        {"QnFloat NaN vs a text", QnFloat(nan).Equals(text), false},
        {"QnFloat -0 vs a text", QnFloat(-0.0f).Equals(text), true},
        {"QnDecimal 1.0 vs 1.00",
         QnDecimal(runtime::Parse<runtime::Decimal>("1.0"))
             .Equals(Box(QnDecimal(runtime::Parse<runtime::Decimal>("1.00")))),
         true},
        {"QnChar zero vs null", QnChar(0).Equals(nullptr), true},
        {"QnByte 1 vs QnByte 1 boxed both", runtime::Equals(Box(QnByte(1)), Box(QnByte(1))), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(QnHash, EqualNumbersHashAlike) {
    EXPECT_EQ(QnInt(5).GetHashCode(), 5);
    EXPECT_EQ(QnInt(-1).GetHashCode(), -1);
    EXPECT_EQ(QnLong(5).GetHashCode(), QnLong(5).GetHashCode());
    EXPECT_EQ(QnFloat(0.0f).GetHashCode(), QnFloat(-0.0f).GetHashCode());
    EXPECT_EQ(QnDouble(std::nan("1")).GetHashCode(), QnDouble(-std::nan("2")).GetHashCode());
    EXPECT_EQ(QnDecimal(runtime::Parse<runtime::Decimal>("1.0")).GetHashCode(),
              QnDecimal(runtime::Parse<runtime::Decimal>("1.000")).GetHashCode());
    EXPECT_EQ(QnChar(u'A').GetHashCode(), 0x410041);
}

}  // namespace
}  // namespace Quarn::AntiCheat
