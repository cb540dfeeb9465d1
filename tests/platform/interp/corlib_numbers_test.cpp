// The primitives' text, parsing and comparison, System.Char and System.Math through the slot
// stack (primitive receivers by reference, out parameters through references).
#include <cmath>

#include "tests/platform/interp/corlib_test_util.h"

namespace interp::testing {
namespace {

using NumberTest = CorlibTest;

// The parameter type turns integer literals into doubles: D(1) boxes 1.0, where passing 1 straight
// to Box would not select a double.
runtime::Object D(double v) {
    return runtime::Box(v);
}

// Runs a table of values and format strings through ToString. The receiver's type is named
// separately from the box, because small types such as Byte and Char are passed here as plain
// integer boxes and only the named type decides how they print.
TEST_F(NumberTest, ToStringFormatsAsTheRuntimeDoes) {
    struct Case {
        const char* type;
        runtime::Object value;
        const char* format;  // null: ToString()
        const char* expected;
    };
    // Without a format, a double shows up to 15 significant digits and a float up to 7, which
    // hides the binary error of 0.1 + 0.2, while "R" shows it. "F2" turns 1.005 into 1.01 although
    // its binary value lies slightly below the half, so rounding works on the decimal digits. In
    // "0,,.0" each comma before the point divides by a thousand: 1234567 becomes 1.234567 and
    // prints as 1.2. "G2" switches to an exponent for 100 because its three integer digits exceed
    // the precision.
    const Case cases[] = {
        {"System.Single", runtime::Box(0.1f + 0.2f), nullptr, "0.3"},
        {"System.Double", D(1 / 3.0), nullptr, "0.333333333333333"},
        {"System.Double", D(1e20), nullptr, "1E+20"},
        {"System.Double", D(-0.0), nullptr, "0"},
        {"System.Double", D(0.1 + 0.2), "R", "0.30000000000000004"},
        {"System.Double", D(2.345), "F2", "2.35"},
        {"System.Double", D(1.005), "F2", "1.01"},
        {"System.Double", D(-0.001), "F2", "0.00"},
        {"System.Double", D(1234567.891), "N", "1,234,567.89"},
        {"System.Double", D(12345.678), "E", "1.234568E+004"},
        {"System.Double", D(0.00012), "e2", "1.20e-004"},
        {"System.Double", D(0.1234), "P", "12.34 %"},
        {"System.Double", D(1234.5), "#,##0.00", "1,234.50"},
        {"System.Double", D(0.5), "#.##", ".5"},
        {"System.Double", D(-1.5), "0.00;(0.00)", "(1.50)"},
        {"System.Double", D(123456789.0), "G3", "1.23E+08"},
        {"System.Double", D(std::nan("")), "F2", "NaN"},
        {"System.Int32", I(5), "00.0", "05.0"},
        {"System.Int32", I(-5), "$0", "-$5"},
        {"System.Int32", I(42), "X8", "0000002A"},
        {"System.Int32", I(-1), "X", "FFFFFFFF"},
        {"System.Int32", I(1234567), "0,,.0", "1.2"},
        {"System.Int32", I(0), "#", ""},
        {"System.Int32", I(100), "G2", "1E+02"},
        {"System.Int32", I(-7), "D3", "-007"},
        {"System.Int64", runtime::Box(int64_t{-9000000000}), nullptr, "-9000000000"},
        {"System.Byte", I(200), "x", "c8"},
        {"System.Boolean", runtime::Box(true), nullptr, "True"},
        {"System.Char", I('q'), nullptr, "q"},
    };
    for (const auto& c : cases) {
        // A null format selects the overload without parameters, so both entry points are covered
        // by the one table.
        runtime::Object r =
            c.format ? Call(c.type, "ToString", {"System.String"}, c.value, {S(c.format)})
                     : Call(c.type, "ToString", {}, c.value, {});
        EXPECT_EQ(Text(r), c.expected)
            << c.type << " " << Text(c.value) << " " << (c.format ? c.format : "");
    }
    // The "D" format is defined for integers only, so a double must refuse it even when its value
    // is whole.
    auto e = Thrown([&] { Call("System.Double", "ToString", {"System.String"}, D(1), {S("D")}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.FormatException");
}

TEST_F(NumberTest, ParseAndTryParseReadTextAndWriteTheOutParameter) {
    // Spaces around the number are accepted, and "true" is read regardless of case but printed
    // back with C#'s capital letter.
    EXPECT_EQ(Text(Static("System.Int32", "Parse", {"System.String"}, {S(" -42 ")})), "-42");
    EXPECT_EQ(Text(Static("System.Double", "Parse", {"System.String"}, {S("1.5e3")})), "1500");
    EXPECT_EQ(Text(Static("System.Boolean", "Parse", {"System.String"}, {S("true")})), "True");
    struct Bad {
        const char* type;
        const char* text;
        const char* exception;
    };
    // Text that is not a number and a number that does not fit fail with different exceptions. 256
    // is one more than a byte can hold, and 99999999999 exceeds the Int32 maximum of 2147483647.
    for (const auto& b : {Bad{"System.Int32", "x", "System.FormatException"},
                          Bad{"System.Int32", "99999999999", "System.OverflowException"},
                          Bad{"System.Byte", "256", "System.OverflowException"}}) {
        auto e = Thrown([&] { Static(b.type, "Parse", {"System.String"}, {S(b.text)}); });
        ASSERT_TRUE(e) << b.text;
        EXPECT_EQ(e->TypeName(), b.exception) << b.text;
    }
    // A missing string is an argument error and must be told apart from malformed text, so it is
    // checked before any parsing.
    auto nullText = Thrown([&] { Static("System.Int32", "Parse", {"System.String"}, {nullptr}); });
    ASSERT_TRUE(nullText);
    EXPECT_EQ(nullText->TypeName(), "System.ArgumentNullException");

    struct Try {
        const char* type;
        // Held as an object and not as a C string, so that a row can pass a null reference.
        runtime::Object text;
        const char* ok;
        const char* value;
    };
    const Try tries[] = {
        {"System.Int32", S("123"), "True", "123"},
        {"System.Int32", S("12x"), "False", "0"},
        {"System.Int32", nullptr, "False", "0"},
        {"System.Int64", S("-9000000000"), "True", "-9000000000"},
        {"System.Single", S("2.5"), "True", "2.5"},
        {"System.Double", S("abc"), "False", "0"},
        {"System.Boolean", S(" False "), "True", "False"},
        {"System.Char", S("z"), "True", "z"},
    };
    for (const auto& t : tries) {
        // The out slot starts at 77, a value that no row expects. Reading 0 after a failed parse
        // therefore proves that the method wrote the default and did not leave the slot alone.
        std::vector<runtime::Object> args{t.text, I(77)};
        runtime::Object ok =
            Call(Method(t.type, "TryParse", {"System.String", t.type}), nullptr, args);
        EXPECT_EQ(Text(ok), t.ok) << t.type << " " << Text(t.text);
        EXPECT_EQ(Text(args[1]), t.value) << t.type << " " << Text(t.text);
    }
}

TEST_F(NumberTest, ComparisonEqualityAndCharClassification) {
    EXPECT_EQ(Text(Call("System.Int32", "CompareTo", {"System.Int32"}, I(3), {I(5)})), "-1");
    // The box holds -1, but as a UInt32 the same bits mean 4294967295, which is greater than 1. A
    // signed comparison would give -1.
    EXPECT_EQ(Text(Call("System.UInt32", "CompareTo", {"System.UInt32"}, I(-1), {I(1)})), "1");
    // CompareTo needs a total order for sorting, so NaN ranks below every number. For the same
    // reason Equals treats two NaNs as equal, unlike the == operator.
    EXPECT_EQ(Text(Call("System.Double", "CompareTo", {"System.Double"}, D(std::nan("")), {D(1)})),
              "-1");
    EXPECT_EQ(Text(Call("System.Double", "Equals", {"System.Double"}, D(std::nan("")),
                        {D(std::nan(""))})),
              "True");
    EXPECT_EQ(
        Text(Call("System.Int32", "Equals", {"System.Object"}, I(3), {runtime::Box(int64_t{3})})),
        "False");
    EXPECT_EQ(Text(Call("System.Int32", "CompareTo", {"System.Object"}, I(3), {nullptr})), "1");

    struct CharCase {
        const char* member;
        char16_t c;
        const char* expected;
    };
    // The rows include characters outside ASCII, such as the accented letter and the no-break
    // space, so a classification limited to ASCII would fail. The underscore is not a letter in
    // C#'s sense.
    const CharCase chars[] = {
        {"IsDigit", u'7', "True"},       {"IsDigit", u'x', "False"},
        {"IsLetter", u'\u00e9', "True"}, {"IsLetter", u'_', "False"},
        {"IsWhiteSpace", u'\t', "True"}, {"IsWhiteSpace", u'\u00a0', "True"},
        {"IsUpper", u'Q', "True"},       {"IsLower", u'Q', "False"},
        {"IsPunctuation", u'!', "True"}, {"IsLetterOrDigit", u'3', "True"},
    };
    for (const auto& c : chars) {
        // The character is passed as an integer box, and the cast in the failure message prints
        // its code as a number.
        EXPECT_EQ(Text(Static("System.Char", c.member, {"System.Char"}, {I(c.c)})), c.expected)
            << c.member << " " << static_cast<int>(c.c);
    }
    // The result is compared as UTF-8: the two bytes are the encoding of U+00C9, the capital form
    // of the letter passed in.
    EXPECT_EQ(Text(Static("System.Char", "ToUpper", {"System.Char"}, {I(u'\u00e9')})), "\xc3\x89");
    EXPECT_EQ(Text(Static("System.Char", "ToLower", {"System.Char"}, {I('A')})), "a");
}

TEST_F(NumberTest, MathRoundsToEvenAndChecksItsArguments) {
    const std::vector<std::string> d1{"System.Double"};
    struct Round {
        double value;
        const char* expected;
    };
    // Ties go to the even neighbour, so 0.5 gives 0 and both 1.5 and 2.5 give 2. 2.6 is not a tie
    // and rounds up as usual.
    for (const auto& r :
         {Round{0.5, "0"}, Round{1.5, "2"}, Round{2.5, "2"}, Round{-2.5, "-2"}, Round{2.6, "3"}}) {
        EXPECT_EQ(Text(Static("System.Math", "Round", d1, {D(r.value)})), r.expected) << r.value;
    }
    const std::vector<std::string> digits{"System.Double", "System.Int32"};
    // 2.345 is stored slightly above the half, so it goes up to 2.35. 0.125 is exact in binary, so
    // it is a true tie and goes to the even 0.12.
    EXPECT_EQ(Text(Static("System.Math", "Round", digits, {D(2.345), I(2)})), "2.35");
    EXPECT_EQ(Text(Static("System.Math", "Round", digits, {D(0.125), I(2)})), "0.12");
    // The enum value is passed as its number. With 1, rounding away from zero, the same tie gives
    // 0.13.
    EXPECT_EQ(Text(Static("System.Math", "Round",
                          {"System.Double", "System.Int32", "System.MidpointRounding"},
                          {D(0.125), I(2), I(1)})),
              "0.13");
    // Fifteen significant digits of the root are 1.41421356237310, and the final zero is dropped.
    EXPECT_EQ(Text(Static("System.Math", "Sqrt", d1, {D(2)})), "1.4142135623731");
    EXPECT_EQ(Text(Static("System.Math", "Floor", d1, {D(-1.5)})), "-2");
    EXPECT_EQ(
        Text(Static("System.Math", "Atan2", {"System.Double", "System.Double"}, {D(1), D(1)})),
        "0.785398163397448");
    EXPECT_EQ(Text(Static("System.Math", "Max", {"System.Int32", "System.Int32"}, {I(-3), I(2)})),
              "2");
    // As in the UInt32 comparison, -1 stands for the largest value, so the minimum is 2.
    EXPECT_EQ(Text(Static("System.Math", "Min", {"System.UInt32", "System.UInt32"}, {I(-1), I(2)})),
              "2");
    // NaN wins over any number. A plain "greater than" test would return 1 here, because
    // comparisons with NaN are false.
    EXPECT_EQ(Text(Static("System.Math", "Max", {"System.Double", "System.Double"},
                          {D(std::nan("")), D(1)})),
              "NaN");
    EXPECT_EQ(
        Text(Static("System.Math", "Clamp", {"System.Single", "System.Single", "System.Single"},
                    {runtime::Box(5.5f), runtime::Box(0.0f), runtime::Box(1.0f)})),
        "1");
    EXPECT_EQ(Text(Static("System.Math", "Sign", {"System.Int64"}, {runtime::Box(int64_t{-8})})),
              "-1");
    EXPECT_EQ(Text(Static("System.MathF", "Sqrt", {"System.Single"}, {runtime::Box(9.0f)})), "3");
    // The smallest Int32 has no positive counterpart, as 2147483648 is one past the maximum, so
    // Abs must throw instead of returning the negative value.
    auto overflow = Thrown([&] { Static("System.Math", "Abs", {"System.Int32"}, {I(INT32_MIN)}); });
    ASSERT_TRUE(overflow);
    EXPECT_EQ(overflow->TypeName(), "System.OverflowException");
    // The lower bound 5 is above the upper bound 2. The bounds are checked before the value, so no
    // result is produced from them.
    auto clamp = Thrown([&] {
        Static("System.Math", "Clamp", {"System.Int32", "System.Int32", "System.Int32"},
               {I(1), I(5), I(2)});
    });
    ASSERT_TRUE(clamp);
    EXPECT_EQ(clamp->TypeName(), "System.ArgumentException");
}

}  // namespace
}  // namespace interp::testing
