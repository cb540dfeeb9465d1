// String, StringBuilder and Console members called through the slot stack.
#include <cstdio>

#include "tests/platform/interp/corlib_test_util.h"

namespace interp::testing {
namespace {

// Builds a System.Char[] from UTF-16 units, so a character outside the basic plane would fill two
// elements. An empty view gives an array of length zero, which the whitespace Split case relies
// on.
runtime::Object Chars(std::u16string_view s) {
    auto a = std::make_shared<ManagedArray>("System.Char", s.size());
    // Each element is boxed as an int32 holding the code unit, the same form in which the tests
    // pass a single System.Char argument, such as I('!').
    for (size_t i = 0; i < s.size(); ++i) a->Set(i, runtime::Box(static_cast<int32_t>(s[i])));
    return a;
}
// Null items are stored as they are, which lets the Join test place a null between two strings.
runtime::Object Strings(std::vector<runtime::Object> items) {
    auto a = std::make_shared<ManagedArray>("System.String", items.size());
    for (size_t i = 0; i < items.size(); ++i) a->Set(i, items[i]);
    return a;
}
// An empty element shows as two bars in a row, so "a|b||c" means four elements with the third one
// empty.
std::string Joined(const runtime::Object& arr) {
    return JoinedElements(arr, "|");
}

using StringTest = CorlibTest;

// Table test of instance members: each row gives a receiver, arguments and the expected result as
// text. Positions count UTF-16 units although the literals are UTF-8. In mixed, '!' is at unit 8
// but at byte 11, so an index taken from bytes would fail.
TEST_F(StringTest, MembersCountUtf16UnitsAndKeepCSharpSemantics) {
    struct Case {
        const char* name;
        std::vector<std::string> params;
        runtime::Object self;
        std::vector<runtime::Object> args;
        std::string expected;
    };
    const std::string str = "System.String";
    // "h\u00e9llo \U0001F600!" is 9 UTF-16 units: the emoji takes two.
    auto mixed = S("h\xc3\xa9llo \xf0\x9f\x98\x80!");
    // Some rows pin edges. IndexOf("bc", 2) skips the match at 1 and finds the one at 4;
    // Substring(3) of a three-unit string is valid and empty; a null replacement deletes the
    // matches; ToUpper leaves the sharp s alone. CompareTo puts "abc" before "ABC" yet "b" after
    // "A", which a comparison of code units would not do.
    const Case cases[] = {
        {"get_Length", {}, mixed, {}, "9"},
        {"get_Chars", {"System.Int32"}, mixed, {I(1)}, "\xc3\xa9"},
                {"IndexOf", {"System.Char"}, mixed, {I('!')}, "8"},
        {"IndexOf", {"System.String"}, mixed, {S("llo")}, "2"},
        {"IndexOf", {"System.String", "System.Int32"}, S("abcabc"), {S("bc"), I(2)}, "4"},
        {"LastIndexOf", {"System.Char"}, S("abcabc"), {I('a')}, "3"},
        {"Substring", {"System.Int32", "System.Int32"}, mixed, {I(1), I(4)}, "\xc3\xa9llo"},
        {"Substring", {"System.Int32"}, S("abc"), {I(3)}, ""},
        {"Contains", {"System.String"}, S("abc"), {S("")}, "True"},
        {"StartsWith", {"System.String"}, S("abc"), {S("ab")}, "True"},
        {"EndsWith", {"System.String"}, S("abc"), {S("bc")}, "True"},
        {"Replace", {"System.String", "System.String"}, S("a-b-c"), {S("-"), S("--")}, "a--b--c"},
        {"Replace", {"System.String", "System.String"}, S("aaa"), {S("a"), nullptr}, ""},
        {"Trim", {}, S(" \t x y \n"), {}, "x y"},
        {"Trim", {"System.Char[]"}, S("xxhixx"), {Chars(u"x")}, "hi"},
        {"TrimEnd", {"System.Char[]"}, S("1.500"), {Chars(u"0")}, "1.5"},
        {"PadLeft", {"System.Int32"}, S("7"), {I(3)}, "  7"},
        {"PadRight", {"System.Int32", "System.Char"}, S("\xc3\xa9"), {I(3), I('.')}, "\xc3\xa9.."},
        {"ToUpper",
         {},
         S("stra\xc3\x9f"
           "e \xc3\xa4"),
         {},
         "STRA\xc3\x9f"
         "E \xc3\x84"},
        {"ToLower", {}, S("ABC \xd0\x96"), {}, "abc \xd0\xb6"},
        {"Insert",
         {"System.Int32", "System.String"},
         mixed,
         {I(2), S("-")},
         "h\xc3\xa9-llo \xf0\x9f\x98\x80!"},
        {"Remove", {"System.Int32", "System.Int32"}, S("abcdef"), {I(1), I(3)}, "aef"},
        {"CompareTo", {"System.String"}, S("abc"), {S("ABC")}, "-1"},
        {"CompareTo", {"System.String"}, S("b"), {S("A")}, "1"},
        {"Equals", {"System.Object"}, S("abc"), {S("abc")}, "True"},
    };
    for (const auto& c : cases) {
        // Results of different types are compared through their text: a number reads "9", a
        // Boolean "True". A null result reads "<null>", so it can't pass for the empty string that
        // some rows expect.
        EXPECT_EQ(Text(Call(str, c.name, c.params, c.self, c.args)), c.expected)
            << c.name << "(" << (c.args.empty() ? "" : Text(c.args[0])) << ")";
    }
}

// Covers members that take or return arrays, then composite formatting with good and malformed
// format strings.
TEST_F(StringTest, SplitJoinConcatAndFormat) {
    const std::string str = "System.String";
    // Two separators side by side enclose an empty piece, which is kept when no options are given.
    EXPECT_EQ(Joined(Call(str, "Split", {"System.Char[]"}, S("a,b,,c"), {Chars(u",")})), "a|b||c");
    // Option 1 removes empty entries: the leading, doubled and trailing commas would otherwise
    // give five pieces, three of them empty.
    EXPECT_EQ(Joined(Call(str, "Split", {"System.Char[]", "System.StringSplitOptions"}, S(",a,,b,"),
                          {Chars(u","), I(1)})),
              "a|b");
    // A string separator matches as a whole, so "::" splits the text while the single ':' stays
    // inside "b:c".
    EXPECT_EQ(Joined(Call(str, "Split", {"System.String[]", "System.StringSplitOptions"},
                          S("a::b:c"), {Strings({S("::")}), I(0)})),
              "a|b:c");
    // With no separator characters the split falls back to white space, here a space and a tab.
    EXPECT_EQ(Joined(Call(str, "Split", {"System.Char[]"}, S("a b\tc"), {Chars(u"")})), "a|b|c");
    // The count limits the number of pieces, and the last piece keeps the rest with its
    // separators: "b,c".
    EXPECT_EQ(Joined(Call(str, "Split", {"System.Char[]", "System.Int32"}, S("a,b,c"),
                          {Chars(u","), I(2)})),
              "a|b,c");

    // A null element joins as empty text but still gets its separators, hence the two commas in
    // the result.
    EXPECT_EQ(Text(Static(str, "Join", {"System.String", "System.String[]"},
                          {S(", "), Strings({S("x"), nullptr, S("z")})})),
              "x, , z");
    // Index 2 is left unset on purpose: Concat must add nothing for it, giving "n=" + "5" + "1.5".
    auto objects = std::make_shared<ManagedArray>("System.Object", 4);
    objects->Set(0, S("n="));
    objects->Set(1, I(5));
    objects->Set(3, runtime::Box(1.5));
    EXPECT_EQ(Text(Static(str, "Concat", {"System.Object[]"}, {objects})), "n=51.5");
    EXPECT_EQ(Text(Static(str, "Concat", {"System.String", "System.String"}, {nullptr, S("b")})),
              "b");

    struct FormatCase {
        const char* format;
        runtime::Object arg;
        const char* expected;
    };
    // A positive width pads on the left and a negative one on the right. The -2.25 row checks
    // rounding of an exact half: F1 gives -2.3, away from zero, and width 8 then adds four spaces.
    // In "{{{0}}}" the outer pairs are escaped braces around an ordinary placeholder.
    const FormatCase formats[] = {
        {"[{0}]", I(42), "[42]"},
        {"[{0,5}]", I(12), "[   12]"},
        {"[{0,-5}]", S("ab"), "[ab   ]"},
        {"{0:F2}", runtime::Box(2.345), "2.35"},
        {"{0:D3}", I(7), "007"},
        {"{0:X}", I(255), "FF"},
        {"{0:x4}", I(255), "00ff"},
        {"{0:N0}", runtime::Box(1234567.891), "1,234,568"},
        {"{0:0.00}", runtime::Box(3.14159), "3.14"},
        {"{0,8:F1}|", runtime::Box(-2.25), "    -2.3|"},
        {"{{{0}}}", I(1), "{1}"},
        {"{0}", nullptr, ""},
    };
    for (const auto& f : formats) {
        EXPECT_EQ(
            Text(Static(str, "Format", {"System.String", "System.Object"}, {S(f.format), f.arg})),
            f.expected)
            << f.format;
    }
    // In order: an index past the single argument, a placeholder that isn't closed, a closing
    // brace without an opening one, and a name where a number belongs.
    for (const char* bad : {"{1}", "{0", "x}", "{a}"}) {
        auto e = Thrown([&] {
            Static(str, "Format", {"System.String", "System.Object"}, {S(bad), I(1)});
        });
        // Has to be an ASSERT, because the next line dereferences e, which is null when nothing
        // was thrown.
        ASSERT_TRUE(e) << bad;
        EXPECT_EQ(e->TypeName(), "System.FormatException") << bad;
    }
}

TEST_F(StringTest, StaticsCompareNullsAsCSharpDoes) {
    const std::string str = "System.String";
    const std::vector<std::string> two{"System.String", "System.String"};
    // The operands come from two separate S calls, so equality is checked on content.
    EXPECT_EQ(Text(Static(str, "op_Equality", two, {S("a"), S("a")})), "True");
    EXPECT_EQ(Text(Static(str, "op_Equality", two, {nullptr, nullptr})), "True");
    EXPECT_EQ(Text(Static(str, "op_Inequality", two, {S("a"), nullptr})), "True");
    EXPECT_EQ(Text(Static(str, "IsNullOrEmpty", {"System.String"}, {S("")})), "True");
    EXPECT_EQ(Text(Static(str, "IsNullOrWhiteSpace", {"System.String"}, {S(" \t")})), "True");
    EXPECT_EQ(Text(Static(str, "IsNullOrWhiteSpace", {"System.String"}, {S(" x")})), "False");
    // Null sorts before a non-null string and raises nothing.
    EXPECT_EQ(Text(Static(str, "Compare", two, {nullptr, S("a")})), "-1");
    // The ordinal result is the difference of the first unequal code units: 'B' is 66 and 'a' is
    // 97, so -31, not just a sign.
    EXPECT_EQ(Text(Static(str, "CompareOrdinal", two, {S("B"), S("a")})), "-31");
    EXPECT_EQ(Text(New(str, {"System.Char", "System.Int32"}, {I('z'), I(3)})), "zzz");
    EXPECT_EQ(Text(New(str, {"System.Char[]"}, {Chars(u"h\u00e9")})), "h\xc3\xa9");
    // Two elements come back for three UTF-8 bytes, since the array holds UTF-16 units.
    EXPECT_EQ(Joined(Call(str, "ToCharArray", {}, S("h\xc3\xa9"), {})), "h|\xc3\xa9");
}

// Checks exception type and exact message, including the parameter name on its own line. The rows
// share the receiver "abc": get_Chars(3) is one past the last index, and Substring(1, 5) starts
// inside the string but runs past its end, so the message names length.
TEST_F(StringTest, BadIndicesFailWithTheRuntimesExceptions) {
    const std::string str = "System.String";
    struct Case {
        const char* name;
        std::vector<std::string> params;
        std::vector<runtime::Object> args;
        const char* type;
        const char* message;
    };
    const Case cases[] = {
        {"Substring",
         {"System.Int32"},
         {I(5)},
         "System.ArgumentOutOfRangeException",
         "startIndex cannot be larger than length of string.\nParameter name: startIndex"},
        {"Substring",
         {"System.Int32", "System.Int32"},
         {I(1), I(5)},
         "System.ArgumentOutOfRangeException",
         "Index and length must refer to a location within the string.\nParameter name: length"},
        {"get_Chars",
         {"System.Int32"},
         {I(3)},
         "System.IndexOutOfRangeException",
         "Index was outside the bounds of the array."},
        {"IndexOf",
         {"System.String"},
         {nullptr},
         "System.ArgumentNullException",
         "Value cannot be null.\nParameter name: value"},
    };
    for (const auto& c : cases) {
        // The cases run on one domain, which works because Call restores the slot stack when a
        // member throws.
        auto e = Thrown([&] { Call(str, c.name, c.params, S("abc"), c.args); });
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->TypeName(), c.type) << c.name;
        EXPECT_EQ(e->Message(), c.message) << c.name;
    }
    // A member of a null string.
    auto e = Thrown([&] { Call(str, "Trim", {}, nullptr, {}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.NullReferenceException");
}

TEST_F(StringTest, StringBuilderEditsInPlaceAndChains) {
    const std::string sb = "System.Text.StringBuilder";
    runtime::Object b = New(sb, {"System.String"}, {S("h\xc3\xa9")});
    // Append returns the builder itself.
    EXPECT_EQ(Call(sb, "Append", {"System.Int32"}, b, {I(42)}), b);
    Call(sb, "Append", {"System.Char"}, b, {I('!')});
    Call(sb, "AppendLine", {"System.String"}, b, {S("x")});
    Call(sb, "Insert", {"System.Int32", "System.String"}, b, {I(2), S("[")});
    Call(sb, "AppendFormat", {"System.String", "System.Object"}, b, {S("{0:D2}"), I(3)});
    EXPECT_EQ(Text(Call(sb, "ToString", {}, b, {})), "h\xc3\xa9[42!x\n03");
    // Ten UTF-16 units; the accented letter counts once, though it takes two bytes in the text
    // compared above.
    EXPECT_EQ(Text(Call(sb, "get_Length", {}, b, {})), "10");
    // Removes the first three units, the two letters and the bracket, so '4' becomes the first
    // character.
    Call(sb, "Remove", {"System.Int32", "System.Int32"}, b, {I(0), I(3)});
    EXPECT_EQ(Text(Call(sb, "get_Chars", {"System.Int32"}, b, {I(0)})), "4");
    // Setting a shorter length truncates the text, leaving its first two units.
    Call(sb, "set_Length", {"System.Int32"}, b, {I(2)});
    EXPECT_EQ(Text(b), "42");
    Call(sb, "Clear", {}, b, {});
    EXPECT_EQ(Text(Call(sb, "get_Length", {}, b, {})), "0");
}

// The writes are checked as one string, so order and line ends count as well. Write adds no
// newline, which is why "a" and "-3" share the first line.
TEST_F(StringTest, ConsoleWritesFormattedLinesToStandardOutput) {
    const std::string con = "System.Console";
    ::testing::internal::CaptureStdout();
    Static(con, "Write", {"System.String"}, {S("a")});
    Static(con, "WriteLine", {"System.Int32"}, {I(-3)});
    // The sum isn't exactly 0.3 in binary, but the expected text is "0.3": a double prints in the
    // rounded form C# shows by default, and the float below prints seven digits.
    Static(con, "WriteLine", {"System.Double"}, {runtime::Box(0.1 + 0.2)});
    Static(con, "WriteLine", {"System.Single"}, {runtime::Box(1.0f / 3)});
    Static(con, "WriteLine", {"System.Boolean"}, {runtime::Box(true)});
    // The code unit 0xe9 must come out as its two UTF-8 bytes, not as a number or a single byte.
    Static(con, "WriteLine", {"System.Char"}, {I(0xe9)});
    Static(con, "WriteLine", {"System.String", "System.Object", "System.Object"},
           {S("{1}-{0}"), I(1), S("b")});
    Static(con, "WriteLine", {}, {});
    // Pushes out what stdio still buffers before the captured text is read.
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "a-3\n0.3\n0.3333333\nTrue\n\xc3\xa9\nb-1\n\n");
}

// The sample has one character of each UTF-8 length, one to four bytes, so both directions meet
// each encoding form, surrogate pairs included.
TEST(Utf, ConversionsRoundTripAndReplaceInvalidInput) {
    std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    std::u16string u = Utf8ToUtf16(text);
    EXPECT_EQ(u, u"a\u00e9\u20ac\U0001F600");
    EXPECT_EQ(Utf16ToUtf8(u), text);
    // Three characters take one unit each and the emoji takes two.
    EXPECT_EQ(Utf16Length(text), 5u);
    // The stray byte and the sequence cut off at the end each become one U+FFFD, and the valid 'a'
    // between them survives. The literal is split because the hex escape would otherwise take in
    // the 'a'.
    EXPECT_EQ(Utf8ToUtf16("\xff"
                          "a\xc3"),
              u"\ufffda\ufffd");
    // A high surrogate without its partner has no UTF-8 form, so it too becomes U+FFFD, written
    // here as its three bytes.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xd800')), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace interp::testing
