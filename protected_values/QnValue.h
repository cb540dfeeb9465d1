// The protected numbers: value types that hold a number only in a hidden form and check that form
// on every read. A read that finds the form altered from outside calls the detection callback
// (AntiCheatHelper) and goes on with the number the altered form yields; a value nobody altered
// reads back exactly and never reports. Copies (assignment, passing, raw field copies) stay valid.
//
// One template, QnValue<Traits>, gives all twelve types; the traits below hold what differs
// (plain type, arithmetic rule, text form, hashing, equality). Values take no locks (each thread
// draws keys from its own stream; the shared callback is locked), so values may be made on any
// thread.
//
// Hidden form: a non-zero random key drawn for every store, the plain number's 32-bit words each
// masked with a word derived from the key, and a check word (a digest of key and number). An
// all-zero value (never assigned) reads as zero and passes its check.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/runtime/culture.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/object.h"
#include "protected_values/AntiCheatHelper.h"
#include "protected_values/QnRandom.h"

namespace Quarn::AntiCheat {

namespace detail {

// murmur3's finaliser: a bijection of 32-bit words with Mix(0) == 0.
constexpr uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// The mask of each hidden word: the key itself for the first (a read is one XOR away from the
// number), odd multiples of it for the others. Zero for key 0, so an all-zero value decodes to
// zero; never zero for another key.
constexpr uint32_t Mask(uint32_t key, size_t word) {
    constexpr uint32_t kOdd[] = {1u, 0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du};
    return key * kOdd[word];
}

// A bijection of 32-bit words with Step(0) == 0.
constexpr uint32_t Step(uint32_t x) {
    return (x ^ (x >> 16)) * 0x85EBCA6Bu;
}

// The check word: the key, spread, then each plain word folded in through Step. For a given key
// it differs for every other number; a key with one bit changed changes it too, whatever the
// masked words then decode to (the spread key moves the bit 11 places, the first word keeps it).
// The all-zero state checks as 0.
template <size_t N>
constexpr uint32_t Digest(uint32_t key, const std::array<uint32_t, N>& words) {
    uint32_t h = std::rotl(key * 0x27D4EB2Fu, 11);
    for (size_t i = 0; i < N; ++i) h = Step(h ^ words[i]);
    return h;
}

// Error log lines of the text and int constructors.
void LogParseFailure(std::string_view text, const char* typeName);
void LogCharOutOfRange(int32_t value);

// C#'s implicit numeric conversions: integers whose whole range fits, any integer to the
// floating-point types and decimal, float to double.
template <typename T>
concept Integer =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char32_t>;

// std::in_range takes no character types: a UTF-16 unit ranges as an unsigned 16-bit integer.
template <typename T>
using RangeType = std::conditional_t<std::is_same_v<T, char16_t>, uint16_t, T>;

template <typename U, typename P>
constexpr bool Widens() {
    if constexpr (std::is_same_v<U, P>) {
        return true;
    } else if constexpr (Integer<U> && Integer<P>) {
        using UR = RangeType<U>;
        return std::in_range<RangeType<P>>(std::numeric_limits<UR>::min()) &&
               std::in_range<RangeType<P>>(std::numeric_limits<UR>::max());
    } else if constexpr (Integer<U>) {
        return std::is_floating_point_v<P> || std::is_same_v<P, runtime::Decimal>;
    } else {
        return std::is_same_v<U, float> && std::is_same_v<P, double>;
    }
}

template <typename U, typename P>
concept ImplicitSource = Widens<std::remove_cvref_t<U>, P>();

// The argument of the further constructor from int: int and what widens to it, except what the
// implicit conversion already takes.
template <typename U, typename Tr>
concept IntCtorSource =
    Tr::kHasIntCtor && ImplicitSource<U, int32_t> && !ImplicitSource<U, typename Tr::Interface>;

// The first of the listed second-operand types that U widens to (void when none).
template <typename U, typename List>
struct PickSecond;
template <typename U>
struct PickSecond<U, std::tuple<>> {
    using type = void;
};
template <typename U, typename S0, typename... S>
struct PickSecond<U, std::tuple<S0, S...>> {
    using type =
        std::conditional_t<Widens<U, S0>(), S0, typename PickSecond<U, std::tuple<S...>>::type>;
};

enum class Op { Add, Sub, Mul, Div, Mod };

static_assert(sizeof(runtime::Decimal) == 16, "a decimal hides in four words");

template <typename P>
std::array<uint32_t, (sizeof(P) + 3) / 4> ToWords(P value) {
    if constexpr (std::is_same_v<P, runtime::Decimal>) {
        return value.GetBits();
    } else {
        using Bits = std::conditional_t<
            sizeof(P) == 8, uint64_t,
            std::conditional_t<sizeof(P) == 4, uint32_t,
                               std::conditional_t<sizeof(P) == 2, uint16_t, uint8_t>>>;
        uint64_t bits = std::bit_cast<Bits>(value);
        if constexpr (sizeof(P) == 8) {
            return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
        } else {
            return {static_cast<uint32_t>(bits)};
        }
    }
}

template <typename P>
P FromWords(const std::array<uint32_t, (sizeof(P) + 3) / 4>& w) {
    if constexpr (std::is_same_v<P, runtime::Decimal>) {
        return runtime::Decimal::FromBits(w);
    } else if constexpr (sizeof(P) == 8) {
        return std::bit_cast<P>(static_cast<uint64_t>(w[0]) | (static_cast<uint64_t>(w[1]) << 32));
    } else if constexpr (sizeof(P) == 4) {
        return std::bit_cast<P>(w[0]);
    } else if constexpr (sizeof(P) == 2) {
        return std::bit_cast<P>(static_cast<uint16_t>(w[0]));
    } else {
        return std::bit_cast<P>(static_cast<uint8_t>(w[0]));
    }
}

// ---- Families of traits -------------------------------------------------------------------

// Parts every numeric family shares: the interface is the plain type, text read in the current
// culture with the type's number styles.
template <typename P, runtime::NumberStyles Styles>
struct NumberBase {
    using Plain = P;
    using Interface = P;
    static constexpr const char* kPlainName = runtime::RuntimeTypeName<P>();
    static constexpr bool kHasIntCtor = false;
    static constexpr bool kEqualsTakesPlainInt = false;
    static P FromInterface(P v) { return v; }
    static P ToInterface(P v) { return v; }
    [[nodiscard]] static bool TryParseText(std::string_view text, P& out) {
        return runtime::TryParse(text, Styles, runtime::CultureInfo::CurrentCulture(), out) ==
               runtime::ParseStatus::Ok;
    }
    static std::string Text(const P& v) {
        return runtime::ToText(v, runtime::CultureInfo::CurrentCulture());
    }
};

// int, long, uint, ulong: arithmetic wraps; a divisor of 0 gives 0 and the dividend as
// remainder; minimum / -1 gives the minimum, remainder 0.
template <typename P>
struct WrapIntFamily : NumberBase<P, runtime::NumberStyles::Integer> {
    using Seconds = std::tuple<P>;
    static P Binary(Op op, P a, P b) {
        using U = std::make_unsigned_t<P>;
        switch (op) {
            case Op::Add:
                return static_cast<P>(static_cast<U>(a) + static_cast<U>(b));
            case Op::Sub:
                return static_cast<P>(static_cast<U>(a) - static_cast<U>(b));
            case Op::Mul:
                return static_cast<P>(static_cast<U>(a) * static_cast<U>(b));
            case Op::Div:
                if (b == 0) return 0;
                if constexpr (std::is_signed_v<P>) {
                    if (b == -1) return static_cast<P>(U{0} - static_cast<U>(a));
                }
                return a / b;
            case Op::Mod:
                if (b == 0) return a;
                if constexpr (std::is_signed_v<P>) {
                    if (b == -1) return 0;
                }
                return a % b;
        }
        return 0;
    }
    static P Step(P a, int delta) {
        using U = std::make_unsigned_t<P>;
        return static_cast<P>(static_cast<U>(a) + static_cast<U>(static_cast<P>(delta)));
    }
    static bool OpEq(P a, P b) { return a == b; }
    static bool OpNe(P a, P b) { return a != b; }
    static bool PlainEquals(P a, P b) { return a == b; }
    static int32_t Hash(P v) {
        if constexpr (sizeof(P) == 8) {
            auto u = static_cast<uint64_t>(v);
            return static_cast<int32_t>(static_cast<uint32_t>(u) ^ static_cast<uint32_t>(u >> 32));
        } else {
            return static_cast<int32_t>(v);
        }
    }
};

// byte, sbyte, short, ushort: operands widened to 32-bit signed arithmetic (wrapping); a result
// above the maximum saturates, any other keeps its low bits. ++/-- wrap.
template <typename P>
struct SmallIntFamily : NumberBase<P, runtime::NumberStyles::Integer> {
    using Seconds = std::tuple<P>;
    static constexpr bool kHasIntCtor = true;
    static P Narrow(int32_t r) {
        if (r > std::numeric_limits<P>::max()) return std::numeric_limits<P>::max();
        return static_cast<P>(r);  // modular
    }
    static P FromInt(int32_t v) { return Narrow(v); }
    static P Binary(Op op, P a, P b) {
        int32_t x = a, y = b;
        auto wrap = [](uint32_t r) { return static_cast<int32_t>(r); };
        switch (op) {
            case Op::Add:
                return Narrow(wrap(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)));
            case Op::Sub:
                return Narrow(wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)));
            case Op::Mul:
                return Narrow(wrap(static_cast<uint32_t>(x) * static_cast<uint32_t>(y)));
            case Op::Div:
                return y == 0 ? P{0} : Narrow(x / y);
            case Op::Mod:
                return y == 0 ? a : Narrow(x % y);
        }
        return 0;
    }
    static P Step(P a, int delta) { return static_cast<P>(a + delta); }
    static bool OpEq(P a, P b) { return a == b; }
    static bool OpNe(P a, P b) { return a != b; }
    static bool PlainEquals(P a, P b) { return a == b; }
    static int32_t Hash(P v) {
        if constexpr (std::is_same_v<P, int16_t>) {
            return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(v)) |
                                        (static_cast<uint32_t>(v) << 16));
        } else if constexpr (std::is_same_v<P, int8_t>) {
            return static_cast<int32_t>(static_cast<uint32_t>(v) ^ (static_cast<uint32_t>(v) << 8));
        } else {
            return v;
        }
    }
};

