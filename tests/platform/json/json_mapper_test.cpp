/*
 * Tests JSON reading and writing of C++ values through JsonMapper, and JsonWriter on its own. The
 * first tests use the built-in forms and the errors for bad input. Later ones register exporters
 * and importers, which take the place of those forms wherever the type occurs, even inside
 * containers. These registrations are static state shared by all tests, so the fixture clears them
 * on both sides of each one. The last tests cover use from several threads and the order of calls
 * the writer accepts.
 */
#include "platform/json/json_mapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace {

using json::JsonMapper;
using json::JsonWriter;

using testsupport::ThrownType;

// Has no built-in JSON form: reading or writing it is refused with System.NotSupportedException
// until a test registers an exporter or importer.
struct Point {
    int x = 0;
    int y = 0;
};

class JsonMapperTest : public ::testing::Test {
protected:
    void SetUp() override { JsonMapper::UnregisterAll(); }
    void TearDown() override { JsonMapper::UnregisterAll(); }
};

TEST_F(JsonMapperTest, OwnFormsRoundTrip) {
    // Covers nesting, a missing value and an empty list at once. The second key holds a quote and
    // a line break, which must be escaped on writing and restored on reading.
    std::map<std::string, std::vector<std::optional<int>>> v{{"a", {1, std::nullopt, -3}},
                                                             {"b\"\n", {}}};
    std::string text = JsonMapper::ToJson(v);
    EXPECT_EQ(text, R"({"a":[1,null,-3],"b\"\n":[]})");
    EXPECT_EQ((JsonMapper::ToObject<decltype(v)>(text)), v);

    // Doubles are written with enough digits to read back exactly, and a whole one keeps its ".0",
    // so 42.0 still reads as a double and not as an integer.
    EXPECT_EQ(JsonMapper::ToJson(std::vector<double>{0.1, 1.0 / 3, 1e39, 42.0}),
              "[0.1,0.3333333333333333,1e+39,42.0]");
    EXPECT_EQ(JsonMapper::ToJson(std::vector<bool>{true, false}), "[true,false]");
    // A lone 0xff byte is not valid UTF-8, so it is written as the replacement character U+FFFD,
    // whose three bytes are ef bf bd.
    EXPECT_EQ(JsonMapper::ToJson(std::string("\xff")), "\"\xef\xbf\xbd\"");
    // The largest 64-bit unsigned value is above the signed range, so neither direction may pass
    // it through int64_t or a double.
    EXPECT_EQ(JsonMapper::ToJson(uint64_t{18446744073709551615u}), "18446744073709551615");
    EXPECT_EQ(JsonMapper::ToObject<uint64_t>("18446744073709551615"), 18446744073709551615u);
    // A character is written as a string of one character, not as its code number.
    EXPECT_EQ(JsonMapper::ToJson(std::vector<char16_t>{u'a', u'\u00e9'}), "[\"a\",\"\u00e9\"]");
    EXPECT_EQ(JsonMapper::ToObject<char16_t>("\"\u00e9\""), u'\u00e9');
}

TEST_F(JsonMapperTest, NonFiniteNumbersAreWrittenAsNull) {
    EXPECT_EQ(JsonMapper::ToJson(std::vector<double>{std::nan(""), -INFINITY}), "[null,null]");
    // The way back from the rule above: since NaN is written as null, null read as a float gives
    // NaN.
    EXPECT_TRUE(std::isnan(JsonMapper::ToObject<float>("null")));
}

