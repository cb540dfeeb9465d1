#include "platform/runtime/decimal.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/culture.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/number_text.h"

namespace runtime {

void PrintTo(const Decimal& d, std::ostream* os) {
    *os << d.ToString(CultureInfo::InvariantCulture());
}

namespace {

Decimal D(std::string_view text) {
    Decimal d;
    EXPECT_EQ(Decimal::TryParse(text, NumberStyles::Number, CultureInfo::InvariantCulture(), d),
              ParseStatus::Ok)
        << text;
    return d;
}

std::string T(const Decimal& d) {
    return d.ToString(CultureInfo::InvariantCulture());
}

struct ArithmeticCase {
    const char* a;
    char op;
    const char* b;
    const char* expected;
};

Decimal Apply(const Decimal& a, char op, const Decimal& b) {
    switch (op) {
        case '+':
            return a + b;
        case '-':
            return a - b;
        case '*':
            return a * b;
        case '/':
            return a / b;
        case '%':
            return a % b;
    }
    ADD_FAILURE() << "bad op " << op;
    return Decimal();
}

TEST(Decimal, ArithmeticKeepsScalesAndRoundsHalfToEven) {
    const ArithmeticCase cases[] = {
        {"1.0", '+', "1.00", "2.00"},
        {"0.1", '-', "0.3", "-0.2"},
        {"1", '-', "1.00", "0.00"},
        {"1.5", '*', "2", "3.0"},
        {"1.0", '*', "1.0", "1.00"},
        {"-2.5", '*', "-4", "10.0"},
        {"1", '/', "3", "0.3333333333333333333333333333"},
        {"2", '/', "3", "0.6666666666666666666666666667"},
        {"10", '/', "3", "3.3333333333333333333333333333"},
        {"100", '/', "3", "33.333333333333333333333333333"},
        {"1.00", '/', "2", "0.50"},
        {"1", '/', "8", "0.125"},
        {"6", '/', "0.5", "12"},
        {"0", '/', "5", "0"},
        {"-1", '/', "4", "-0.25"},
        {"5.5", '%', "2", "1.5"},
        {"-5.5", '%', "2", "-1.5"},
        {"10", '%', "3.0", "1.0"},
        {"7", '%', "-3", "1"},
        // Products below the 28th place round half to even.
        {"0.0000000000000001", '*', "0.0000000000000001", "0.0000000000000000000000000000"},
        {"0.00000000000001", '*', "0.000000000000025", "0.0000000000000000000000000002"},
        {"0.00000000000001", '*', "0.000000000000035", "0.0000000000000000000000000004"},
        {"0.00000000000001", '*', "0.0000000000000351", "0.0000000000000000000000000004"},
        // Sums too wide for 96 bits lose fraction digits.
        {"79228162514264337593543950334", '+', "0.4", "79228162514264337593543950334"},
        {"79228162514264337593543950334", '+', "0.5", "79228162514264337593543950334"},
        {"79228162514264337593543950333", '+', "0.5", "79228162514264337593543950334"},
        {"79228162514264337593543950335", '/', "1", "79228162514264337593543950335"},
        {"79228162514264337593543950335", '/', "10", "7922816251426433759354395033.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T(Apply(D(c.a), c.op, D(c.b))), c.expected) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST(Decimal, OverflowAndDivisionByZeroRaise) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* type;
    };
    const Case cases[] = {
        {"79228162514264337593543950335", '+', "1", "System.OverflowException"},
        {"79228162514264337593543950335", '+', "0.5", "System.OverflowException"},
        {"-79228162514264337593543950335", '-', "1", "System.OverflowException"},
        {"79228162514264337593543950335", '*', "1.1", "System.OverflowException"},
        {"79228162514264337593543950335", '/', "0.5", "System.OverflowException"},
        {"1", '/', "0", "System.DivideByZeroException"},
        {"1", '/', "0.000", "System.DivideByZeroException"},
        {"1", '%', "0", "System.DivideByZeroException"},
    };
    for (const auto& c : cases) {
        try {
            Apply(D(c.a), c.op, D(c.b));
            ADD_FAILURE() << c.a << ' ' << c.op << ' ' << c.b << " did not throw";
        } catch (const ManagedError& e) {
            EXPECT_EQ(e.exception()->TypeName(), c.type) << c.a << ' ' << c.op << ' ' << c.b;
        }
    }
}

TEST(Decimal, ComparesNumbersAcrossScales) {
    EXPECT_EQ(D("1.0"), D("1.00"));
    EXPECT_EQ(D("1.0").GetHashCode(), D("1.00").GetHashCode());
    EXPECT_EQ(D("0"), -D("0.0"));
    EXPECT_LT(D("-0.5"), D("0.25"));
    EXPECT_LT(D("-1.5"), D("-1.25"));
    EXPECT_GT(D("10"), D("9.99999999999999999999999999"));
    EXPECT_NE(D("0.1"), D("0.1000000000000000000000000001"));
}

TEST(Decimal, IncrementsAndNegationKeepTheScale) {
    EXPECT_EQ(T(D("1.50") + Decimal(1)), "2.50");
    EXPECT_EQ(T(-D("1.50")), "-1.50");
    EXPECT_EQ(T(-D("0.00")), "0.00");
}

TEST(Decimal, BitsRoundTripAndBadFlagsStillYieldANumber) {
    Decimal d = D("-123.4500");
    EXPECT_EQ(T(Decimal::FromBits(d.GetBits())), "-123.4500");
    EXPECT_EQ(d.GetBits()[3], 0x80040000u);
    EXPECT_EQ(Decimal::FromBits({1, 0, 0, 0x00FF0000u}).Scale(), 28);
    EXPECT_THROW(Decimal::FromParts(1, 0, 0, false, 29), ManagedError);
}

TEST(Decimal, ParsesTheNumberStyleAndRoundsExcessDigits) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: format error, "overflow": overflow
    };
    const Case cases[] = {
        {"  -1,234.50 ", "-1234.50"},
        {"1.5-", "-1.5"},
        {"+.5", "0.5"},
        {"5.", "5"},
        {"0.000", "0.000"},
        {"-0", "0"},
        {"0.00000000000000000000000000000000", "0.0000000000000000000000000000"},
        {"7.9228162514264337593543950335", "7.9228162514264337593543950335"},
        {"7.9228162514264337593543950336", "7.922816251426433759354395034"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
        {"0.000000000000000000000000000250000000000000000000000000000000000000000000000001",
         "0.0000000000000000000000000003"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"79228162514264337593543950336", "overflow"},
        {"79228162514264337593543950335.5", "overflow"},
        {"1e5", nullptr},
        {",5", nullptr},
        {"1.5.0", nullptr},
        {"- 1", nullptr},
        {"-1-", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        Decimal d;
        auto status =
            Decimal::TryParse(c.text, NumberStyles::Number, CultureInfo::InvariantCulture(), d);
        if (!c.expected) {
            EXPECT_EQ(status, ParseStatus::Format) << c.text;
        } else if (std::string(c.expected) == "overflow") {
            EXPECT_EQ(status, ParseStatus::Overflow) << c.text;
        } else {
            ASSERT_EQ(status, ParseStatus::Ok) << c.text;
            EXPECT_EQ(T(d), c.expected) << c.text;
        }
    }
}

TEST(Decimal, TextFollowsTheCulture) {
    auto de = CultureInfo::Get("de-DE");
    EXPECT_EQ(D("-1.50").ToString(*de), "-1,50");
    Decimal d;
    ASSERT_EQ(Decimal::TryParse("1.234,5", NumberStyles::Number, *de, d), ParseStatus::Ok);
    EXPECT_EQ(T(d), "1234.5");
}

}  // namespace
}  // namespace runtime