// float, double: IEEE arithmetic, % the remainder with the dividend's sign; == and != by an
// absolute difference against the smallest subnormal, so NaN is neither.
template <typename P, typename... Seconds_>
struct FloatFamily
    : NumberBase<P, runtime::NumberStyles::Float | runtime::NumberStyles::AllowThousands> {
    using Seconds = std::tuple<Seconds_...>;
    template <typename B>
    static P Binary(Op op, P a, B bOperand) {
        P b = static_cast<P>(bOperand);
        switch (op) {
            case Op::Add:
                return a + b;
            case Op::Sub:
                return a - b;
            case Op::Mul:
                return a * b;
            case Op::Div:
                return a / b;
            case Op::Mod:
                return std::fmod(a, b);
        }
        return 0;
    }
    static P Step(P a, int delta) { return a + static_cast<P>(delta); }
    static bool OpEq(P a, P b) {
        P d = a - b;
        return std::abs(d) <= std::numeric_limits<P>::denorm_min();
    }
    static bool OpNe(P a, P b) {
        P d = a - b;
        return std::abs(d) > std::numeric_limits<P>::denorm_min();
    }
    static bool PlainEquals(P a, P b) { return a == b || (std::isnan(a) && std::isnan(b)); }
    static int32_t Hash(P v) {
        if (v == 0) return 0;  // 0 and -0
        if (std::isnan(v)) v = std::numeric_limits<P>::quiet_NaN();
        if constexpr (sizeof(P) == 8) {
            auto u = std::bit_cast<uint64_t>(v);
            return static_cast<int32_t>(static_cast<uint32_t>(u) ^ static_cast<uint32_t>(u >> 32));
        } else {
            return std::bit_cast<int32_t>(v);
        }
    }
};

}  // namespace detail

