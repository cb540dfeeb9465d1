// System.Decimal over the runtime's decimal: the constructors mcs emits for literals, arithmetic
// and comparison operators, conversions both ways, Parse / ToString, and rounding (Math.Round,
// Floor, Ceiling, Truncate on decimals). A default decimal (a null box) is zero.
#include <cmath>
#include <cstdio>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/number_text.h"

namespace interp::corlib {

namespace {

using runtime::Decimal;
using runtime::Object;

const char* const kDec = "System.Decimal";

// Declared ahead of DecimalBox because its Format member forwards here. That member hides this
// name inside the class, so the call there has to be written corlib::Format.
std::string Format(const Decimal& d, const std::string& format);

// The heap form of a decimal as managed code sees it. A box can be shared, so the code here reads
// the value through const pointers and makes a new box for each result instead of changing an
// existing one.
class DecimalBox final : public runtime::IObject, public Hashable, public Formattable {
public:
    std::string Format(std::string_view format) const override {
        return corlib::Format(value, std::string(format));
    }
    explicit DecimalBox(const Decimal& v) : value(v) {}
    std::string ToString() const override { return value.ToString(); }
    std::string TypeName() const override { return kDec; }
    // Only another DecimalBox can be equal; a boxed integer with the same number fails the cast
    // and gives false.
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const DecimalBox*>(&other);
        return o && o->value == value;
    }
    // Must stay in step with Equals: values that compare equal have to hash alike to work as keys,
    // so both defer to Decimal.
    int32_t HashCode() const override { return value.GetHashCode(); }
    Decimal value;
};

Object Box(const Decimal& d) {
    return std::make_shared<DecimalBox>(d);
}

// Unboxes in a fixed order: a decimal box gives its value, null gives zero, and whatever
// UnboxToSlot can turn into an Int64 is widened. Anything else raises InvalidCastException. The
// cast comes before the null test without harm, since dynamic_cast on a null pointer just yields
// null.
Decimal Of(const Object& o) {
    if (auto* b = dynamic_cast<const DecimalBox*>(o.get())) return b->value;
    if (!o) return Decimal();
    Slot s;
    if (UnboxToSlot(ValueKind::Int64, o, s)) return Decimal(s.AsLong());
    runtime::Throw("System.InvalidCastException", "Specified cast is not valid.");
}

// Reads an argument through Of, so a null argument counts as zero rather than raising.
Decimal Arg(Call& c, int i) {
    return Of(c.Arg(i));
}

// Uses SelfOrNull because a default decimal may have no box at all; calling ToString on one then
// works on zero.
Decimal Self(Call& c) {
    return Of(c.SelfOrNull());
}

// The caller supplies the article with the type where one is wanted: "an Int32" gives "... too
// small for an Int32." Being noreturn, it can end a switch case or a branch without a return after
// it.
[[noreturn]] void TooBig(const char* type) {
    runtime::Throw("System.OverflowException",
                   std::string("Value was either too large or too small for ") + type + ".");
}

// A decimal's coefficient has 96 bits, which leaves 32 spare bits for intermediate steps. The
// __extension__ marker keeps pedantic builds from warning about the non-standard type.
__extension__ typedef unsigned __int128 U128;

// Joins the three 32-bit words into the unsigned magnitude; sign and scale are left out and must
// be carried separately. With Mid 1 and Lo 5 the result is 4294967301. The casts come before the
// shifts because shifting a 32-bit value by 32 or 64 is undefined.
U128 Coefficient(const Decimal& d) {
    return (static_cast<U128>(d.Hi()) << 64) | (static_cast<U128>(d.Mid()) << 32) | d.Lo();
}

// Gives 1 for zero or a negative n. The type holds powers up to 10^38; the callers here need at
// most 10^28.
U128 Pow10(int n) {
    U128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// How RoundTo treats the digits it drops. The coefficient has no sign, so rounding "up" there
// means away from zero; Down and Up aim at minus and plus infinity and so must look at the sign
// too.
enum class Mode { ToEven, AwayFromZero, ToZero, Down, Up };

// The value with at most `places` decimals, rounded by the mode.
Decimal RoundTo(const Decimal& d, int places, Mode mode) {
    // A value that already has few enough decimals comes back as it is, without padding: 1.5 to 3
    // places stays 1.5. Fixed adds the missing zeros itself.
    if (d.Scale() <= places) return d;
    U128 p = Pow10(d.Scale() - places);
    U128 c = Coefficient(d);
    // q holds the digits that stay and r those that go. For 2.345 to 2 places, c is 2345 and p is
    // 10, so q is 234 and r is 5.
    U128 q = c / p, r = c % p;
    bool up = false;
    switch (mode) {
        case Mode::ToEven:
            // Comparing r * 2 with p finds the midpoint without a fraction. On a tie only an odd q
            // moves: 2.345 stays at 2.34, while 2.355 (q is 235) becomes 2.36.
            up = r * 2 > p || (r * 2 == p && (q & 1));
            break;
        case Mode::AwayFromZero:
            // A tie also grows the magnitude, so 2.345 becomes 2.35 and -2.345 becomes -2.35.
            up = r * 2 >= p;
            break;
        case Mode::ToZero:
            break;
        case Mode::Down:
            // Going towards minus infinity grows only the magnitude of negatives: -2.1 has q 2 and
            // r 1 and becomes -3, while 2.1 becomes 2. An exact -2.0 has r 0 and stays -2.
            up = d.IsNegative() && r != 0;
            break;
        case Mode::Up:
            // The mirror case: 2.1 becomes 3 and -2.1 becomes -2.
            up = !d.IsNegative() && r != 0;
            break;
    }
    // The increment cannot leave 96 bits, because p is at least 10 here and q is therefore at most
    // a tenth of the largest coefficient.
    if (up) ++q;
    // A negative that rounds to nothing loses its sign, so -0.4 to 0 places is plain zero.
    // ToInteger relies on this to accept -0.9 for unsigned types.
    bool negative = d.IsNegative() && q != 0;
    return Decimal::FromParts(static_cast<uint32_t>(q), static_cast<uint32_t>(q >> 32),
                              static_cast<uint32_t>(q >> 64), negative, places);
}

// A double as the runtime converts it: its 15 significant digits, trailing zeros dropped.
Decimal FromDouble(double v) {
    // NaN needs its own test, as it compares false with any bound. The literal is 2^96 as a
    // double, one more than the largest coefficient, so whatever passes fits the three words built
    // at the end.
    if (std::isnan(v) || std::isinf(v) || std::fabs(v) >= 7.9228162514264338e28) TooBig("Decimal");
    // Magnitudes below 1e-28 become zero instead of failing. This also keeps the exponent at -28
    // or above, which bounds the scale reduction further down.
    if (std::fabs(v) < 1e-28) return Decimal();
    char buf[64];
    // One digit before the point and 14 after make the 15 significant digits: 0.1 is written as
    // 1.00000000000000e-01, which hides the binary error in its later digits.
    std::snprintf(buf, sizeof buf, "%.14e", v);
    std::string text(buf);
    size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    // The exponent text carries its own sign, such as -01 or +28, and stoi reads both forms.
    int exponent = std::stoi(text.substr(e + 1));
    bool negative = mantissa[0] == '-';
    std::string digits;
    // Keeps the digits alone, which drops the sign (already noted) and the point, whatever
    // character the C locale uses for it. The trimming that follows leaves at least one digit, so
    // zero digits never produce an empty string.
    for (char ch : mantissa)
        if (ch >= '0' && ch <= '9') digits += ch;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // value = 0.digits... * 10^(exponent + 1): the scale is the digits after the point.
    int scale = static_cast<int>(digits.size()) - 1 - exponent;
    // Rebuilds the digits as an integer. For 123.45 the digits are 12345 and the exponent is 2, so
    // the scale is 5 - 1 - 2 = 2 and c is 12345.
    U128 c = 0;
    for (char ch : digits) c = c * 10 + static_cast<U128>(ch - '0');
    // A scale cannot be negative, so large values get their zeros back in the coefficient: 1500
    // has digits 15 and exponent 3, giving scale -2, and c becomes 15 * 100 with scale 0.
    if (scale < 0) {
        c *= Pow10(-scale);
        scale = 0;
    }
    // Tiny values can need more decimals than a decimal has. Each pass drops one digit, rounding
    // up on 5 or more, until the scale fits; the sign is then dropped below if nothing is left of
    // c.
    while (scale > Decimal::kMaxScale) {
        U128 r = c % 10;
        c /= 10;
        if (r >= 5) ++c;
        --scale;
    }
    return Decimal::FromParts(static_cast<uint32_t>(c), static_cast<uint32_t>(c >> 32),
                              static_cast<uint32_t>(c >> 64), negative && c != 0, scale);
}

// The integer part, checked against the target's range.
template <typename T>
T ToInteger(const Decimal& d, const char* type) {
    // Truncating first keeps the fraction out of the range test: 255.9 fits a byte as 255, and 256
    // does not.
    Decimal t = RoundTo(d, 0, Mode::ToZero);
    U128 c = Coefficient(t);
    using L = std::numeric_limits<T>;
    if (t.IsNegative()) {
        // Still negative after truncation means at most -1, which no unsigned type holds. The
        // compile-time branch also keeps the signed arithmetic below from being built for unsigned
        // T.
        if constexpr (!std::is_signed_v<T>) {
            TooBig(type);
        } else {
            // The magnitude of the minimum, found without negating the minimum itself, which would
            // overflow for Int64. For Int32 it is 2147483647 + 1 = 2147483648.
            U128 limit = static_cast<U128>(static_cast<uint64_t>(-(L::min() + 1))) + 1;
            if (c > limit) TooBig(type);
            // Subtracting 1 before negating and again after keeps each step inside int64_t. For c
            // = 2^63 it negates 2^63 - 1 and then takes off 1, reaching the Int64 minimum exactly.
            return static_cast<T>(-static_cast<int64_t>(c - 1) - 1);
        }
    }
    if (c > static_cast<U128>(L::max())) TooBig(type);
    return static_cast<T>(c);
}

// Looked up on each use rather than kept, so parsing and formatting follow the culture that is
// current at that moment.
const runtime::CultureInfo& Culture() {
    return runtime::CultureInfo::CurrentCulture();
}

// Fixed-point text with exactly `places` decimals (rounded half away from zero, as number
// formatting rounds), grouped when asked.
std::string Fixed(const Decimal& d, int places, bool group) {
    // The result's scale is at most places but may be smaller, which the zero padding below
    // depends on.
    Decimal r = RoundTo(d, places, Mode::AwayFromZero);
    U128 c = Coefficient(r);
    std::string digits;
    // Builds the text from the last digit forward. A zero coefficient yields an empty string here,
    // and the next step fills it.
    for (U128 x = c; x; x /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(x % 10)));
    int scale = r.Scale();
    // Leading zeros guarantee one digit before the point. For 0.05 the digits are "5" and the
    // scale is 2, so two zeros go in front and "005" splits into "0" and "05".
    if (static_cast<int>(digits.size()) <= scale)
        digits.insert(0, static_cast<size_t>(scale + 1) - digits.size(), '0');
    std::string ip = digits.substr(0, digits.size() - static_cast<size_t>(scale));
    std::string fp = digits.substr(digits.size() - static_cast<size_t>(scale));
    // Pads up to the requested length, so 1.5 with 3 places gets the fraction "500". The count
    // cannot go below zero, since RoundTo never leaves more than places decimals.
    fp.append(static_cast<size_t>(places - scale), '0');
    if (group) {
        std::string g;
        // A separator goes in wherever the digits still to come are a multiple of three: 1234567
        // gets one at i = 1 and i = 4. Testing i first avoids a leading separator when the length
        // itself is a multiple of three, as in 123456.
        for (size_t i = 0; i < ip.size(); ++i) {
            if (i && (ip.size() - i) % 3 == 0) g += Culture().numberGroupSeparator;
            g += ip[i];
        }
        ip = g;
    }
    // Zero is written without a sign. RoundTo clears the sign only when it actually rounds, so a
    // negative zero passed through unchanged is caught here.
    std::string out = (c != 0 && r.IsNegative() ? Culture().negativeSign : "") + ip;
    // With no decimals the separator is left out along with the fraction.
    if (places > 0) out += Culture().numberDecimalSeparator + fp;
    return out;
}

std::string Format(const Decimal& d, const std::string& format) {
    // The general format without a precision is the decimal's own exact text; "G5" does not match
    // and goes on to the last line.
    if (format.empty() || format == "G" || format == "g") return d.ToString();
    char f = format[0];
    // True for one leading character followed by at most two digits, such as "F", "N2" or "F10".
    // The length limit and the digit check also ensure that stoi below gets a short, valid number.
    bool digitsOnly = format.size() <= 3;
    for (size_t i = 1; i < format.size(); ++i)
        digitsOnly = digitsOnly && format[i] >= '0' && format[i] <= '9';
    // Without a precision, two decimals are used, so "N" acts like "N2".
    int n = format.size() > 1 && digitsOnly ? std::stoi(format.substr(1)) : 2;
    if (digitsOnly && (f == 'F' || f == 'f')) return Fixed(d, n, false);
    if (digitsOnly && (f == 'N' || f == 'n')) return Fixed(d, n, true);
    // Other formats through the nearest double.
    return FormatNumber(ValueKind::Double, Slot::Double(d.ToDouble()), format, Culture());
}

// Turns the status of TryParse into managed exceptions: null, out of range and malformed text each
// raise their own type. The overflow case does not fall into the default, because TooBig never
// returns.
Decimal Parse(const std::string* s) {
    if (!s) ThrowArgNull("s");
    Decimal d;
    switch (Decimal::TryParse(*s, runtime::NumberStyles::Number, Culture(), d)) {
        case runtime::ParseStatus::Ok:
            return d;
        case runtime::ParseStatus::Overflow:
            TooBig("Decimal");
        default:
            runtime::Throw("System.FormatException", "Input string was not in a correct format.");
    }
}

// Binds the operators compilers call by their op_ names, and the named methods beside them, to the
// same Decimal operations, so both spellings give the same result.
void DeclareArithmetic(TypeDecl& d) {
    const std::string dec = kDec;
    const std::vector<std::string> two{dec, dec};
    using Op = Decimal (*)(const Decimal&, const Decimal&);
    struct Binary {
        const char* op;
        const char* named;
        Op fn;
    };
    // The lambdas capture nothing, so they convert to the plain function pointers the table
    // stores.
    const Binary ops[] = {
        {"op_Addition", "Add", [](const Decimal& a, const Decimal& b) { return a + b; }},
        {"op_Subtraction", "Subtract", [](const Decimal& a, const Decimal& b) { return a - b; }},
        {"op_Multiply", "Multiply", [](const Decimal& a, const Decimal& b) { return a * b; }},
        {"op_Division", "Divide", [](const Decimal& a, const Decimal& b) { return a / b; }},
        {"op_Modulus", "Remainder", [](const Decimal& a, const Decimal& b) { return a % b; }},
    };
    for (const auto& b : ops) {
        Op fn = b.fn;
        // Captures the pointer by value, because the table is gone once this function returns
        // while the binding lives on. Overflow and division by zero are left to the Decimal
        // operators.
        auto f = [fn](Call& c) -> Ret { return Box(fn(Arg(c, 0), Arg(c, 1))); };
        d.Static(b.op, two, dec, f).Static(b.named, two, dec, f);
    }
    d.Static("op_UnaryNegation", {dec}, dec, [](Call& c) -> Ret { return Box(-Arg(c, 0)); })
        .Static("Negate", {dec}, dec, [](Call& c) -> Ret { return Box(-Arg(c, 0)); })
        .Static("op_UnaryPlus", {dec}, dec, [](Call& c) -> Ret { return Box(Arg(c, 0)); })
        .Static("op_Increment", {dec}, dec,
                [](Call& c) -> Ret { return Box(Arg(c, 0) + Decimal(1)); })
        .Static("op_Decrement", {dec}, dec,
                [](Call& c) -> Ret { return Box(Arg(c, 0) - Decimal(1)); });
    using Cmp = bool (*)(int);
    struct Compare {
        const char* op;
        Cmp fn;
    };
    // Each operator is a test on the sign of one three-way comparison, which keeps the six
    // consistent with each other and with CompareTo.
    const Compare cmps[] = {
        {"op_Equality", [](int r) { return r == 0; }},
        {"op_Inequality", [](int r) { return r != 0; }},
        {"op_LessThan", [](int r) { return r < 0; }},
        {"op_LessThanOrEqual", [](int r) { return r <= 0; }},
        {"op_GreaterThan", [](int r) { return r > 0; }},
        {"op_GreaterThanOrEqual", [](int r) { return r >= 0; }},
    };
    for (const auto& cmp : cmps) {
        Cmp fn = cmp.fn;
        d.Static(cmp.op, two, "System.Boolean",
                 [fn](Call& c) -> Ret { return fn(Decimal::Compare(Arg(c, 0), Arg(c, 1))); });
    }
    d.Static("Compare", two, "System.Int32",
             [](Call& c) -> Ret { return Decimal::Compare(Arg(c, 0), Arg(c, 1)); })
        .Static("Equals", two, "System.Boolean",
                [](Call& c) -> Ret { return Arg(c, 0) == Arg(c, 1); })
        .Static("Max", two, dec,
                [](Call& c) -> Ret {
                    // On a tie the first argument is returned. That can show in the text, since
                    // equal values may have different scales, like 1.0 and 1.00.
                    Decimal a = Arg(c, 0), b = Arg(c, 1);
                    return Box(Decimal::Compare(a, b) >= 0 ? a : b);
                })
        .Static("Min", two, dec, [](Call& c) -> Ret {
            Decimal a = Arg(c, 0), b = Arg(c, 1);
            return Box(Decimal::Compare(a, b) <= 0 ? a : b);
        });
}

void DeclareConversions(TypeDecl& d) {
    const std::string dec = kDec;
    // All of these fit in an Int32 and arrive through the same 32-bit accessor, so one body serves
    // them.
    for (const char* from : {"System.Byte", "System.SByte", "System.Int16", "System.UInt16",
                             "System.Int32", "System.Char"}) {
        d.Static("op_Implicit", {from}, dec, [](Call& c) -> Ret { return Box(Decimal(c.I32(0))); });
    }
    // Unsigned integers travel in signed slots: a UInt32 of 4294967295 arrives as -1. Without the
    // cast back, the decimal would be -1; UInt64 needs the same treatment at 64 bits.
    d.Static("op_Implicit", {"System.UInt32"}, dec,
             [](Call& c) -> Ret { return Box(Decimal(static_cast<uint32_t>(c.I32(0)))); })
        .Static("op_Implicit", {"System.Int64"}, dec,
                [](Call& c) -> Ret { return Box(Decimal(c.I64(0))); })
        .Static("op_Implicit", {"System.UInt64"}, dec,
                [](Call& c) -> Ret { return Box(Decimal(static_cast<uint64_t>(c.I64(0)))); })
        .Static("op_Explicit", {"System.Single"}, dec,
                [](Call& c) -> Ret { return Box(FromDouble(c.F32(0))); })
        .Static("op_Explicit", {"System.Double"}, dec,
                [](Call& c) -> Ret { return Box(FromDouble(c.F64(0))); })
        .Static("op_Explicit", {dec}, "System.Double",
                [](Call& c) -> Ret { return Arg(c, 0).ToDouble(); })
        .Static("op_Explicit", {dec}, "System.Single",
                [](Call& c) -> Ret { return static_cast<float>(Arg(c, 0).ToDouble()); })
        .Static("ToDouble", {dec}, "System.Double",
                [](Call& c) -> Ret { return Arg(c, 0).ToDouble(); })
        .Static("ToSingle", {dec}, "System.Single",
                [](Call& c) -> Ret { return static_cast<float>(Arg(c, 0).ToDouble()); });
    // One integral target: the managed return type, the name of its To method and the conversion.
    // An empty name means that only the explicit operator is declared.
    struct Target {
        const char* type;
        const char* to;
        std::function<Ret(const Decimal&)> fn;
    };
    const Target targets[] = {
        {"System.Byte", "ToByte",
         [](const Decimal& v) -> Ret {
             // The range check uses the narrow type, then the result is widened to the 32-bit form
             // in which small integers are passed.
             return static_cast<int32_t>(ToInteger<uint8_t>(v, "a Byte"));
         }},
        {"System.SByte", "ToSByte",
         [](const Decimal& v) -> Ret {
             return static_cast<int32_t>(ToInteger<int8_t>(v, "an SByte"));
         }},
        {"System.Int16", "ToInt16",
         [](const Decimal& v) -> Ret {
             return static_cast<int32_t>(ToInteger<int16_t>(v, "an Int16"));
         }},
        {"System.UInt16", "ToUInt16",
         [](const Decimal& v) -> Ret {
             return static_cast<int32_t>(ToInteger<uint16_t>(v, "a UInt16"));
         }},
        {"System.Char", "",
         [](const Decimal& v) -> Ret {
             return static_cast<char16_t>(ToInteger<uint16_t>(v, "a Char"));
         }},
        {"System.Int32", "ToInt32",
         [](const Decimal& v) -> Ret { return ToInteger<int32_t>(v, "an Int32"); }},
        {"System.UInt32", "ToUInt32",
         [](const Decimal& v) -> Ret {
             // Keeps the bits and changes only the type, so 4294967295 leaves as -1. This matches
             // how UInt32 arguments are read back on the way in.
             return static_cast<int32_t>(ToInteger<uint32_t>(v, "a UInt32"));
         }},
        {"System.Int64", "ToInt64",
         [](const Decimal& v) -> Ret { return ToInteger<int64_t>(v, "an Int64"); }},
        {"System.UInt64", "ToUInt64",
         [](const Decimal& v) -> Ret {
             return static_cast<int64_t>(ToInteger<uint64_t>(v, "a UInt64"));
         }},
    };
    for (const auto& t : targets) {
        auto fn = t.fn;
        // These overloads share a name and a parameter list and differ only in return type, so
        // t.type is what tells one conversion from another.
        d.Static("op_Explicit", {dec}, t.type, [fn](Call& c) -> Ret { return fn(Arg(c, 0)); });
        if (*t.to) d.Static(t.to, {dec}, t.type, [fn](Call& c) -> Ret { return fn(Arg(c, 0)); });
    }
    // Returns a new array on each call. The words are reinterpreted as signed, so the flags of a
    // negative value, which have the top bit set, appear as a negative Int32.
    d.Static("GetBits", {dec}, "System.Int32[]", [](Call& c) -> Ret {
        auto bits = Arg(c, 0).GetBits();
        auto a = std::make_shared<ManagedArray>("System.Int32", 4);
        for (size_t i = 0; i < 4; ++i) a->SetSlot(i, Slot::Int(static_cast<int32_t>(bits[i])));
        return a;
    });
}

void DeclareRounding(TypeDecl& d) {
    const std::string dec = kDec;
    // Accepts just the two MidpointRounding values, 0 for to-even and 1 for away from zero.
    auto mode = [](int32_t m) {
        if (m < 0 || m > 1)
            runtime::Throw("System.ArgumentException",
                           "The value is not a valid MidpointRounding.");
        return m == 1 ? Mode::AwayFromZero : Mode::ToEven;
    };
    // Checked before RoundTo runs, which does no checking and would otherwise use a negative count
    // as the scale of its result.
    auto places = [](int32_t n) {
        if (n < 0 || n > 28)
            ThrowArgOutOfRange("decimals",
                               "Decimal can only round to between 0 and 28 digits of precision.");
        return n;
    };
    // Round without a mode sends ties to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The
    // directed forms differ on negatives: for -2.5, Floor gives -3, while Ceiling and Truncate
    // give -2.
    d.Static("Round", {dec}, dec,
             [](Call& c) -> Ret { return Box(RoundTo(Arg(c, 0), 0, Mode::ToEven)); })
        .Static("Round", {dec, "System.Int32"}, dec,
                [places](Call& c) -> Ret {
                    return Box(RoundTo(Arg(c, 0), places(c.I32(1)), Mode::ToEven));
                })
        .Static("Round", {dec, "System.MidpointRounding"}, dec,
                [mode](Call& c) -> Ret { return Box(RoundTo(Arg(c, 0), 0, mode(c.I32(1)))); })
        .Static("Round", {dec, "System.Int32", "System.MidpointRounding"}, dec,
                [mode, places](Call& c) -> Ret {
                    return Box(RoundTo(Arg(c, 0), places(c.I32(1)), mode(c.I32(2))));
                })
        .Static("Floor", {dec}, dec,
                [](Call& c) -> Ret { return Box(RoundTo(Arg(c, 0), 0, Mode::Down)); })
        .Static("Ceiling", {dec}, dec,
                [](Call& c) -> Ret { return Box(RoundTo(Arg(c, 0), 0, Mode::Up)); })
        .Static("Truncate", {dec}, dec,
                [](Call& c) -> Ret { return Box(RoundTo(Arg(c, 0), 0, Mode::ToZero)); });
}

void DeclareMembers(TypeDecl& d) {
    const std::string dec = kDec;
    // Constructors return a finished box instead of filling in an existing object, which lets
    // boxes stay unchanged after creation.
    d.Ctor({"System.Int32"}, [](Call& c) -> Ret { return Box(Decimal(c.I32(0))); })
        .Ctor({"System.UInt32"},
              [](Call& c) -> Ret { return Box(Decimal(static_cast<uint32_t>(c.I32(0)))); })
        .Ctor({"System.Int64"}, [](Call& c) -> Ret { return Box(Decimal(c.I64(0))); })
        .Ctor({"System.UInt64"},
              [](Call& c) -> Ret { return Box(Decimal(static_cast<uint64_t>(c.I64(0)))); })
        .Ctor({"System.Single"}, [](Call& c) -> Ret { return Box(FromDouble(c.F32(0))); })
        .Ctor({"System.Double"}, [](Call& c) -> Ret { return Box(FromDouble(c.F64(0))); })
        .Ctor({"System.Int32", "System.Int32", "System.Int32", "System.Boolean", "System.Byte"},
              [](Call& c) -> Ret {
                  // The integers are the raw coefficient words, lowest first, followed by sign and
                  // scale: 150, 0, 0, false, 2 makes 1.50.
                  return Box(Decimal::FromParts(
                      static_cast<uint32_t>(c.I32(0)), static_cast<uint32_t>(c.I32(1)),
                      static_cast<uint32_t>(c.I32(2)), c.Bool(3), c.I32(4) & 0xff));
              })
        .Ctor({"System.Int32[]"},
              [](Call& c) -> Ret {
                  auto a = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(0));
                  if (!a) ThrowArgNull("bits");
                  if (a->Length() != 4)
                      runtime::Throw("System.ArgumentException",
                                     "Decimal byte array constructor requires an array of length "
                                     "four containing valid decimal bytes.");
                  std::array<uint32_t, 4> bits{};
                  for (size_t i = 0; i < 4; ++i)
                      bits[i] = static_cast<uint32_t>(a->GetSlot(i).value);
                  // In the flags word only the sign (bit 31) and the scale (bits 16 to 23) may be
                  // set. 0x00020000 is scale 2 and passes; 0x001D0000 is scale 29 and is refused.
                  if ((bits[3] & 0x7f00ffffu) != 0 || ((bits[3] >> 16) & 0xff) > 28)
                      runtime::Throw("System.ArgumentException",
                                     "Decimal byte array constructor requires an array of length "
                                     "four containing valid decimal bytes.");
                  return Box(Decimal::FromBits(bits));
              })
        .Method("ToString", {}, "System.String", [](Call& c) -> Ret { return Self(c).ToString(); })
        .Method("ToString", {"System.String"}, "System.String",
                [](Call& c) -> Ret { return Format(Self(c), c.Str(0)); })
        .Method("ToString", {"System.IFormatProvider"}, "System.String",
                [](Call& c) -> Ret { return Self(c).ToString(); })
        .Method("ToString", {"System.String", "System.IFormatProvider"}, "System.String",
                [](Call& c) -> Ret { return Format(Self(c), c.Str(0)); })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret { return Self(c).GetHashCode(); })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [](Call& c) -> Ret {
                    // Tests the box type directly instead of calling Of, which would turn null
                    // into zero and convert integers, making unlike objects equal.
                    Object o = c.Arg(0);
                    auto* b = dynamic_cast<const DecimalBox*>(o.get());
                    return b && b->value == Self(c);
                })
        .Method("Equals", {dec}, "System.Boolean",
                [](Call& c) -> Ret { return Self(c) == Arg(c, 0); })
        .Method("CompareTo", {"System.Object"}, "System.Int32",
                [](Call& c) -> Ret {
                    // Null sorts before every decimal, hence 1. The type test must come before Of,
                    // which would accept a boxed integer instead of raising ArgumentException.
                    Object o = c.Arg(0);
                    if (!o) return 1;
                    if (!dynamic_cast<const DecimalBox*>(o.get()))
                        runtime::Throw("System.ArgumentException",
                                       "Object must be of type Decimal.");
                    return Decimal::Compare(Self(c), Of(o));
                })
        .Method("CompareTo", {dec}, "System.Int32",
                [](Call& c) -> Ret { return Decimal::Compare(Self(c), Arg(c, 0)); })
        .Static("Parse", {"System.String"}, dec,
                [](Call& c) -> Ret { return Box(Parse(c.StrOrNull(0))); })
        .Static("Parse", {"System.String", "System.IFormatProvider"}, dec,
                [](Call& c) -> Ret { return Box(Parse(c.StrOrNull(0))); })
        .Static("TryParse", {"System.String", dec + "&"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    Decimal v;
                    // The null test short-circuits, so a null string is a plain failure and is
                    // never dereferenced.
                    bool ok = s && Decimal::TryParse(*s, runtime::NumberStyles::Number, Culture(),
                                                     v) == runtime::ParseStatus::Ok;
                    // The out argument is written on failure too, as zero, so a partly parsed
                    // value cannot leak out.
                    c.Out(1, Box(ok ? v : Decimal()));
                    return ok;
                })
        .StaticField("Zero", dec, [] { return Box(Decimal()); })
        .StaticField("One", dec, [] { return Box(Decimal(1)); })
        .StaticField("MinusOne", dec, [] { return Box(Decimal(-1)); })
        .StaticField("MaxValue", dec, [] { return Box(Decimal::MaxValue()); })
        .StaticField("MinValue", dec, [] { return Box(Decimal::MinValue()); });
}

