// Nullable`1, Array, TimeSpan and Stopwatch through the slot stack.
#include "tests/platform/interp/corlib_test_util.h"

namespace interp::testing {
namespace {

using MiscTest = CorlibTest;

// Builds a new array on each call, with the length fixed at construction and each integer boxed
// into its place. Tests may therefore sort or overwrite the result without affecting one another.
runtime::Object Ints(std::vector<int32_t> values) {
    auto a = std::make_shared<ManagedArray>("System.Int32", values.size());
    for (size_t i = 0; i < values.size(); ++i) a->Set(i, I(values[i]));
    return a;
}
// Reads the array's elements directly, without going through an interpreted enumerator. An empty
// array gives an empty string.
std::string Joined(const runtime::Object& arr) {
    return JoinedElements(arr, ",");
}

// A nullable value has no wrapper object of its own: a present value is simply the boxed integer,
// and an absent one is a null reference. Instance members must therefore work on a null receiver
// instead of treating it as a null dereference.
TEST_F(MiscTest, NullableIsNullOrTheBoxedValue) {
    const std::string n = "System.Nullable`1<System.Int32>";
    ITypePtr t = Type(n);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->IsValueType());
    runtime::Object five = New(n, {"System.Int32"}, {I(5)});
    EXPECT_TRUE(ObjectEquals(five, I(5)));
    EXPECT_EQ(Text(Call(n, "get_HasValue", {}, five, {})), "True");
    EXPECT_EQ(Text(Call(n, "get_Value", {}, five, {})), "5");
    EXPECT_EQ(Text(Call(n, "get_HasValue", {}, nullptr, {})), "False");
    // The null receiver carries no type, so the default of 0 has to come from the type argument in
    // the name. The overload with a parameter returns the caller's 8 instead.
    EXPECT_EQ(Text(Call(n, "GetValueOrDefault", {}, nullptr, {})), "0");
    EXPECT_EQ(Text(Call(n, "GetValueOrDefault", {"System.Int32"}, nullptr, {I(8)})), "8");
    EXPECT_EQ(Text(Call(n, "ToString", {}, nullptr, {})), "");
    auto e = Thrown([&] { Call(n, "get_Value", {}, nullptr, {}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.InvalidOperationException");
    EXPECT_EQ(e->Message(), "Nullable object must have a value.");
}

TEST_F(MiscTest, ArrayStaticsWorkOnManagedArrays) {
    ITypePtr ints = Type("System.Int32");
    auto generic = [&](const char* name, const std::vector<std::string>& params) {
        // The lookup uses the open signature, where !!0 stands for the method's first type
        // parameter, and MakeGenericMethod then closes it over Int32. A failed lookup is passed on
        // as null.
        IMethodPtr m = Method("System.Array", name, params);
        return m ? m->MakeGenericMethod({ints}) : nullptr;
    };
    runtime::Object a = Ints({5, 3, 9, 3});
    std::vector<runtime::Object> args{a};
    // Sorting works in place, so the result is read from the original reference. It is 3,3,5,9,
    // which puts 5 at index 2 in the search that follows.
    Call(generic("Sort", {"!!0[]"}), nullptr, args);
    EXPECT_EQ(Joined(a), "3,3,5,9");
    args = {a, I(5)};
    EXPECT_EQ(Text(Call(generic("IndexOf", {"!!0[]", "!!0"}), nullptr, args)), "2");
    // The non-generic overload takes any array and a boxed value, so the search has to compare
    // boxes by content. The 7 is absent, which gives -1.
    EXPECT_EQ(Text(Static("System.Array", "IndexOf", {"System.Array", "System.Object"}, {a, I(7)})),
              "-1");
    Static("System.Array", "Reverse", {"System.Array"}, {a});
    EXPECT_EQ(Joined(a), "9,5,3,3");
    EXPECT_EQ(Text(Call("System.Array", "get_Length", {}, a, {})), "4");

    // Resize replaces the array the reference names; new places hold default(T).
    args = {a, I(6)};
    Call(generic("Resize", {"!!0[]", "System.Int32"}), nullptr, args);
    // The new array arrives in the argument slot, while the variable still names the old one with
    // four elements. The copies below rely on that old length.
    EXPECT_NE(args[0], a);
    EXPECT_EQ(Joined(args[0]), "9,5,3,3,0,0");

    runtime::Object dst = Ints({0, 0, 0, 0, 0});
    // Three elements starting at source index 1, namely 5,3,3, land at destination index 2. The
    // first two zeros stay as they were.
    Static("System.Array", "Copy",
           {"System.Array", "System.Int32", "System.Array", "System.Int32", "System.Int32"},
           {a, I(1), dst, I(2), I(3)});
    EXPECT_EQ(Joined(dst), "0,0,5,3,3");
    // Six elements are more than either array holds, the source having four and the destination
    // five, so the length check must reject the copy.
    auto e = Thrown([&] {
        Static("System.Array", "Copy", {"System.Array", "System.Array", "System.Int32"},
               {a, dst, I(6)});
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.ArgumentException");
    std::vector<runtime::Object> none;
    // No argument mentions the element type here, so it is known only from closing the generic
    // method.
    EXPECT_EQ(Joined(Call(generic("Empty", {}), nullptr, none)), "");
}

TEST_F(MiscTest, TimeSpanKeepsTicksAndPrintsAsTheRuntime) {
    const std::string ts = "System.TimeSpan";
    // 1.23456 seconds is 1234.56 milliseconds, which rounds to 1235. At 10,000 ticks per
    // millisecond that makes 12,350,000 ticks, and the text shows the fraction with seven digits.
    runtime::Object s = Static(ts, "FromSeconds", {"System.Double"}, {runtime::Box(1.23456)});
    // Rounded to whole milliseconds.
    EXPECT_EQ(Text(Call(ts, "get_Ticks", {}, s, {})), "12350000");
    EXPECT_EQ(Text(Call(ts, "get_TotalMilliseconds", {}, s, {})), "1235");
    EXPECT_EQ(Text(s), "00:00:01.2350000");
    // Two days, three hours, four minutes and five seconds are 172800 + 10800 + 240 + 5 = 183845
    // seconds. The day count is printed in front of a dot only when there is one.
    runtime::Object d = New(ts, {"System.Int32", "System.Int32", "System.Int32", "System.Int32"},
                            {I(2), I(3), I(4), I(5)});
    EXPECT_EQ(Text(d), "2.03:04:05");
    EXPECT_EQ(Text(Call(ts, "get_TotalSeconds", {}, d, {})), "183845");
    // 1.235 minus 183845 seconds is -183843.765. One minus sign covers the whole text, and the
    // individual parts are printed without signs.
    runtime::Object diff = Static(ts, "op_Subtraction", {ts, ts}, {s, d});
    EXPECT_EQ(Text(diff), "-2.03:04:03.7650000");
    EXPECT_EQ(Text(Static(ts, "op_LessThan", {ts, ts}, {diff, s})), "True");
    EXPECT_EQ(Text(Static(
                  ts, "op_Equality", {ts, ts},
                  {Static(ts, "FromMilliseconds", {"System.Double"}, {runtime::Box(1235.0)}), s})),
              "True");
    // A default TimeSpan (an unset value) is zero.
    EXPECT_EQ(Text(Call(ts, "get_TotalSeconds", {}, nullptr, {})), "0");
    // The value is far beyond what a 64-bit tick count can hold and has to be reported as an
    // exception, not wrapped or clamped.
    auto e = Thrown([&] { Static(ts, "FromSeconds", {"System.Double"}, {runtime::Box(1e300)}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.OverflowException");
}

TEST_F(MiscTest, StopwatchAccumulatesOnlyWhileRunning) {
    const std::string sw = "System.Diagnostics.Stopwatch";
    runtime::Object w = Static(sw, "StartNew", {}, {});
    EXPECT_EQ(Text(Call(sw, "get_IsRunning", {}, w, {})), "True");
    Call(sw, "Stop", {}, w, {});
    // The ticks are read only after Stop, because a running watch could move between two readings.
    // Zero is accepted, since the watch may be stopped within a single tick.
    std::string ticks = Text(Call(sw, "get_ElapsedTicks", {}, w, {}));
    EXPECT_GE(std::stoll(ticks), 0);
    // Stopped, it does not move.
    EXPECT_EQ(Text(Call(sw, "get_ElapsedTicks", {}, w, {})), ticks);
    runtime::Object elapsed = Call(sw, "get_Elapsed", {}, w, {});
    // The two counts can be compared directly only because the stopwatch counts in the same unit
    // as TimeSpan, 100 nanoseconds per tick.
    EXPECT_EQ(Text(Call("System.TimeSpan", "get_Ticks", {}, elapsed, {})), ticks);
    Call(sw, "Reset", {}, w, {});
    EXPECT_EQ(Text(Call(sw, "get_ElapsedMilliseconds", {}, w, {})), "0");
    EXPECT_EQ(Text(Call(sw, "get_IsRunning", {}, w, {})), "False");
}

}  // namespace
}  // namespace interp::testing