// ---- Per-type traits ----------------------------------------------------------------------

struct QnIntTraits : detail::WrapIntFamily<int32_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnInt";
    static constexpr bool kEqualsTakesPlainInt = true;  // Equals: a QnInt or a plain int only
};
struct QnLongTraits : detail::WrapIntFamily<int64_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnLong";
};
struct QnUIntTraits : detail::WrapIntFamily<uint32_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnUInt";
    static constexpr bool kHasIntCtor = true;
    static uint32_t FromInt(int32_t v) { return static_cast<uint32_t>(v); }  // same 32 bits
};
struct QnULongTraits : detail::WrapIntFamily<uint64_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnULong";
    static constexpr bool kHasIntCtor = true;
    static uint64_t FromInt(int32_t v) {  // sign-extended
        return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
};
struct QnByteTraits : detail::SmallIntFamily<uint8_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnByte";
};
struct QnSByteTraits : detail::SmallIntFamily<int8_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnSByte";
};
struct QnShortTraits : detail::SmallIntFamily<int16_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnShort";
};
struct QnUShortTraits : detail::SmallIntFamily<uint16_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnUShort";
};
struct QnFloatTraits : detail::FloatFamily<float, float, int32_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnFloat";
};
struct QnDoubleTraits : detail::FloatFamily<double, double, float, int32_t> {
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnDouble";
};