// Math's decimal overloads and Convert.ToDecimal.
void DeclareElsewhere() {
    const std::string dec = kDec;
    // Adds overloads to a type registered elsewhere. If the lookup finds nothing, the block is
    // skipped silently, so System.Math and System.Convert must already be findable when this runs.
    if (auto math = HostTypes::Find("System.Math")) {
        TypeDecl(math)
            .Static("Round", {dec}, dec,
                    [](Call& c) -> Ret { return Box(RoundTo(Arg(c, 0), 0, Mode::ToEven)); })
            .Static("Round", {dec, "System.Int32"}, dec,
                    [](Call& c) -> Ret {
                        int32_t n = c.I32(1);
                        if (n < 0 || n > 28) ThrowArgOutOfRange("decimals");
                        return Box(RoundTo(Arg(c, 0), n, Mode::ToEven));
                    })
            .Static("Round", {dec, "System.MidpointRounding"}, dec,
                    [](Call& c) -> Ret {
                        return Box(RoundTo(Arg(c, 0), 0,
                                           c.I32(1) == 1 ? Mode::AwayFromZero : Mode::ToEven));
                    })
            .Static("Round", {dec, "System.Int32", "System.MidpointRounding"}, dec,
                    [](Call& c) -> Ret {
                        int32_t n = c.I32(1);
                        if (n < 0 || n > 28) ThrowArgOutOfRange("decimals");
                        return Box(RoundTo(Arg(c, 0), n,
                                           c.I32(2) == 1 ? Mode::AwayFromZero : Mode::ToEven));
                    })
            .Static("Floor", {dec}, dec,
                    [](Call& c) -> Ret { return Box(RoundTo(Arg(c, 0), 0, Mode::Down)); })
            .Static("Ceiling", {dec}, dec,
                    [](Call& c) -> Ret { return Box(RoundTo(Arg(c, 0), 0, Mode::Up)); })
            .Static("Truncate", {dec}, dec,
                    [](Call& c) -> Ret { return Box(RoundTo(Arg(c, 0), 0, Mode::ToZero)); })
            .Static("Abs", {dec}, dec,
                    [](Call& c) -> Ret {
                        Decimal v = Arg(c, 0);
                        return Box(v.IsNegative() ? -v : v);
                    })
            .Static("Sign", {dec}, "System.Int32",
                    [](Call& c) -> Ret {
                        Decimal v = Arg(c, 0);
                        // Zero is tested first, so a zero that carries a negative sign still gives
                        // 0.
                        return v.IsZero() ? 0 : v.IsNegative() ? -1 : 1;
                    })
            .Static("Max", {dec, dec}, dec,
                    [](Call& c) -> Ret {
                        Decimal a = Arg(c, 0), b = Arg(c, 1);
                        return Box(Decimal::Compare(a, b) >= 0 ? a : b);
                    })
            .Static("Min", {dec, dec}, dec, [](Call& c) -> Ret {
                Decimal a = Arg(c, 0), b = Arg(c, 1);
                return Box(Decimal::Compare(a, b) <= 0 ? a : b);
            });
    }
    if (auto convert = HostTypes::Find("System.Convert")) {
        TypeDecl d(convert);
        for (const char* from :
             {"System.Byte", "System.SByte", "System.Int16", "System.UInt16", "System.Int32"})
            d.Static("ToDecimal", {from}, dec,
                     [](Call& c) -> Ret { return Box(Decimal(c.I32(0))); });
        d.Static("ToDecimal", {"System.UInt32"}, dec,
                 [](Call& c) -> Ret { return Box(Decimal(static_cast<uint32_t>(c.I32(0)))); })
            .Static("ToDecimal", {"System.Int64"}, dec,
                    [](Call& c) -> Ret { return Box(Decimal(c.I64(0))); })
            .Static("ToDecimal", {"System.UInt64"}, dec,
                    [](Call& c) -> Ret { return Box(Decimal(static_cast<uint64_t>(c.I64(0)))); })
            .Static("ToDecimal", {"System.Single"}, dec,
                    [](Call& c) -> Ret { return Box(FromDouble(c.F32(0))); })
            .Static("ToDecimal", {"System.Double"}, dec,
                    [](Call& c) -> Ret { return Box(FromDouble(c.F64(0))); })
            .Static("ToDecimal", {"System.Boolean"}, dec,
                    [](Call& c) -> Ret { return Box(Decimal(c.Bool(0) ? 1 : 0)); })
            .Static("ToDecimal", {"System.String"}, dec,
                    [](Call& c) -> Ret {
                        const std::string* s = c.StrOrNull(0);
                        // A null string converts to zero here, whereas Decimal.Parse raises
                        // ArgumentNullException for it.
                        return Box(s ? Parse(s) : Decimal());
                    })
            .Static("ToDecimal", {dec}, dec, [](Call& c) -> Ret { return Box(Arg(c, 0)); })
            .Static("ToDecimal", {"System.Object"}, dec,
                    [](Call& c) -> Ret {
                        Object o = c.Arg(0);
                        // The runtime type decides the route: text is parsed, floating-point boxes
                        // go through FromDouble, and the rest, including null as zero, is left to
                        // Of.
                        if (const std::string* s = runtime::StringValue(o)) return Box(Parse(s));
                        Slot x;
                        // Handled before Of, whose fallback goes through an Int64 and has no place
                        // for a fraction.
                        if (o && (runtime::Unbox<double>(o) || runtime::Unbox<float>(o)) &&
                            UnboxToSlot(ValueKind::Double, o, x))
                            return Box(FromDouble(x.AsDouble()));
                        return Box(Of(o));
                    })
            .Static("ToDouble", {dec}, "System.Double",
                    [](Call& c) -> Ret { return Arg(c, 0).ToDouble(); })
            .Static("ToInt32", {dec}, "System.Int32",
                    [](Call& c) -> Ret {
                        // Convert rounds to the nearest integer with ties to even, while the
                        // explicit cast truncates: 3.5 becomes 4 here and 3 through the cast.
                        // After this step the truncation in ToInteger has nothing left to drop.
                        return ToInteger<int32_t>(RoundTo(Arg(c, 0), 0, Mode::ToEven), "an Int32");
                    })
            .Static("ToInt64", {dec}, "System.Int64",
                    [](Call& c) -> Ret {
                        return ToInteger<int64_t>(RoundTo(Arg(c, 0), 0, Mode::ToEven), "an Int64");
                    })
            .Static("ToString", {dec}, "System.String",
                    [](Call& c) -> Ret { return Arg(c, 0).ToString(); });
    }
}

}  // namespace

