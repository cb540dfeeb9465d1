// Arithmetic, conversion and increment rules of each protected number, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/runtime/exception.h"
#include "protected_values/QnValue.h"

namespace Quarn::AntiCheat {
namespace {

// One table entry. The operation is held as a function instead of a finished value, so it runs
// inside CheckRows, in row order, and anything it logs appears then. The expected value is written
// in the plain type that Q converts to.
template <typename Q>
struct Row {
    const char* what;
    std::function<Q()> make;
    typename Q::Interface expected;
};

// Runs the rows in order and reads each result once, through Q's implicit conversion to its plain
// type. The comparison is exact, floating point included, so an expected value has to be computed
// in the type of the result, as 0.1f + 0.2f is for QnFloat. A failed row prints its description
// and the remaining rows still run.
template <typename Q>
void CheckRows(const std::vector<Row<Q>>& rows) {
    for (const auto& r : rows) {
        Q q = r.make();
        typename Q::Interface got = q;
        // NaN is unequal even to itself, so EXPECT_EQ would reject a correct NaN result. Deciding
        // on the type at compile time keeps std::isnan away from the integer types.
        if constexpr (std::is_floating_point_v<typename Q::Interface>) {
            if (std::isnan(r.expected)) {
                EXPECT_TRUE(std::isnan(got)) << r.what;
                continue;
            }
        }
        EXPECT_EQ(got, r.expected) << r.what;
    }
}

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();

// Results keep their low 32 bits: max + 1 comes out as min, and min * -1 is 2147483648, which
// wraps back to min. Plain C++ leaves signed overflow, division by zero and min / -1 undefined, so
// the operators need answers of their own: x / 0 gives 0, x % 0 gives x, min / -1 gives min and
// min % -1 gives 0.
TEST(QnArithmetic, IntWrapsAndNeverTraps) {
    CheckRows<QnInt>({
        {"3 + 4", [] { return QnInt(3) + QnInt(4); }, 7},
        {"3 + int 4", [] { return QnInt(3) + 4; }, 7},
        {"max + 1 wraps", [] { return QnInt(kIntMax) + 1; }, kIntMin},
        {"min - 1 wraps", [] { return QnInt(kIntMin) - QnInt(1); }, kIntMax},
        {"min * -1 wraps", [] { return QnInt(kIntMin) * -1; }, kIntMin},
        {"-7 / 2 truncates", [] { return QnInt(-7) / 2; }, -3},
        {"-7 % 2 takes the dividend's sign", [] { return QnInt(-7) % QnInt(2); }, -1},
        {"7 / 0", [] { return QnInt(7) / 0; }, 0},
        {"7 % 0", [] { return QnInt(7) % QnInt(0); }, 7},
        {"min / -1", [] { return QnInt(kIntMin) / QnInt(-1); }, kIntMin},
        {"min % -1", [] { return QnInt(kIntMin) % -1; }, 0},
        {"++max",
         [] {
             QnInt q = kIntMax;
             return ++q;
         },
         kIntMin},
        {"min--",
         [] {
             QnInt q = kIntMin;
             // The row returns q after the decrement, so it checks the stored value and not what
             // the postfix expression yields.
             q--;
             return q;
         },
         kIntMax},
        {"+= -=",
         [] {
             QnInt q = 10;
             // Compound assignment takes a plain operand here and a protected one next: 10 + 5 - 3
             // = 12.
             q += 5;
             q -= QnInt(3);
             return q;
         },
         12},
        {"from short", [] { return QnInt(int16_t{-5}); }, -5},
    });
}

TEST(QnArithmetic, LongAndUnsignedWrap) {
    // The wrap and zero-divisor rules of QnInt, at 64 bits. The widening row starts from 2^40,
    // which does not fit 32 bits, so it fails if the sum is narrowed to int anywhere.
    CheckRows<QnLong>({
        {"max + 1", [] { return QnLong(kLongMax) + QnLong(1); }, kLongMin},
        {"min / -1", [] { return QnLong(kLongMin) / int64_t{-1}; }, kLongMin},
        {"min % -1", [] { return QnLong(kLongMin) % QnLong(-1); }, 0},
        {"9 / 0", [] { return QnLong(9) / QnLong(0); }, 0},
        {"9 % 0", [] { return QnLong(9) % int64_t{0}; }, 9},
        {"int operand widens", [] { return QnLong(int64_t{1} << 40) + 1; }, (int64_t{1} << 40) + 1},
        {"from int", [] { return QnLong(-3); }, -3},
    });
    // A negative int is taken modulo 2^32, so -1 becomes 4294967295. A short is sign-extended
    // first, which is why short -1 gives the same number and not 65535. Products wrap too:
    // 4294967295 * 2 = 8589934590, less 4294967296, is 4294967294.
    CheckRows<QnUInt>({
        {"from int -1", [] { return QnUInt(-1); }, 4294967295u},
        {"from int 7", [] { return QnUInt(7); }, 7u},
        {"from short -1 (widens to int)", [] { return QnUInt(int16_t{-1}); }, 4294967295u},
        {"0 - 1", [] { return QnUInt(0u) - QnUInt(1u); }, 4294967295u},
        {"max * 2", [] { return QnUInt(4294967295u) * 2u; }, 4294967294u},
        {"5 / 0", [] { return QnUInt(5u) / 0u; }, 0u},
        {"5 % 0", [] { return QnUInt(5u) % QnUInt(0u); }, 5u},
        {"--0",
         [] {
             QnUInt q = 0u;
             return --q;
         },
         4294967295u},
    });
    // An int source is sign-extended to 64 bits before it becomes unsigned, so -1 gives 2^64 - 1
    // and not 4294967295.
    CheckRows<QnULong>({
        {"from int -1", [] { return QnULong(-1); }, 18446744073709551615u},
        {"max + 1", [] { return QnULong(18446744073709551615u) + uint64_t{1}; }, 0u},
        {"10 / 3", [] { return QnULong(uint64_t{10}) / QnULong(uint64_t{3}); }, 3u},
        {"5 % 0", [] { return QnULong(uint64_t{5}) % uint64_t{0}; }, 5u},
        {"uint operand widens", [] { return QnULong(uint64_t{1}) + 2u; }, 3u},
    });
}

// Two different rules meet here. A result above the type's maximum becomes the maximum, while one
// below the minimum keeps only its low bits: for a byte 200 + 100 = 300 gives 255, 3 - 5 = -2
// gives 254, and -212 + 256 gives 44. Conversions from int follow the same pair of rules.
TEST(QnArithmetic, SmallIntegersSaturateAboveAndWrapBelow) {
    CheckRows<QnByte>({
        {"from int 300", [] { return QnByte(300); }, 255},
        {"from int -1", [] { return QnByte(-1); }, 255},
        {"from int -212", [] { return QnByte(-212); }, 44},
        {"from short 300 (widens to int)", [] { return QnByte(int16_t{300}); }, 255},
        {"200 + 100", [] { return QnByte(uint8_t{200}) + QnByte(uint8_t{100}); }, 255},
        {"3 - 5", [] { return QnByte(uint8_t{3}) - uint8_t{5}; }, 254},
        {"255 + 1", [] { return QnByte(uint8_t{255}) + uint8_t{1}; }, 255},
        {"++255",
         [] {
             // Increment does not saturate as the + operator does: 255 + 1 stays 255, but ++ on
             // 255 wraps to 0.
             QnByte q = uint8_t{255};
             return ++q;
         },
         0},
        {"--0",
         [] {
             QnByte q = uint8_t{0};
             return --q;
         },
         255},
        {"16 * 16", [] { return QnByte(uint8_t{16}) * uint8_t{16}; }, 255},
        {"7 / 0", [] { return QnByte(uint8_t{7}) / uint8_t{0}; }, 0},
        {"7 % 0", [] { return QnByte(uint8_t{7}) % QnByte(uint8_t{0}); }, 7},
    });
    // With a sign, wrapping below can turn a negative result positive: -129 + 256 = 127 and -100 -
    // 100 = -200, plus 256, is 56. The quotient -128 / -1 = 128 lies above the range, so it
    // saturates to 127.
    CheckRows<QnSByte>({
        {"from int 200", [] { return QnSByte(200); }, 127},
        {"from int -129", [] { return QnSByte(-129); }, 127},
        {"from int -5", [] { return QnSByte(-5); }, -5},
        {"127 + 1", [] { return QnSByte(int8_t{127}) + int8_t{1}; }, 127},
        {"++127",
         [] {
             QnSByte q = int8_t{127};
             return ++q;
         },
         -128},
        {"-128 - 1", [] { return QnSByte(int8_t{-128}) - QnSByte(int8_t{1}); }, 127},
        {"-100 - 100", [] { return QnSByte(int8_t{-100}) - int8_t{100}; }, 56},
        {"-128 / -1", [] { return QnSByte(int8_t{-128}) / int8_t{-1}; }, 127},
    });
    // The same rules at 16 bits: -40000 + 65536 = 25536 from below, 40000 cut to 32767 from above.
    CheckRows<QnShort>({
        {"from int 40000", [] { return QnShort(40000); }, 32767},
        {"from int -40000", [] { return QnShort(-40000); }, 25536},
        {"-32768 / -1", [] { return QnShort(int16_t{-32768}) / QnShort(int16_t{-1}); }, 32767},
        {"-32768 - 1", [] { return QnShort(int16_t{-32768}) - int16_t{1}; }, 32767},
        {"-20000 - 20000", [] { return QnShort(int16_t{-20000}) - int16_t{20000}; }, 25536},
        {"++32767",
         [] {
             QnShort q = int16_t{32767};
             return ++q;
         },
         -32768},
    });
    // The product is formed in 32 signed bits before the range check. 300 * 300 = 90000 saturates
    // to 65535, but 65535 * 65535 = 4294836225 wraps to -131071, counts as below the range, and
    // its low 16 bits are 1.
    CheckRows<QnUShort>({
        {"from int 70000", [] { return QnUShort(70000); }, 65535},
        {"from int -1", [] { return QnUShort(-1); }, 65535},
        {"300 * 300", [] { return QnUShort(uint16_t{300}) * uint16_t{300}; }, 65535},
        {"65535 * 65535: negative 32-bit product",
         [] { return QnUShort(uint16_t{65535}) * QnUShort(uint16_t{65535}); }, 1},
        {"1 - 2", [] { return QnUShort(uint16_t{1}) - uint16_t{2}; }, 65535},
        {"++65535",
         [] {
             QnUShort q = uint16_t{65535};
             return ++q;
         },
         0},
    });
}

// Characters are combined as int, and a result outside 0 to 65535 is replaced by 0 with an error
// line. Increment and decrement differ: they wrap around silently.
TEST(QnArithmetic, CharCombinesAsIntAndRefusesResultsOutsideItsRange) {
    engine::ScopedLogCapture log;
    CheckRows<QnChar>({
        {"'A' + 1", [] { return QnChar(u'A') + 1; }, 'B'},
        {"'A' + 'B'", [] { return QnChar(u'A') + QnChar(u'B'); }, 131},
        {"'z' / 'a'", [] { return QnChar(u'z') / QnChar(u'a'); }, 1},
        {"'A' % 0", [] { return QnChar(u'A') % 0; }, 'A'},
        {"'A' / 0", [] { return QnChar(u'A') / QnChar(0); }, 0},
        {"++65535 wraps",
         [] {
             QnChar q = 65535;
             return ++q;
         },
         0},
        {"--0 wraps",
         [] {
             QnChar q = 0;
             return --q;
         },
         65535},
    });
    // Checked between the two tables because the capture accumulates: the rows so far, wraps
    // included, must have logged nothing before the refused ones begin.
    EXPECT_TRUE(log->Texts().empty());
    // The refused numbers are 65536, then 65 - 100 = -35, then 65 / -1 = -65. The last one shows
    // that the int operand keeps its sign; each of them reads back as 0.
    CheckRows<QnChar>({
        {"from int 65536", [] { return QnChar(65536); }, 0},
        {"'A' - 100", [] { return QnChar(u'A') - 100; }, 0},
        {"'A' / -1 (int operand signed)", [] { return QnChar(u'A') / -1; }, 0},
    });
    auto errors = log->Texts(engine::LogType::Error);
    // A fatal check, since the indexing below needs these entries. The errors arrive in row order,
    // one for each refused number.
    ASSERT_EQ(errors.size(), 3u);
    // The message ends in a NUL character, the character the value was changed to. It is appended
    // separately because a std::string built from a literal stops at the first NUL.
    EXPECT_EQ(
        errors[0],
        std::string("<color=#db4259>[Quarn Error]</color> 无法将65536变为System.Char,已改为") +
            '\0');
    // The number named is the computed result, 65 - 100, not either operand.
    EXPECT_EQ(
        errors[1],
        std::string("<color=#db4259>[Quarn Error]</color> 无法将-35变为System.Char,已改为") + '\0');
}

// No integer rule for zero divisors applies here: 1 / 0 is infinity and 1 % 0 is NaN, even when
// the zero is an int. The remainder takes the dividend's sign, so -7.5 % 2 is -1.5. An int source
// is rounded to the nearest float: 16777217 is 2^24 + 1, which float cannot hold, and becomes
// 16777216.
TEST(QnArithmetic, FloatingPointIsIeee) {
    const float inf = std::numeric_limits<float>::infinity();
    CheckRows<QnFloat>({
        {"0.1 + 0.2", [] { return QnFloat(0.1f) + QnFloat(0.2f); }, 0.1f + 0.2f},
        {"1.5 * int 2", [] { return QnFloat(1.5f) * 2; }, 3.0f},
        {"7.5 % 2", [] { return QnFloat(7.5f) % 2.0f; }, 1.5f},
        {"-7.5 % 2", [] { return QnFloat(-7.5f) % QnFloat(2.0f); }, -1.5f},
        {"1 % 0", [] { return QnFloat(1.0f) % 0.0f; }, std::numeric_limits<float>::quiet_NaN()},
        {"1 / 0", [] { return QnFloat(1.0f) / 0; }, inf},
        {"++0.5",
         [] {
             QnFloat q = 0.5f;
             return ++q;
         },
         1.5f},
        {"from int", [] { return QnFloat(16777217); }, 16777216.0f},
    });
    // A float operand is widened with its rounding error intact, so the expected values cast 0.1f
    // to double instead of using 0.1, which is a different number.
    CheckRows<QnDouble>({
        {"0.1 + 0.2", [] { return QnDouble(0.1) + 0.2; }, 0.1 + 0.2},
        {"float operand widens", [] { return QnDouble(1.0) + 0.1f; },
         1.0 + static_cast<double>(0.1f)},
        {"int operand", [] { return QnDouble(1.5) * 3; }, 4.5},
        {"from float", [] { return QnDouble(0.1f); }, static_cast<double>(0.1f)},
        {"-5 % 3", [] { return QnDouble(-5.0) % QnDouble(3.0); }, -2.0},
        {"--0",
         [] {
             QnDouble q = 0.0;
             return --q;
         },
         -1.0},
    });
}

// Reads from text so that the scale survives: "1.0" and "1.00" are equal numbers that print
// differently.
runtime::Decimal Dec(const char* text) {
    return runtime::Parse<runtime::Decimal>(text);
}

// Results are compared as text because the number of decimals is part of what must be kept: 1.0 +
// 1.00 gives 2.00, and ++ turns 1.50 into 2.50. Unlike the integers, a decimal raises on overflow
// and on a zero divisor.
TEST(QnArithmetic, DecimalUsesTheRuntimeDecimalAndRaises) {
    EXPECT_EQ((QnDecimal(Dec("1.0")) + QnDecimal(Dec("1.00"))).ToString(), "2.00");
    EXPECT_EQ((QnDecimal(Dec("1")) / Dec("3")).ToString(), "0.3333333333333333333333333333");
    EXPECT_EQ((QnDecimal(Dec("5.5")) % QnDecimal(2)).ToString(), "1.5");
    QnDecimal q = Dec("1.50");
    EXPECT_EQ((++q).ToString(), "2.50");
    EXPECT_EQ((QnDecimal(7) * 6).ToString(), "42");

    // Passes only if f throws a ManagedError with the given type name. Returning normally is
    // recorded as a failure, and an exception of another C++ type escapes and fails the test.
    auto raises = [](const std::function<void()>& f, const char* type) {
        try {
            f();
            ADD_FAILURE() << "no " << type;
        } catch (const runtime::ManagedError& e) {
            EXPECT_EQ(e.exception()->TypeName(), type);
        }
    };
    QnDecimal max = runtime::Decimal::MaxValue();
    raises([&] { (void)(max + QnDecimal(1)); }, "System.OverflowException");
    raises([&] { (void)(max * Dec("2")); }, "System.OverflowException");
    raises(
        [&] {
            // The increment runs on a copy, so max itself is not the target of the failing
            // operation.
            QnDecimal m = max;
            ++m;
        },
        "System.OverflowException");
    raises([] { (void)(QnDecimal(1) / QnDecimal(0)); }, "System.DivideByZeroException");
    raises([] { (void)(QnDecimal(1) % runtime::Decimal()); }, "System.DivideByZeroException");
}

// Equality asks whether the two numbers lie no further apart than the smallest subnormal. One such
// step from 0 still counts as equal, two do not. Infinity minus itself is NaN, so inf against inf
// satisfies neither operator.
TEST(QnComparison, FloatingPointEqualityIsWithinTheSmallestSubnormal) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        float a, b;
        // Listed separately because == and != are not opposites here: both are false for NaN and
        // for two equal infinities.
        bool eq, ne;
    };
    const Case cases[] = {
        {0.1f, 0.1f, true, false},     {0.0f, -0.0f, true, false},      {tiny, 0.0f, true, false},
        {2 * tiny, 0.0f, false, true}, {1.0f, 1.0000001f, false, true}, {nan, nan, false, false},
        {nan, 1.0f, false, false},     {inf, inf, false, false},        {inf, -inf, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QnFloat(c.a) == QnFloat(c.b), c.eq) << c.a << " == " << c.b;
        EXPECT_EQ(QnFloat(c.a) != QnFloat(c.b), c.ne) << c.a << " != " << c.b;
        EXPECT_EQ(QnFloat(c.a) == c.b, c.eq) << c.a << " == plain " << c.b;
        // Float's smallest subnormal, about 1.4e-45, is far larger than double's, about 4.9e-324,
        // so once widened the tiny row would change from equal to unequal.
        if (std::fpclassify(c.a) != FP_SUBNORMAL) {  // not subnormal as doubles
            EXPECT_EQ(QnDouble(c.a) == QnDouble(c.b), c.eq) << c.a << " == " << c.b << " (double)";
        }
    }
    const double dtiny = std::numeric_limits<double>::denorm_min();
    EXPECT_TRUE(QnDouble(dtiny) == 0.0);
    EXPECT_TRUE(QnDouble(2 * dtiny) != 0.0);
    // Comparing an object with itself must not shortcut to true; the held NaN decides.
    QnFloat n = nan;
    EXPECT_FALSE(n == n);
    EXPECT_FALSE(n != n);
}

TEST(QnComparison, IntegersCompareHeldNumbers) {
    EXPECT_TRUE(QnInt(5) == 5);
    EXPECT_TRUE(5 == QnInt(5));
    EXPECT_TRUE(QnInt(5) != QnInt(6));
    EXPECT_TRUE(QnLong(int64_t{1} << 40) == (int64_t{1} << 40));
    // Equal as numbers although the scales, and so the texts, differ.
    EXPECT_TRUE(QnDecimal(Dec("1.0")) == QnDecimal(Dec("1.00")));
    EXPECT_TRUE(QnChar(u'x') == u'x');
    EXPECT_TRUE(QnByte(uint8_t{9}) != uint8_t{8});
    // Ordering goes through the plain conversion.
    EXPECT_LT(QnInt(3), QnInt(4));
}

}  // namespace
}  // namespace Quarn::AntiCheat