// One UTF-16 unit, converted to and from int. Results outside 0..65535 log and give the zero
// character; two characters divide unsigned, a character and an int signed.
struct QnCharTraits {
    using Plain = char16_t;
    using Interface = int32_t;
    using Seconds = std::tuple<int32_t>;
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnChar";
    static constexpr const char* kPlainName = "System.Char";
    static constexpr bool kHasIntCtor = false;
    static constexpr bool kEqualsTakesPlainInt = false;
    static char16_t FromInterface(int32_t v) {
        if (v < 0 || v > 0xFFFF) {
            detail::LogCharOutOfRange(v);
            return 0;
        }
        return static_cast<char16_t>(v);
    }
    static int32_t ToInterface(char16_t c) { return c; }
    template <typename B>
    static char16_t Binary(detail::Op op, char16_t a, B b) {
        int32_t x = a;
        auto y = static_cast<int32_t>(b);
        auto wrap = [](uint32_t r) { return static_cast<int32_t>(r); };
        int32_t r = 0;
        switch (op) {
            case detail::Op::Add:
                r = wrap(static_cast<uint32_t>(x) + static_cast<uint32_t>(y));
                break;
            case detail::Op::Sub:
                r = wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y));
                break;
            case detail::Op::Mul:
                r = wrap(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
                break;
            case detail::Op::Div:
                if (y == 0) {
                    r = 0;
                } else if constexpr (std::is_same_v<B, char16_t>) {
                    r = static_cast<int32_t>(static_cast<uint32_t>(x) / static_cast<uint32_t>(y));
                } else {
                    r = x / y;  // x >= 0: no overflow
                }
                break;
            case detail::Op::Mod:
                if (y == 0) {
                    r = x;
                } else if constexpr (std::is_same_v<B, char16_t>) {
                    r = static_cast<int32_t>(static_cast<uint32_t>(x) % static_cast<uint32_t>(y));
                } else {
                    r = x % y;
                }
                break;
        }
        return FromInterface(r);
    }
    static char16_t Step(char16_t a, int delta) { return static_cast<char16_t>(a + delta); }
    static bool OpEq(char16_t a, char16_t b) { return a == b; }
    static bool OpNe(char16_t a, char16_t b) { return a != b; }
    static bool PlainEquals(char16_t a, char16_t b) { return a == b; }
    static int32_t Hash(char16_t c) {
        return static_cast<int32_t>(c | (static_cast<uint32_t>(c) << 16));
    }
    [[nodiscard]] static bool TryParseText(std::string_view text, char16_t& out) {
        return runtime::TryParseChar(text, out);
    }
    static std::string Text(char16_t c) { return runtime::ToText(c); }
};

