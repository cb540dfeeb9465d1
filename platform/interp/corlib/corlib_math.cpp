// System.Math and System.MathF.
#include <cmath>

#include "platform/interp/corlib/corlib_binding.h"

namespace interp::corlib {

namespace {

// Builds the two host types of floating-point and integer maths that interpreted code calls by
// name. RegisterMath declares each type through a TypeDecl, fills it partly from the shared
// helpers and publishes it once its members are in place. A later call lands in one of the
// lambdas, which reads its arguments from Call and returns a Ret. AddOrdered walks the type names
// below and adds one overload per name, while AddUnary turns a table of functions into double or
// float members. The code keeps no state between calls: what a lambda needs, such as the value
// kind, is captured at registration.
constexpr const char* kTypes[] = {"System.Double", "System.Single", "System.Int32", "System.Int64",
                                  "System.Int16",  "System.SByte",  "System.Byte",  "System.UInt16",
                                  "System.UInt32", "System.UInt64"};

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The result follows the thread's
// current floating-point rounding mode, so code that changes that mode changes every Round built
// on it.
double RoundHalfEven(double x) {
    return std::nearbyint(x);  // the default rounding mode is to nearest, ties to even
}

// Round(value, digits, mode): scale, round, scale back (mode 1 is away from zero).
double RoundDigits(double value, int32_t digits, int32_t mode) {
    // The digit count is checked before the value, so a bad count throws even when the value is
    // NaN or infinite.
    if (digits < 0 || digits > 15)
        ThrowArgOutOfRange("digits", "Rounding digits must be between 0 and 15, inclusive.");
    if (!std::isfinite(value)) return value;
    double p = std::pow(10.0, digits);
    double scaled = value * p;
    // Scaling can overflow: 1e300 with 15 digits becomes infinity. A double that large has no
    // fractional part left to round, so the value itself is the answer.
    if (!std::isfinite(scaled)) return value;
    // With 0.125 and 2 digits, scaled is 12.5: ties to even gives 12 and so 0.12, mode 1 gives 13
    // and so 0.13. std::round moves ties away from zero on both sides, so -0.125 becomes -0.13.
    return (mode == 1 ? std::round(scaled) : RoundHalfEven(scaled)) / p;
}

// Min, Max, Abs, Sign and Clamp for every numeric type, on values compared by kind.
void AddOrdered(TypeDecl& d) {
    for (const char* t : kTypes) {
        // The kind is worked out once per type and captured by value, because the lambdas outlive
        // this loop.
        ValueKind k = ValueKindOf(t);
        bool isFloat = k == ValueKind::Single || k == ValueKind::Double;
        d.Static("Min", {t, t}, t,
                 [k, isFloat](Call& c) -> Ret {
                     Value a = c.Val(0), b = c.Val(1);
                     if (isFloat) {
                         double x = k == ValueKind::Single ? a.slot.AsFloat() : a.slot.AsDouble();
                         double y = k == ValueKind::Single ? b.slot.AsFloat() : b.slot.AsDouble();
                         // NaN has no order, so it is handled before ValueCompare. Returning the
                         // NaN operand makes the result NaN whichever side it came from: Min(NaN,
                         // 1) and Min(1, NaN) both give NaN.
                         if (std::isnan(x)) return a;
                         if (std::isnan(y)) return b;
                     }
                     // On a tie the first argument is returned.
                     return ValueCompare(c.Domain(), a, b, k) <= 0 ? a : b;
                 })
            .Static(
                "Max", {t, t}, t,
                [k, isFloat](Call& c) -> Ret {
                    Value a = c.Val(0), b = c.Val(1);
                    if (isFloat) {
                        double x = k == ValueKind::Single ? a.slot.AsFloat() : a.slot.AsDouble();
                        double y = k == ValueKind::Single ? b.slot.AsFloat() : b.slot.AsDouble();
                        if (std::isnan(x)) return a;
                        if (std::isnan(y)) return b;
                    }
                    return ValueCompare(c.Domain(), a, b, k) >= 0 ? a : b;
                })
            .Static("Clamp", {t, t, t}, t, [k, t](Call& c) -> Ret {
                Value v = c.Val(0), lo = c.Val(1), hi = c.Val(2);
                // The bounds are checked before the value is looked at, so reversed bounds throw
                // for any value. Equal bounds pass and force the result to that bound.
                if (ValueCompare(c.Domain(), lo, hi, k) > 0) {
                    runtime::Throw(
                        "System.ArgumentException",
                        "'" + KindText(k, lo.slot, runtime::CultureInfo::CurrentCulture()) +
                            "' cannot be greater than " +
                            KindText(k, hi.slot, runtime::CultureInfo::CurrentCulture()) + ".");
                }
                (void)t;
                // For Clamp(5, 1, 3) the first test fails, the second finds 5 above 3, and 3 is
                // returned.
                if (ValueCompare(c.Domain(), v, lo, k) < 0) return lo;
                if (ValueCompare(c.Domain(), v, hi, k) > 0) return hi;
                return v;
            });
        bool isUnsigned = k == ValueKind::Byte || k == ValueKind::UInt16 ||
                          k == ValueKind::UInt32 || k == ValueKind::UInt64;
        // Unsigned types have Min, Max and Clamp from above, but get no Abs or Sign.
        if (isUnsigned) continue;
        d.Static("Abs", {t}, t, [k](Call& c) -> Ret {
             Slot s = c.Val(0).slot;
             switch (k) {
                 case ValueKind::Double:
                     return std::fabs(s.AsDouble());
                 case ValueKind::Single:
                     return std::fabs(s.AsFloat());
                 case ValueKind::Int64:
                     // The lowest value has no positive counterpart in the same width, and
                     // negating it in C++ is undefined, so it must be caught before the negation
                     // below.
                     if (s.AsLong() == INT64_MIN)
                         runtime::Throw("System.OverflowException",
                                        "Negating the minimum value of a twos complement "
                                        "number is invalid.");
                     return s.AsLong() < 0 ? -s.AsLong() : s.AsLong();
                 default: {
                     // Only Int32, Int16 and SByte get here: the other signed types have their own
                     // cases and the unsigned ones were skipped. The limit depends on the declared
                     // type, not on the slot: -128 throws as SByte but gives 128 as Int32.
                     int32_t lowest = k == ValueKind::Int32   ? INT32_MIN
                                      : k == ValueKind::Int16 ? INT16_MIN
                                                              : INT8_MIN;
                     if (s.value == lowest)
                         runtime::Throw("System.OverflowException",
                                        "Negating the minimum value of a twos complement "
                                        "number is invalid.");
                     return s.value < 0 ? -s.value : s.value;
                 }
             }
         }).Static("Sign", {t}, "System.Int32", [k](Call& c) -> Ret {
            Slot s = c.Val(0).slot;
            // Every kind is widened to double so that one comparison serves all. A large Int64 may
            // lose low digits on the way, but its sign survives and a nonzero value never becomes
            // zero.
            double x = k == ValueKind::Double   ? s.AsDouble()
                       : k == ValueKind::Single ? s.AsFloat()
                       : k == ValueKind::Int64  ? static_cast<double>(s.AsLong())
                                                : s.value;
            // Without this test NaN would fail both comparisons below and come out as 0.
            if (std::isnan(x))
                runtime::Throw("System.ArithmeticException",
                               "Function does not accept floating point Not-a-Number values.");
            return x < 0 ? -1 : x > 0 ? 1 : 0;
        });
    }
}

// The one-argument functions of Math (double) and MathF (float).
template <typename T>
void AddUnary(TypeDecl& d, const std::string& type) {
    using F = T (*)(T);
    // The lambdas capture nothing, so they convert to plain function pointers. T selects the std
    // overload, which keeps the MathF versions in single precision.
    const std::pair<const char*, F> unary[] = {
        {"Sqrt", [](T x) { return std::sqrt(x); }},
        {"Floor", [](T x) { return std::floor(x); }},
        {"Ceiling", [](T x) { return std::ceil(x); }},
        {"Truncate", [](T x) { return std::trunc(x); }},
        // The default rounding mode is to nearest, ties to even.
        {"Round", [](T x) { return std::nearbyint(x); }},
        {"Sin", [](T x) { return std::sin(x); }},
        {"Cos", [](T x) { return std::cos(x); }},
        {"Tan", [](T x) { return std::tan(x); }},
        {"Asin", [](T x) { return std::asin(x); }},
        {"Acos", [](T x) { return std::acos(x); }},
        {"Atan", [](T x) { return std::atan(x); }},
        {"Exp", [](T x) { return std::exp(x); }},
        {"Log", [](T x) { return std::log(x); }},
        {"Log10", [](T x) { return std::log10(x); }},
    };
    for (const auto& [name, fn] : unary) {
        auto f = fn;  // clang before 16 cannot capture a structured binding
        d.Static(name, {type}, type, [f](Call& c) -> Ret {
            // The branch is chosen at compile time, so each instantiation reads its argument with
            // the accessor of its own width and returns that same width.
            if constexpr (std::is_same_v<T, float>) {
                return f(c.F32(0));
            } else {
                return f(c.F64(0));
            }
        });
    }
}

}  // namespace

void RegisterMath() {
    auto math = NewType("System.Math", "System.Object", {.isAbstract = true});
    TypeDecl d(math);
    AddUnary<double>(d, "System.Double");
    d.Static("Sinh", {"System.Double"}, "System.Double",
             [](Call& c) -> Ret { return std::sinh(c.F64(0)); })
        .Static("Cosh", {"System.Double"}, "System.Double",
                [](Call& c) -> Ret { return std::cosh(c.F64(0)); })
        .Static("Tanh", {"System.Double"}, "System.Double",
                [](Call& c) -> Ret { return std::tanh(c.F64(0)); })
        .Static("Cbrt", {"System.Double"}, "System.Double",
                [](Call& c) -> Ret { return std::cbrt(c.F64(0)); });
    // Log with two arguments divides natural logarithms to change the base. IEEERemainder rounds
    // the quotient to the nearest integer, so 5 and 3 give 5 - 3 * 2 = -1 rather than 2. BigMul
    // widens one factor before multiplying: 65536 * 65536 is 4294967296, which would not fit in 32
    // bits.
    d.Static("Pow", {"System.Double", "System.Double"}, "System.Double",
             [](Call& c) -> Ret { return std::pow(c.F64(0), c.F64(1)); })
        .Static("Atan2", {"System.Double", "System.Double"}, "System.Double",
                [](Call& c) -> Ret { return std::atan2(c.F64(0), c.F64(1)); })
        .Static("Log", {"System.Double", "System.Double"}, "System.Double",
                [](Call& c) -> Ret { return std::log(c.F64(0)) / std::log(c.F64(1)); })
        .Static("IEEERemainder", {"System.Double", "System.Double"}, "System.Double",
                [](Call& c) -> Ret { return std::remainder(c.F64(0), c.F64(1)); })
        .Static("Round", {"System.Double", "System.Int32"}, "System.Double",
                [](Call& c) -> Ret { return RoundDigits(c.F64(0), c.I32(1), 0); })
        .Static("Round", {"System.Double", "System.MidpointRounding"}, "System.Double",
                [](Call& c) -> Ret {
                    // The enum argument is read as its integer value, the same convention
                    // RoundDigits uses for its mode.
                    return c.I32(1) == 1 ? std::round(c.F64(0)) : RoundHalfEven(c.F64(0));
                })
        .Static("Round", {"System.Double", "System.Int32", "System.MidpointRounding"},
                "System.Double",
                [](Call& c) -> Ret { return RoundDigits(c.F64(0), c.I32(1), c.I32(2)); })
        .Static("BigMul", {"System.Int32", "System.Int32"}, "System.Int64",
                [](Call& c) -> Ret { return static_cast<int64_t>(c.I32(0)) * c.I32(1); })
        .StaticField("PI", "System.Double", [] { return runtime::Box(M_PI); })
        .StaticField("E", "System.Double", [] { return runtime::Box(M_E); });
    // These overloads go to Math alone; MathF declares its own float versions below.
    AddOrdered(d);
    Publish(math);
    Publish(NewType("System.MidpointRounding", "System.Enum", {.isEnum = true}));

    auto mathf = NewType("System.MathF", "System.Object", {.isAbstract = true});
    TypeDecl f(mathf);
    AddUnary<float>(f, "System.Single");
    f.Static("Abs", {"System.Single"}, "System.Single",
             [](Call& c) -> Ret { return std::fabs(c.F32(0)); });
    f.Static("Pow", {"System.Single", "System.Single"}, "System.Single",
             [](Call& c) -> Ret { return std::pow(c.F32(0), c.F32(1)); })
        .Static("Atan2", {"System.Single", "System.Single"}, "System.Single",
                [](Call& c) -> Ret { return std::atan2(c.F32(0), c.F32(1)); })
        .Static("Min", {"System.Single", "System.Single"}, "System.Single",
                [](Call& c) -> Ret {
                    float a = c.F32(0), b = c.F32(1);
                    // If b is NaN, a <= b is false and b is returned, so a NaN on either side
                    // reaches the caller without a second test.
                    return std::isnan(a) || a <= b ? a : b;
                })
        .Static("Max", {"System.Single", "System.Single"}, "System.Single",
                [](Call& c) -> Ret {
                    float a = c.F32(0), b = c.F32(1);
                    return std::isnan(a) || a >= b ? a : b;
                })
        .Static("Sign", {"System.Single"}, "System.Int32",
                [](Call& c) -> Ret {
                    float x = c.F32(0);
                    if (std::isnan(x))
                        runtime::Throw(
                            "System.ArithmeticException",
                            "Function does not accept floating point Not-a-Number values.");
                    return x < 0 ? -1 : x > 0 ? 1 : 0;
                })
        .StaticField("PI", "System.Single", [] { return runtime::Box(static_cast<float>(M_PI)); })
        .StaticField("E", "System.Single", [] { return runtime::Box(static_cast<float>(M_E)); });
    Publish(mathf);
}

}  // namespace interp::corlib