runtime::Object BoxDecimal(const runtime::Decimal& value) {
    return Box(value);
}

// Follows the rules of Of, so callers outside get zero for null and InvalidCastException for a
// type that does not convert.
runtime::Decimal DecimalOf(const runtime::Object& o) {
    return Of(o);
}

// Builds the type completely, with members, zero value and interfaces, before Publish makes it
// available; only then are the decimal overloads added to other types.
void RegisterDecimal() {
    auto t = NewType(kDec, "System.ValueType", {.isValueType = true});
    TypeDecl d(t);
    DeclareMembers(d);
    DeclareArithmetic(d);
    DeclareConversions(d);
    DeclareRounding(d);
    // One zero box is created here and handed out for each default value. Sharing it works only as
    // long as no code changes a box in place.
    t->SetZero([zero = Box(Decimal())] { return zero; });
    // An interface that cannot be found is left off without an error, so both need to be
    // registered earlier for casts to them to work.
    for (const char* i : {"System.IComparable", "System.IFormattable"})
        if (auto it = HostTypes::Find(i)) t->AddInterface(it);
    Publish(t);
    DeclareElsewhere();
}

}  // namespace interp::corlib

namespace interp {

// Forwards to the corlib version so that code in the outer namespace can box decimals without
// naming corlib.
runtime::Object BoxDecimal(const runtime::Decimal& value) {
    return corlib::BoxDecimal(value);
}

runtime::Decimal DecimalOf(const runtime::Object& o) {
    return corlib::DecimalOf(o);
}

}  // namespace interp