// The runtime's decimal arithmetic, which throws on overflow and division by zero.
struct QnDecimalTraits : detail::NumberBase<runtime::Decimal, runtime::NumberStyles::Number> {
    using Seconds = std::tuple<runtime::Decimal>;
    static constexpr const char* kTypeName = "Quarn.AntiCheat.QnDecimal";
    static runtime::Decimal Binary(detail::Op op, const runtime::Decimal& a,
                                   const runtime::Decimal& b) {
        switch (op) {
            case detail::Op::Add:
                return a + b;
            case detail::Op::Sub:
                return a - b;
            case detail::Op::Mul:
                return a * b;
            case detail::Op::Div:
                return a / b;
            case detail::Op::Mod:
                return a % b;
        }
        return runtime::Decimal();
    }
    static runtime::Decimal Step(const runtime::Decimal& a, int delta) {
        return a + runtime::Decimal(delta);
    }
    static bool OpEq(const runtime::Decimal& a, const runtime::Decimal& b) { return a == b; }
    static bool OpNe(const runtime::Decimal& a, const runtime::Decimal& b) { return a != b; }
    static bool PlainEquals(const runtime::Decimal& a, const runtime::Decimal& b) { return a == b; }
    static int32_t Hash(const runtime::Decimal& v) { return v.GetHashCode(); }
};

// ---- The value type -------------------------------------------------------------------------

template <typename Tr>
class QnValue;

// A protected value boxed as a runtime object (for Equals and for code that passes objects).
template <typename Q>
class QnBox final : public runtime::IObject {
public:
    explicit QnBox(const Q& value) : value_(value) {}
    std::string ToString() const override { return value_.ToString(); }
    std::string TypeName() const override { return Q::TypeName(); }
    bool Equals(const runtime::IObject& other) const override { return value_.Equals(&other); }
    const Q& Value() const { return value_; }

private:
    Q value_;
};

template <typename Tr>
class QnValue {
public:
    using Plain = typename Tr::Plain;
    using Interface = typename Tr::Interface;
    static constexpr size_t kWords = (sizeof(Plain) + 3) / 4;
    static constexpr size_t kFieldCount = kWords + 2;
    // The hidden form's 32-bit fields in declaration order: key, masked words, check.
    using Fields = std::array<int32_t, kFieldCount>;

    // Holds zero (the zero character for QnChar).
    constexpr QnValue() noexcept = default;

    // From the plain type (QnChar: from int, 0..65535, else the zero character and an error
    // line), and from anything that converts to it without loss.
    template <typename U>
    requires detail::ImplicitSource<U, Interface> QnValue(U value) {
        Store(Tr::FromInterface(static_cast<Interface>(value)));
    }
    // The further constructor from int of QnByte, QnSByte, QnShort, QnUShort (saturating above
    // the maximum, else the low bits), QnUInt (the same bits) and QnULong (sign-extended).
    // Narrower signed integers come here too, as they widen to int.
    template <typename U>
    requires detail::IntCtorSource<U, Tr>
    explicit QnValue(U value) { Store(Tr::FromInt(static_cast<int32_t>(value))); }
    // From text in the current culture; text that does not parse (or no text: nullptr) logs
    // "无法将{0}变为{1},已改为0" and holds zero.
    explicit QnValue(const char* text) {
        if (text) {
            Parse(std::string_view(text));
        } else {
            detail::LogParseFailure("", Tr::kPlainName);
            Store(Plain{});
        }
    }
    explicit QnValue(std::string_view text) { Parse(text); }
    explicit QnValue(const std::string& text) { Parse(text); }