TEST_F(JsonMapperTest, FloatsBeyondTheirRangeReadAsInfinity) {
    EXPECT_EQ(JsonMapper::ToObject<float>("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(JsonMapper::ToObject<float>("-1e39"), -std::numeric_limits<float>::infinity());
    // The largest finite float has to stay finite. Only numbers beyond it, such as 1e39, become
    // infinity.
    EXPECT_EQ(JsonMapper::ToObject<float>("3.4028235e38"), std::numeric_limits<float>::max());
    EXPECT_EQ(JsonMapper::ToObject<float>("7"), 7.0f);
}

TEST_F(JsonMapperTest, BadInputIsRefusedWithItsKindOfError) {
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* error;
    };
    // The error tells what was wrong: FormatException for malformed text or a string that isn't
    // one character, InvalidCastException for the wrong kind of JSON value, OverflowException for
    // a number outside the target's range, as 256 is for uint8_t, and NotSupportedException for a
    // type without a form.
    std::vector<Case> cases{
        {"not JSON", [] { JsonMapper::ToObject<int>("{"); }, "System.FormatException"},
        {"string as int", [] { JsonMapper::ToObject<int>("\"1\""); },
         "System.InvalidCastException"},
        {"fraction as int", [] { JsonMapper::ToObject<int>("1.5"); },
         "System.InvalidCastException"},
        {"int out of range", [] { JsonMapper::ToObject<uint8_t>("256"); },
         "System.OverflowException"},
        {"negative unsigned", [] { JsonMapper::ToObject<uint32_t>("-1"); },
         "System.OverflowException"},
        {"huge as long", [] { JsonMapper::ToObject<int64_t>("1e30"); }, "System.OverflowException"},
        {"number as bool", [] { JsonMapper::ToObject<bool>("1"); }, "System.InvalidCastException"},
        {"null as string", [] { JsonMapper::ToObject<std::string>("null"); },
         "System.InvalidCastException"},
        {"object as array", [] { JsonMapper::ToObject<std::vector<int>>("{}"); },
         "System.InvalidCastException"},
        {"two chars", [] { JsonMapper::ToObject<char16_t>("\"ab\""); }, "System.FormatException"},
        {"unknown type", [] { JsonMapper::ToObject<Point>("{}"); }, "System.NotSupportedException"},
        {"unknown pointer", [] { JsonMapper::ToObject<std::shared_ptr<Point>>("{}"); },
         "System.NotSupportedException"},
        {"write unknown", [] { JsonMapper::ToJson(Point{}); }, "System.NotSupportedException"},
    };
    for (const auto& c : cases) EXPECT_EQ(ThrownType(c.read), c.error) << c.what;
}

TEST_F(JsonMapperTest, RegisteredFormsWinEverywhereTheTypeOccurs) {
    JsonMapper::RegisterExporter<Point>([](const Point& p, JsonWriter& w) {
        w.Write(std::to_string(p.x) + "," + std::to_string(p.y));
    });
    // An importer is registered for a pair of types, the JSON input kind and the result, so this
    // one serves strings only.
    JsonMapper::RegisterImporter<std::string, Point>([](const std::string& s) {
        // For "-3,4" the comma is at index 2, so the parts are "-3" and "4" and the result is
        // Point{-3, 4}.
        auto comma = s.find(',');
        return Point{std::stoi(s.substr(0, comma)), std::stoi(s.substr(comma + 1))};
    });
    // The own form of a built-in type gives way too.
    JsonMapper::RegisterExporter<float>(
        [](const float& f, JsonWriter& w) { w.Write(static_cast<int64_t>(f)); });

    // The points sit in a vector inside a map, so the registered form must be found at depth and
    // not just for a top-level value.
    std::map<std::string, std::vector<Point>> v{{"p", {{1, 2}, {-3, 4}}}};
    std::string text = JsonMapper::ToJson(v);
    EXPECT_EQ(text, R"({"p":["1,2","-3,4"]})");
    auto back = JsonMapper::ToObject<decltype(v)>(text);
    ASSERT_EQ(back["p"].size(), 2u);
    EXPECT_EQ(back["p"][1].x, -3);
    EXPECT_EQ(back["p"][1].y, 4);
    // The exporter's cast cuts off the fraction, so 2.75 is written as the integer 2.
    EXPECT_EQ(JsonMapper::ToJson(std::vector<float>{2.75f}), "[2]");

    // Only the registered input kind is taken; a number falls back to the own rules.
    EXPECT_EQ(ThrownType([] { JsonMapper::ToObject<Point>("12"); }),
              "System.NotSupportedException");
}

TEST_F(JsonMapperTest, ALaterRegistrationReplacesTheEarlierOne) {
    JsonMapper::RegisterImporter<double, int>([](const double&) { return 1; });
    JsonMapper::RegisterImporter<double, int>([](const double&) { return 2; });
    // "0.5" could not be read as an int by the built-in rules, so the 2 can come only from the
    // second importer.
    EXPECT_EQ(JsonMapper::ToObject<int>("0.5"), 2);
    EXPECT_EQ(JsonMapper::ToObject<int>("5"), 5);  // a Long input keeps the own form
}

TEST_F(JsonMapperTest, NullPointersAreWrittenWithoutTheirExporter) {
    // Counted through a reference to this local, so the exporter must not run once the test body
    // has ended. TearDown removes it.
    int calls = 0;
    JsonMapper::RegisterExporter<std::shared_ptr<Point>>(
        [&calls](const std::shared_ptr<Point>& p, JsonWriter& w) {
            ++calls;
            // Dereferences p without a check, which relies on the mapper writing null pointers
            // itself.
            w.Write(static_cast<int64_t>(p->x));
        });
    std::vector<std::shared_ptr<Point>> v{nullptr, std::make_shared<Point>(Point{9, 0})};
    EXPECT_EQ(JsonMapper::ToJson(v), "[null,9]");
    // Two elements but one call: the null was written without the exporter.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(JsonMapper::ToObject<std::shared_ptr<Point>>("null"), nullptr);
}

TEST_F(JsonMapperTest, AnExporterMustWriteExactlyOneValue) {
    // p.x sets how many values get written: 0 and 2 must both be refused, and 1, in the last
    // check, is accepted.
    JsonMapper::RegisterExporter<Point>([](const Point& p, JsonWriter& w) {
        for (int i = 0; i < p.x; ++i) w.Write(true);
    });
    // Opens an array and never closes it, so the value is begun but incomplete. That is refused
    // just as a missing value is.
    JsonMapper::RegisterExporter<std::shared_ptr<Point>>(
        [](const std::shared_ptr<Point>&, JsonWriter& w) { w.WriteArrayStart(); });
    for (int n : {0, 2}) {
        EXPECT_EQ(ThrownType([n] {
                      JsonMapper::ToJson(std::vector<Point>{{n, 0}});
                  }),
                  "System.InvalidOperationException")
            << n;
    }
    EXPECT_EQ(ThrownType([] { JsonMapper::ToJson(std::make_shared<Point>()); }),
              "System.InvalidOperationException");
    EXPECT_EQ(JsonMapper::ToJson(std::vector<Point>{{1, 0}}), "[true]");
}

TEST_F(JsonMapperTest, ThreadsMayRegisterWriteAndReadAtOnce) {
    auto exportAs = [](int64_t tag) {
        return [tag](const Point&, JsonWriter& w) { w.Write(tag); };
    };
    // Registered before any thread starts; otherwise a writer thread could run first and find no
    // form for Point.
    JsonMapper::RegisterExporter<Point>(exportAs(1));
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        // The tag alternates between 1 and 2, so a writer may meet either exporter but no other
        // value.
        for (int i = 0; i < 2000; ++i) JsonMapper::RegisterExporter<Point>(exportAs(i % 2 + 1));
    });
    // Each writer thread counts in its own element, so the counters need no lock. They are
    // compared after all threads have joined.
    std::vector<int> bad(3, 0);
    for (int t = 0; t < 3; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // The exporter may be replaced between the two points, so a text such as [1,2] is
                // fine. Only a value that is neither 1 nor 2 counts as bad.
                std::string text = JsonMapper::ToJson(std::vector<Point>{{}, {}});
                for (auto v : JsonMapper::ToObject<std::vector<int>>(text))
                    if (v != 1 && v != 2) ++bad[static_cast<size_t>(t)];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad, (std::vector<int>{0, 0, 0}));
}

