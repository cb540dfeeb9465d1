#include "platform/runtime/culture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace runtime {
namespace {

TEST(FormatGeneral, MatchesTheRuntimesGeneralFormat) {
    struct Case {
        double value;
        int precision;
        const char* expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.1f, 7, "0.1"},
        {1.0f / 3.0f, 7, "0.3333333"},
        {1e7f, 7, "1E+07"},
        {1234567.0f, 7, "1234567"},
        {12345678.0f, 7, "1.234568E+07"},
        {1234566.5f, 7, "1234567"},  // an exact tie rounds away from zero
        {-1234566.5f, 7, "-1234567"},
        {0.99999999, 7, "1"},
        {0.125, 2, "0.13"},  // exact half
        {0.135, 2, "0.14"},  // just above half in binary
        {0.145, 2, "0.14"},  // just below half in binary
        {0.0001, 15, "0.0001"},
        {0.00001, 15, "1E-05"},  // exponent -5 is already scientific
        {0.000015, 15, "1.5E-05"},
        {0.1 + 0.2, 15, "0.3"},
        {1e15, 15, "1E+15"},
        {123456789012345.0, 15, "123456789012345"},
        {-1.5, 15, "-1.5"},
        {-0.0, 15, "0"},
        {1e-300, 15, "1E-300"},
        {1.7976931348623157e308, 15, "1.79769313486232E+308"},
        {std::nan(""), 15, "NaN"},
        {inf, 7, "Infinity"},
        {-inf, 7, "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value, c.precision, CultureInfo::InvariantCulture()), c.expected)
            << c.value;
    }
}

TEST(FormatGeneral, UsesTheCulturesSeparatorAndSigns) {
    auto de = CultureInfo::Get("de-DE");
    EXPECT_EQ(FormatGeneral(1.5, 15, *de), "1,5");
    EXPECT_EQ(FormatGeneral(-0.000015, 15, *de), "-1,5E-05");
    EXPECT_EQ(FormatGeneral(1e20, 15, *de), "1E+20");
    EXPECT_EQ(FormatInteger(int64_t{-42}, *de), "-42");
}

}  // namespace
}  // namespace runtime