    // The checked read (QnChar: the code unit as an int).
    operator Interface() const { return Tr::ToInterface(Read()); }

    friend bool operator==(const QnValue& a, const QnValue& b) {
        Plain x = a.Read();
        Plain y = b.Read();
        return Tr::OpEq(x, y);
    }
    friend bool operator!=(const QnValue& a, const QnValue& b) {
        Plain x = a.Read();
        Plain y = b.Read();
        return Tr::OpNe(x, y);
    }
    // With a plain operand: as if it were converted to the protected type first.
    template <typename U>
    requires detail::ImplicitSource<U, Interface>
    friend bool operator==(const QnValue& a, U b) {
        Plain x = a.Read();
        return Tr::OpEq(x, Tr::FromInterface(static_cast<Interface>(b)));
    }
    template <typename U>
    requires detail::ImplicitSource<U, Interface>
    friend bool operator!=(const QnValue& a, U b) {
        Plain x = a.Read();
        return Tr::OpNe(x, Tr::FromInterface(static_cast<Interface>(b)));
    }
    template <typename U>
    requires detail::ImplicitSource<U, Interface>
    friend bool operator==(U a, const QnValue& b) {
        Plain x = Tr::FromInterface(static_cast<Interface>(a));
        return Tr::OpEq(x, b.Read());
    }
    template <typename U>
    requires detail::ImplicitSource<U, Interface>
    friend bool operator!=(U a, const QnValue& b) {
        Plain x = Tr::FromInterface(static_cast<Interface>(a));
        return Tr::OpNe(x, b.Read());
    }

    QnValue& operator++() { return *this = Make(Tr::Step(Read(), 1)); }
    QnValue& operator--() { return *this = Make(Tr::Step(Read(), -1)); }
    QnValue operator++(int) {
        QnValue old = *this;
        ++*this;
        return old;
    }
    QnValue operator--(int) {
        QnValue old = *this;
        --*this;
        return old;
    }

#define QUARN_QN_BINARY(sym, op)                                                                \
    friend QnValue operator sym(const QnValue& a, const QnValue& b) {                           \
        Plain x = a.Read();                                                                     \
        Plain y = b.Read();                                                                     \
        return Make(Tr::Binary(detail::Op::op, x, y));                                          \
    }                                                                                           \
    template <typename U, typename S = typename detail::PickSecond<std::remove_cvref_t<U>,      \
                                                                   typename Tr::Seconds>::type> \
    requires(!std::is_void_v<S>) friend QnValue operator sym(const QnValue& a, U b) {           \
        return Make(Tr::Binary(detail::Op::op, a.Read(), static_cast<S>(b)));                   \
    }                                                                                           \
    QnValue& operator sym##=(const QnValue& b) {                                                \
        return *this = *this sym b;                                                             \
    }                                                                                           \
    template <typename U, typename S = typename detail::PickSecond<std::remove_cvref_t<U>,      \
                                                                   typename Tr::Seconds>::type> \
    requires(!std::is_void_v<S>) QnValue& operator sym##=(U b) {                                \
        return *this = *this sym static_cast<S>(b);                                             \
    }
    QUARN_QN_BINARY(+, Add)
    QUARN_QN_BINARY(-, Sub)
    QUARN_QN_BINARY(*, Mul)
    QUARN_QN_BINARY(/, Div)
    QUARN_QN_BINARY(%, Mod)