TEST(JsonWriter, RefusesMisuse) {
    struct Case {
        const char* what;
        std::function<void(JsonWriter&)> use;
    };
    // Each case makes one wrong step, or asks for the text too early: with an array still open, or
    // with nothing written.
    std::vector<Case> cases{
        {"two top values", [](JsonWriter& w) { w.Write(true), w.Write(false); }},
        {"value without name", [](JsonWriter& w) { w.WriteObjectStart(), w.Write(1.0); }},
        {"two names",
         [](JsonWriter& w) {
             w.WriteObjectStart(), w.WritePropertyName("a"), w.WritePropertyName("b");
         }},
        {"name in array", [](JsonWriter& w) { w.WriteArrayStart(), w.WritePropertyName("a"); }},
        {"wrong end", [](JsonWriter& w) { w.WriteArrayStart(), w.WriteObjectEnd(); }},
        {"dangling name",
         [](JsonWriter& w) { w.WriteObjectStart(), w.WritePropertyName("a"), w.WriteObjectEnd(); }},
        {"open array", [](JsonWriter& w) { w.WriteArrayStart(), (void)w.ToString(); }},
        {"nothing", [](JsonWriter& w) { (void)w.ToString(); }},
    };
    for (const auto& c : cases) {
        // Every case gets a new writer, since the one before was left in the middle of a refused
        // call.
        JsonWriter w;
        EXPECT_EQ(ThrownType([&] { c.use(w); }), "System.InvalidOperationException") << c.what;
    }
    // The accepted order, for contrast: in an object each value follows its name, array elements
    // have none, and the text is taken after the outermost end.
    JsonWriter w;
    w.WriteObjectStart();
    w.WritePropertyName("a");
    w.WriteArrayStart();
    w.Write(int64_t{1});
    w.WriteNull();
    w.WriteArrayEnd();
    w.WritePropertyName("b");
    w.Write("x");
    w.WriteObjectEnd();
    EXPECT_EQ(w.ToString(), R"({"a":[1,null],"b":"x"})");
}

}  // namespace
