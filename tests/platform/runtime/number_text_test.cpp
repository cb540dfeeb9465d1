#include "platform/runtime/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/runtime/exception.h"
#include "tests/platform/runtime/culture_guard.h"

namespace runtime {
namespace {

template <typename T>
struct Case {
    const char* text;
    std::optional<T> expected;  // nullopt with `overflow` false: a format error
    bool overflow = false;
};

template <typename T>
void Check(const std::vector<Case<T>>& cases, const char* culture = "") {
    auto c = CultureInfo::Get(culture);
    for (const auto& k : cases) {
        T value{};
        ParseStatus status = TryParse(k.text, DefaultStyles<T>(), *c, value);
        if (k.expected) {
            ASSERT_EQ(status, ParseStatus::Ok) << k.text;
            if constexpr (std::is_floating_point_v<T>) {
                if (std::isnan(*k.expected)) {
                    EXPECT_TRUE(std::isnan(value)) << k.text;
                    continue;
                }
            }
            EXPECT_EQ(value, *k.expected) << k.text;
        } else {
            EXPECT_EQ(status, k.overflow ? ParseStatus::Overflow : ParseStatus::Format) << k.text;
        }
    }
}

TEST(NumberText, IntegersReadTheIntegerStyle) {
    Check<int32_t>({
        {" -42 ", -42},
        {"\t+7\n", 7},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483647", 2147483647},
        {"000000000000000000000000000012", 12},
        {"2147483648", std::nullopt, true},
        {"-2147483649", std::nullopt, true},
        {"12a", std::nullopt},
        {"1,000", std::nullopt},
        {"1.0", std::nullopt},
        {"- 1", std::nullopt},
        {"1-", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
    });
    Check<uint32_t>({{"4294967295", 4294967295u}, {"-0", 0u}, {"-1", std::nullopt, true}});
    Check<uint8_t>({{"255", 255}, {"256", std::nullopt, true}});
    Check<int8_t>({{"-128", -128}, {"128", std::nullopt, true}});
    Check<int16_t>({{"-32768", -32768}, {"32768", std::nullopt, true}});
    Check<uint16_t>({{"65535", 65535}, {"65536", std::nullopt, true}});
    Check<int64_t>({{"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                    {"9223372036854775808", std::nullopt, true}});
    Check<uint64_t>({{"18446744073709551615", std::numeric_limits<uint64_t>::max()},
                     {"18446744073709551616", std::nullopt, true},
                     {"99999999999999999999999", std::nullopt, true}});
}

TEST(NumberText, IntegerWithAFractionMustHaveZerosThere) {
    int32_t v = 0;
    EXPECT_EQ(TryParse("1.00", NumberStyles::Number, CultureInfo::InvariantCulture(), v),
              ParseStatus::Ok);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(TryParse("1.5", NumberStyles::Number, CultureInfo::InvariantCulture(), v),
              ParseStatus::Overflow);
}

TEST(NumberText, FloatingPointReadsFloatWithThousands) {
    const float inf = std::numeric_limits<float>::infinity();
    Check<float>({
        {"1,234.5", 1234.5f},
        {" -1.5E+3 ", -1500.0f},
        {".5", 0.5f},
        {"0.1", 0.1f},
        {"1e-50", 0.0f},
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
        {"infinity", inf},
        {" -Infinity ", -inf},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"1e39", std::nullopt, true},
        {"5e", std::nullopt},
        {"1 000", std::nullopt},
        {",5", std::nullopt},
        {"0x10", std::nullopt},
    });
    Check<double>({
        {"0.1", 0.1},
        {"1e308", 1e308},
        {"1e309", std::nullopt, true},
        {"-1e-400", -0.0},
    });
}

TEST(NumberText, ReadsInTheGivenCulture) {
    Check<float>({{"1.234,5", 1234.5f}, {"1,5", 1.5f}, {"1.5", 15.0f}}, "de-DE");
    Check<double>({{"1 234,5", 1234.5}, {"-0,25", -0.25}}, "fr-FR");
    Check<int32_t>({{"-7", -7}}, "de-DE");
}

TEST(NumberText, ParseThrowsTheRuntimesErrors) {
    try {
        Parse<int32_t>("x");
        FAIL();
    } catch (const ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "System.FormatException");
    }
    try {
        Parse<uint8_t>("300");
        FAIL();
    } catch (const ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "System.OverflowException");
        EXPECT_EQ(e.exception()->Message(),
                  "Value was either too large or too small for an unsigned byte.");
    }
    CultureGuard de("de-DE");
    EXPECT_EQ(Parse<double>("2,5"), 2.5);
    EXPECT_EQ(Parse<Decimal>("-1,50").ToString(), "-1,50");
}

TEST(NumberText, BooleansAndCharacters) {
    EXPECT_TRUE(ParseBoolean(" true "));
    EXPECT_TRUE(ParseBoolean("TRUE"));
    EXPECT_FALSE(ParseBoolean("False"));
    EXPECT_THROW(ParseBoolean("yes"), ManagedError);
    EXPECT_EQ(ParseChar("A"), u'A');
    EXPECT_EQ(ParseChar("\u00e9"), u'\u00e9');
    EXPECT_EQ(ParseChar("\u4e2d"), u'\u4e2d');
    EXPECT_THROW(ParseChar("ab"), ManagedError);
    EXPECT_THROW(ParseChar(""), ManagedError);
    EXPECT_THROW(ParseChar("\U0001F600"), ManagedError);  // two UTF-16 units
    EXPECT_THROW(ParseChar("\xC3"), ManagedError);        // truncated sequence
    EXPECT_EQ(ToText(u'\u00e9'), "\u00e9");
    EXPECT_EQ(ToText(char16_t{0xD800}), "\uFFFD");
    EXPECT_EQ(ToText(true), "True");
}

TEST(NumberText, TextOfNumbersFollowsTheCulture) {
    auto de = CultureInfo::Get("de-DE");
    EXPECT_EQ(ToText(1.0f / 3.0f, *de), "0,3333333");
    EXPECT_EQ(ToText(1.0 / 3.0, *de), "0,333333333333333");
    EXPECT_EQ(ToText(int8_t{-5}, *de), "-5");
    EXPECT_EQ(ToText(uint64_t{18446744073709551615u}, *de), "18446744073709551615");
}

}  // namespace
}  // namespace runtime
