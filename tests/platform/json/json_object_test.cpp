#include "platform/json/json_object.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace {

using json::JSONObject;
using json::Kind;

std::string ErrorType(std::string_view text) {
    return testsupport::ThrownType([&] { (void)JSONObject::Parse(text); });
}

TEST(JSONObject, ParsedTextIsWrittenBackCompactInItsOwnOrder) {
    auto v = JSONObject::Parse(R"( {"b": [1, 2.5, "x"], "a": {"n": null, "t": true}} )");
    EXPECT_EQ(v.ToString(), R"({"b":[1,2.5,"x"],"a":{"n":null,"t":true}})");
    EXPECT_EQ(v.Keys(), (std::vector<std::string>{"b", "a"}));
}

TEST(JSONObject, KindsAndTheirNames) {
    struct Case {
        const char* text;
        Kind kind;
        const char* name;
    } cases[] = {
        {"null", Kind::Null, "NULL"},     {"\"s\"", Kind::String, "STRING"},
        {"-3e2", Kind::Number, "NUMBER"}, {"{}", Kind::Object, "OBJECT"},
        {"[]", Kind::Array, "ARRAY"},     {"false", Kind::Bool, "BOOL"},
        {"", Kind::Null, "NULL"},         {"  \n", Kind::Null, "NULL"},
    };
    for (const auto& c : cases) {
        auto v = JSONObject::Parse(c.text);
        EXPECT_EQ(v.kind(), c.kind) << c.text;
        EXPECT_STREQ(json::KindName(v.kind()), c.name) << c.text;
    }
    EXPECT_STREQ(json::KindName(Kind::Baked), "BAKED");
}

TEST(JSONObject, BadTextIsAFormatError) {
    for (const char* text : {"[1,", "{\"a\"}", "42/chat", "\"\xff\"", "[1] x"}) {
        EXPECT_EQ(ErrorType(text), "System.FormatException") << text;
    }
}

TEST(JSONObject, NestingIsBoundedNotRecursedIntoTheStack) {
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') +
               std::string(static_cast<size_t>(depth), ']');
    };
    EXPECT_EQ(JSONObject::Parse(nested(JSONObject::kMaxDepth)).kind(), Kind::Array);
    EXPECT_EQ(ErrorType(nested(JSONObject::kMaxDepth + 1)), "System.FormatException");
    EXPECT_EQ(ErrorType(nested(1'000'000)), "System.FormatException");
    // Brackets inside strings are not nesting.
    std::string inString = "[\"" + nested(10'000) + "\"]";
    EXPECT_EQ(JSONObject::Parse(inString)[0].str().size(), 20'000u);
}

TEST(JSONObject, ElementsOutliveTheirParentHandle) {
    JSONObject element;
    {
        auto parent = JSONObject::Parse(R"(["ev",{"k":"v"}])");
        element = parent[1];
    }
    ASSERT_TRUE(element.Member("k"));
    EXPECT_EQ(element.Member("k")->str(), "v");
    EXPECT_FALSE(element.Member("missing"));
    EXPECT_FALSE(JSONObject::Parse("[1]").Member("k"));
}

TEST(JSONObject, IndexOutsideAnArrayThrows) {
    auto v = JSONObject::Parse("[1]");
    EXPECT_EQ(v[0].i(), 1);
    EXPECT_THROW((void)v[1], runtime::ManagedError);
    EXPECT_THROW((void)JSONObject::Parse("{}")[0], runtime::ManagedError);
}

TEST(JSONObject, BuiltValuesEscapeTheirTexts) {
    auto v = JSONObject::Array({JSONObject::String("a\"b\\c\n"), JSONObject::Number(int64_t{7}),
                                JSONObject::Object({{"q\"", JSONObject::Bool(true)}}),
                                JSONObject::Null()});
    EXPECT_EQ(v.ToString(), R"(["a\"b\\c\n",7,{"q\"":true},null])");
    EXPECT_EQ(JSONObject::Parse(v.ToString()), v);
    // Invalid UTF-8 from a caller is written as the replacement character, never thrown.
    EXPECT_EQ(JSONObject::String("\xff").ToString(), "\"\xEF\xBF\xBD\"");
}

TEST(JSONObject, AccessorsOfOtherKindsGiveEmptyValues) {
    auto v = JSONObject::Parse(R"({"s":"t"})");
    EXPECT_EQ(v.str(), "");
    EXPECT_EQ(v.n(), 0.0);
    EXPECT_FALSE(v.b());
    EXPECT_EQ(v.Count(), 1u);
    EXPECT_EQ(JSONObject::Parse("1e300").i(), INT64_MAX);
    EXPECT_EQ(JSONObject().ToString(), "null");
}

}  // namespace