#undef QUARN_QN_BINARY

    // Text in the current culture: digits behind the negative sign, the character itself, the
    // general format with 7 or 15 significant digits, a decimal's digits with its own scale.
    std::string ToString() const {
        return Tr::Text(Read());
    }
    int32_t GetHashCode() const {
        return Tr::Hash(Read());
    }
    // A protected value of this type: its number compared by the plain type's equality (NaN
    // equals NaN, 0 equals -0). QnInt also accepts a boxed int and is false for anything else;
    // every other type compares its number with zero for any other object, null included.
    bool Equals(const runtime::Object& obj) const {
        return Equals(obj.get());
    }
    bool Equals(const runtime::IObject* obj) const {
        Plain mine = Read();
        if (auto* box = dynamic_cast<const QnBox<QnValue>*>(obj)) {
            return Tr::PlainEquals(mine, box->Value().Read());
        }
        if constexpr (Tr::kEqualsTakesPlainInt) {
            auto plain = runtime::Unbox<int32_t>(obj);
            return plain && *plain == mine;
        } else {
            return Tr::PlainEquals(mine, Plain{});
        }
    }
    static std::string TypeName() {
        return Tr::kTypeName;
    }

    // The hidden form as it is, for code that stores values field by field (the interpreter's
    // value-type binder); a value rebuilt from its fields is the same value.
    Fields RawFields() const {
        Fields f{};
        f[0] = static_cast<int32_t>(key_);
        for (size_t i = 0; i < kWords; ++i) f[i + 1] = static_cast<int32_t>(hidden_[i]);
        f[kFieldCount - 1] = static_cast<int32_t>(check_);
        return f;
    }
    static QnValue FromRawFields(const Fields& f) {
        QnValue v;
        v.key_ = static_cast<uint32_t>(f[0]);
        for (size_t i = 0; i < kWords; ++i) v.hidden_[i] = static_cast<uint32_t>(f[i + 1]);
        v.check_ = static_cast<uint32_t>(f[kFieldCount - 1]);
        return v;
    }

private:
    using Words = std::array<uint32_t, kWords>;

    static QnValue Make(const Plain& p) {
        QnValue v;
        v.Store(p);
        return v;
    }

    void Parse(std::string_view text) {
        Plain p{};
        if (!Tr::TryParseText(text, p)) {
            detail::LogParseFailure(text, Tr::kPlainName);
            p = Plain{};
        }
        Store(p);
    }

    void Store(const Plain& p) {
        Words words = detail::ToWords(p);
        key_ = QnRandom::NextKey();
        for (size_t i = 0; i < kWords; ++i) hidden_[i] = words[i] ^ detail::Mask(key_, i);
        check_ = detail::Digest(key_, words);
    }

    Plain Read() const {
        Words words;
        for (size_t i = 0; i < kWords; ++i) words[i] = hidden_[i] ^ detail::Mask(key_, i);
        if (check_ != detail::Digest(key_, words)) AntiCheatHelper::NotifyDetected();
        return detail::FromWords<Plain>(words);
    }

    uint32_t key_ = 0;
    Words hidden_{};
    uint32_t check_ = 0;
};

template <typename Tr>
runtime::Object Box(const QnValue<Tr>& value) {
    return std::make_shared<QnBox<QnValue<Tr>>>(value);
}

using QnInt = QnValue<QnIntTraits>;
using QnLong = QnValue<QnLongTraits>;
using QnUInt = QnValue<QnUIntTraits>;
using QnULong = QnValue<QnULongTraits>;
using QnByte = QnValue<QnByteTraits>;
using QnSByte = QnValue<QnSByteTraits>;
using QnShort = QnValue<QnShortTraits>;
using QnUShort = QnValue<QnUShortTraits>;
using QnChar = QnValue<QnCharTraits>;
using QnFloat = QnValue<QnFloatTraits>;
using QnDouble = QnValue<QnDoubleTraits>;
using QnDecimal = QnValue<QnDecimalTraits>;

static_assert(sizeof(QnInt) == 12 && QnInt::kFieldCount == 3, "QnInt is three 32-bit fields");

}  // namespace Quarn::AntiCheat
