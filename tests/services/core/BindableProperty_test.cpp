#include "services/core/BindableProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/runtime/culture.h"
#include "platform/runtime/number_text.h"
#include "tests/platform/runtime/culture_guard.h"

namespace Quarn::Core {
namespace {

using Log = std::vector<std::string>;

template <typename T>
void Record(BindableProperty<T>& p, Log& log) {
    p.OnChange += [&log](T v) { log.push_back("change " + std::to_string(v)); };
    p.OnChangeWithOldVal += [&log](T o, T n) {
        log.push_back("old " + std::to_string(o) + " -> " + std::to_string(n));
    };
}

TEST(BindableProperty, NotifiesEverySubscriberInOrderOnChangeOnly) {
    BindableProperty<int32_t> p(1);
    Log log;
    p.OnChange += [&log](int32_t v) { log.push_back("first " + std::to_string(v)); };
    p.OnChange += [&log](int32_t v) { log.push_back("second " + std::to_string(v)); };
    p.OnChangeWithOldVal += [&log](int32_t o, int32_t n) {
        log.push_back("old " + std::to_string(o) + " -> " + std::to_string(n));
    };
    p.Value(1);
    EXPECT_TRUE(log.empty());
    p.Value(5);
    p.Value(5);
    p.Value(7);
    EXPECT_EQ(log, (Log{"first 5", "second 5", "old 1 -> 5", "first 7", "second 7", "old 5 -> 7"}));
    EXPECT_EQ(p.Value(), 7);
    int32_t plain = p;
    EXPECT_EQ(plain, 7);
}

TEST(BindableProperty, EqualAssignmentsCallNothing) {
    int calls = 0;
    auto count = [&calls](auto&&...) { ++calls; };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    BindableProperty<float> f(nan);
    f.OnChange += count;
    f.Value(nan);
    BindableProperty<double> zero(0.0);
    zero.OnChangeWithOldVal += count;
    zero.Value(-0.0);
    EXPECT_FALSE(std::signbit(zero.Value()));  // 0 stays stored

    BindableProperty<runtime::Decimal> d(runtime::Parse<runtime::Decimal>("1.0"));
    d.OnChange += count;
    d.Value(runtime::Parse<runtime::Decimal>("1.00"));
    EXPECT_EQ(d.ToString(), "1.0");

    std::string abc = "abc";
    BindableProperty<std::string> s(abc);
    s.OnChange += count;
    s.Value(std::string("ab") + "c");

    BindableProperty<runtime::Object> boxed(runtime::Box(5));
    boxed.OnChange += count;
    boxed.Value(runtime::Box(5));  // boxed numbers compare by value
    BindableProperty<runtime::Object> none(nullptr);
    none.OnChange += count;
    none.Value(nullptr);
    EXPECT_EQ(calls, 0);

    none.Value(runtime::Box("x"));          // null to an object is a change
    boxed.Value(runtime::Box(int64_t{5}));  // another type
    f.Value(1.0f);
    EXPECT_EQ(calls, 3);
}

TEST(BindableProperty, ObjectsWithoutTheirOwnEqualityCompareByIdentity) {
    struct Plain final : runtime::IObject {
        std::string ToString() const override { return "plain"; }
        std::string TypeName() const override { return "Game.Plain"; }
    };
    auto a = std::make_shared<Plain>();
    BindableProperty<std::shared_ptr<Plain>> p(a);
    int calls = 0;
    p.OnChange += [&calls](const std::shared_ptr<Plain>&) { ++calls; };
    p.Value(a);
    EXPECT_EQ(calls, 0);
    p.Value(std::make_shared<Plain>());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p.ToString(), "plain");
}

TEST(BindableProperty, ClearCallsNothingAndTheOldValueIsThenAChange) {
    BindableProperty<int32_t> p(9);
    Log log;
    Record(p, log);
    p.Clear();
    EXPECT_EQ(p.Value(), 0);
    EXPECT_TRUE(log.empty());
    p.Value(9);
    EXPECT_EQ(log, (Log{"change 9", "old 0 -> 9"}));

    BindableProperty<runtime::Decimal> d(runtime::Parse<runtime::Decimal>("2.50"));
    d.Clear();
    EXPECT_EQ(d.Value().Scale(), 0);
    BindableProperty<runtime::Object> o(runtime::Box("x"));
    o.Clear();
    EXPECT_EQ(o.ToString(), "null");
}

TEST(BindableProperty, AReentrantAssignmentRunsFirstAndTheOuterOldCallbackSeesItsResult) {
    BindableProperty<int32_t> p(1);
    Log log;
    p.OnChange += [&](int32_t v) {
        log.push_back("change " + std::to_string(v));
        if (v == 2) p.Value(3);
    };
    p.OnChangeWithOldVal += [&](int32_t o, int32_t n) {
        log.push_back("old " + std::to_string(o) + " -> " + std::to_string(n));
    };
    p.Value(2);
    EXPECT_EQ(log, (Log{"change 2", "change 3", "old 2 -> 3", "old 1 -> 3"}));
    EXPECT_EQ(p.Value(), 3);
}

TEST(BindableProperty, SubscribersMayUnsubscribeDuringTheNotification) {
    BindableProperty<int32_t> p(0);
    Log log;
    Delegate<int32_t> self;
    self = [&](int32_t v) {
        log.push_back("self " + std::to_string(v));
        p.OnChange -= self;
    };
    p.OnChange += self;
    p.OnChange += [&](int32_t v) { log.push_back("other " + std::to_string(v)); };
    p.Value(1);  // the running pass is not disturbed
    p.Value(2);  // the removed subscriber is gone
    EXPECT_EQ(log, (Log{"self 1", "other 1", "other 2"}));

    // Dropping every subscriber from inside a callback also leaves the running pass intact.
    log.clear();
    p.OnChange = [&](int32_t v) {
        log.push_back("a " + std::to_string(v));
        p.OnChange = nullptr;
        p.OnChangeWithOldVal = nullptr;
    };
    p.OnChange += [&](int32_t v) { log.push_back("b " + std::to_string(v)); };
    p.OnChangeWithOldVal = [&](int32_t, int32_t) { log.push_back("old"); };
    p.Value(3);
    p.Value(4);
    EXPECT_EQ(log, (Log{"a 3", "b 3"}));
}

TEST(Delegate, CombinesAndRemovesLikeTheRuntimesDelegates) {
    Log log;
    Delegate<> a = [&] { log.push_back("a"); };
    Delegate<> b = [&] { log.push_back("b"); };
    Delegate<> chain = a + b + a;
    chain -= a;  // the last occurrence
    chain();
    EXPECT_EQ(log, (Log{"a", "b"}));
    EXPECT_EQ((a + b + a) - (b + a), a);
    EXPECT_EQ((a + b) - (a + a), a + b);  // no such run: unchanged
    Delegate<> removed = a - a;
    EXPECT_FALSE(removed);
    EXPECT_TRUE(removed == nullptr);
    Delegate<> lookalike = [&] { log.push_back("a"); };
    EXPECT_EQ(chain - lookalike, chain);  // identity, not behaviour
}

TEST(BindableProperty, ToStringPerKind) {
    EXPECT_EQ(BindableProperty<bool>(true).ToString(), "True");
    EXPECT_EQ(BindableProperty<char16_t>(u'\u00e9').ToString(), "\u00e9");
    EXPECT_EQ(BindableProperty<int32_t>(-5).ToString(), "-5");
    EXPECT_EQ(BindableProperty<uint8_t>(255).ToString(), "255");
    EXPECT_EQ(BindableProperty<int64_t>(std::numeric_limits<int64_t>::min()).ToString(),
              "-9223372036854775808");
    EXPECT_EQ(BindableProperty<float>(1.0f / 3.0f).ToString(), "0.3333333");
    EXPECT_EQ(BindableProperty<double>(1.0 / 3.0).ToString(), "0.333333333333333");
    EXPECT_EQ(
        BindableProperty<runtime::Decimal>(runtime::Parse<runtime::Decimal>("1.50")).ToString(),
        "1.50");
    EXPECT_EQ(BindableProperty<std::string>("text").ToString(), "text");
    EXPECT_EQ(BindableProperty<runtime::Object>(nullptr).ToString(), "null");
    EXPECT_EQ(BindableProperty<runtime::Object>(runtime::Box(42)).ToString(), "42");

    CultureGuard de("de-DE");
    EXPECT_EQ(BindableProperty<float>(1.5f).ToString(), "1,5");
    EXPECT_EQ(BindableProperty<double>(-0.001).ToString(), "-0,001");
    EXPECT_EQ(
        BindableProperty<runtime::Decimal>(runtime::Parse<runtime::Decimal>("-1,50")).ToString(),
        "-1,50");
    EXPECT_EQ(BindableProperty<runtime::Object>(runtime::Box(2.5)).ToString(), "2,5");
}

}  // namespace
}  // namespace Quarn::Core
