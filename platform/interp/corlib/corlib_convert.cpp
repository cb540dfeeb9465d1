// System.Convert (every primitive, string and object to every primitive and string, with C#'s
// rounding of fractions to even and its Overflow / Format / InvalidCast exceptions; base 64 and
// other bases), System.BitConverter and System.Buffer.
#include <cmath>
#include <cstring>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/runtime/number_text.h"

namespace interp::corlib {

namespace {

using runtime::Object;

// A value to convert, by what it is.
struct Source {
    // Which of the fields below holds the value depends on k: Bool, Char and Int use i, UInt uses
    // u, Real uses d, and Text and Other use text. Null uses none of them, which is why a
    // default-built Source already stands for null.
    enum class K { Null, Bool, Char, Int, UInt, Real, Text, Other } k = K::Null;
    int64_t i = 0;
    // Kept apart from i because a UInt64 above 2^63 - 1 has no int64_t value; ToInteger can then
    // range check it without a sign in the way.
    uint64_t u = 0;
    double d = 0;
    std::string text;
    std::string typeName;  // the runtime name, for the messages
};

// Drops a leading "System." only, so "System.Int32" becomes "Int32" and a name without that prefix
// comes back unchanged.
std::string ShortName(const std::string& full) {
    return full.rfind("System.", 0) == 0 ? full.substr(7) : full;
}

// Reads the slot according to the static kind k and widens it to one of the few Source kinds, so
// the converters need no case for each primitive. The original type survives only in typeName.
Source FromBits(ValueKind k, const Slot& s, const std::string& typeName) {
    Source src;
    src.typeName = typeName;
    if (k == ValueKind::Boolean) {
        // Normalised to 0 or 1, since ToInteger and ToReal hand this number out as the result of
        // converting a bool.
        src.k = Source::K::Bool;
        src.i = s.value != 0;
    } else if (k == ValueKind::Char) {
        src.k = Source::K::Char;
        src.i = static_cast<uint16_t>(s.value);
    } else if (k == ValueKind::Single) {
        src.k = Source::K::Real;
        // Widening float to double is exact, so range checks and rounding on d act on the same
        // value the float had.
        src.d = s.AsFloat();
    } else if (k == ValueKind::Double) {
        src.k = Source::K::Real;
        src.d = s.AsDouble();
    } else if (k == ValueKind::UInt64) {
        src.k = Source::K::UInt;
        src.u = static_cast<uint64_t>(s.AsLong());
    } else if (k == ValueKind::UInt32) {
        src.k = Source::K::UInt;
        // The slot holds the 32 bits as a signed number; the cast restores the unsigned value, so
        // a stored -1 is read as 4294967295.
        src.u = static_cast<uint32_t>(s.value);
    } else if (k == ValueKind::Int64) {
        src.k = Source::K::Int;
        src.i = s.AsLong();
    } else {
        src.k = Source::K::Int;
        // Int32 is taken as it is. The narrower kinds are cut down again to their own width and
        // sign below, so the result does not depend on the upper bits of the slot: low bits 0xFF
        // give 255 for Byte and -1 for SByte.
        src.i = s.value;
        if (k == ValueKind::Byte) src.i = static_cast<uint8_t>(s.value);
        if (k == ValueKind::UInt16) src.i = static_cast<uint16_t>(s.value);
        if (k == ValueKind::SByte) src.i = static_cast<int8_t>(s.value);
        if (k == ValueKind::Int16) src.i = static_cast<int16_t>(s.value);
    }
    return src;
}

// Classifies by the runtime type of the object, trying string, then primitive box, then enum box,
// and finally Other. The order matters because the Other case gives up the number and keeps only
// text.
Source FromObject(const Object& o) {
    Source src;
    // Null leaves typeName empty. Every converter handles K::Null before it can reach InvalidCast,
    // so that empty name never gets into a message.
    if (!o) return src;
    if (const std::string* s = runtime::StringValue(o)) {
        src.k = Source::K::Text;
        src.text = *s;
        src.typeName = "System.String";
        return src;
    }
    std::string name = o->TypeName();
    ValueKind k = ValueKindOf(name);
    Slot s{SlotKindOf(k), 0, 0};
    // Both conditions are needed: the name must map to a primitive kind and the unboxing must
    // succeed. Otherwise control falls through to the enum attempt.
    if (k != ValueKind::Object && UnboxToSlot(k, o, s)) return FromBits(k, s, name);
    // An enum box converts as its number.
    Slot l{SlotKind::Long, 0, 0};
    // The enum's own name is passed on, so a failed cast names the enum and not Int64.
    if (UnboxToSlot(ValueKind::Int64, o, l)) return FromBits(ValueKind::Int64, l, name);
    // No numeric form was found. Only ToText accepts this kind; the other converters end in
    // InvalidCast with the type name stored here.
    src.k = Source::K::Other;
    src.typeName = name;
    src.text = ObjectText(o);
    return src;
}

// Goes by the declared parameter type, not by the argument. A parameter with a primitive kind is
// read straight from its slot; one of kind Object goes through FromObject, where null and boxes
// are sorted out.
Source Arg(Call& c, int i) {
    const std::string& t = c.Method().Parameters()[static_cast<size_t>(i)].typeName;
    ValueKind k = ValueKindOf(t);
    if (k == ValueKind::Object) return FromObject(c.Arg(i));
    return FromBits(k, c.Val(i).slot, t);
}

// Being noreturn lets the converters end a switch with this call without returning a value after
// it.
[[noreturn]] void InvalidCast(const Source& s, const std::string& to) {
    runtime::Throw("System.InvalidCastException",
                   "Invalid cast from '" + ShortName(s.typeName) + "' to '" + ShortName(to) + "'.");
}

[[noreturn]] void TooBig(const std::string& to) {
    runtime::Throw("System.OverflowException",
                   "Value was either too large or too small for " + ShortName(to) + ".");
}

// The integer a source converts to, checked against [min, max]; fractions round to even.
template <typename T>
T ToInteger(const Source& s, const std::string& to) {
    using L = std::numeric_limits<T>;
    switch (s.k) {
        case Source::K::Null:
            // Null converts to zero for each integer type, whether it came in as a string or as an
            // object.
            return 0;
        case Source::K::Bool:
            return static_cast<T>(s.i);
        case Source::K::Char:
        case Source::K::Int:
            if constexpr (std::is_signed_v<T>) {
                // Both bounds fit in int64_t for every signed T, so the comparison is exact. For
                // int8_t, 127 passes and 128 throws.
                if (s.i < static_cast<int64_t>(L::min()) || s.i > static_cast<int64_t>(L::max()))
                    TooBig(to);
            } else {
                // The negative test must come first: cast to uint64_t, -1 would become a huge
                // number, which for a uint64_t target would pass as within the maximum.
                if (s.i < 0 || static_cast<uint64_t>(s.i) > static_cast<uint64_t>(L::max()))
                    TooBig(to);
            }
            return static_cast<T>(s.i);
        case Source::K::UInt:
            // One upper bound is enough for signed and unsigned targets, as u cannot be negative.
            if (s.u > static_cast<uint64_t>(L::max())) TooBig(to);
            return static_cast<T>(s.u);
        case Source::K::Real: {
            // 2.5 gives 2 and 3.5 gives 4. Rounding comes before the range check, so for a byte
            // 255.4 becomes 255 and passes, while 255.5 becomes 256 and overflows.
            double r = std::nearbyint(s.d);  // ties to even in the default rounding mode
            // NaN compares false with both bounds, so without this test it would slip through to a
            // cast whose result is undefined.
            if (std::isnan(r)) TooBig(to);
            // The bounds as doubles: min exactly, max + 1 exactly (both powers of two or zero).
            double lo = static_cast<double>(L::min());
            // The upper bound is exclusive because the maximum of a 64-bit type has no exact
            // double. For uint8_t this is 2 * (127 + 1) = 256; for uint64_t, max / 2 rounds to
            // 2^63 and the product is exactly 2^64. For a signed type, -lo is max + 1, as with 128
            // for int8_t.
            double hi = std::is_signed_v<T> ? -lo : 2.0 * (static_cast<double>(L::max() / 2) + 1);
            if (r < lo || r >= hi) TooBig(to);
            return static_cast<T>(r);
        }
        case Source::K::Text: {
            // Range and format errors of text are left to the runtime parser for T; the text gets
            // no rounding of fractions here.
            T v = runtime::Parse<T>(s.text);
            return v;
        }
        default:
            InvalidCast(s, to);
    }
}

// Numbers are true when they are not zero, and null is false. Char has no case of its own and so
// ends in InvalidCast, as does Other.
bool ToBool(const Source& s) {
    switch (s.k) {
        case Source::K::Null:
            return false;
        case Source::K::Bool:
        case Source::K::Int:
            return s.i != 0;
        case Source::K::UInt:
            return s.u != 0;
        case Source::K::Real:
            // NaN is unequal to zero and therefore gives true.
            return s.d != 0;
        case Source::K::Text:
            return runtime::ParseBoolean(s.text);
        default:
            InvalidCast(s, "System.Boolean");
    }
}

// fromString tells a null string from a null object, which look the same once they are a Source:
// the first throws ArgumentNullException, the second gives character 0. Bool and Real sources are
// invalid casts.
char16_t ToChar(const Source& s, bool fromString) {
    switch (s.k) {
        case Source::K::Null:
            if (fromString) ThrowArgNull("value");
            return 0;
        case Source::K::Char:
        case Source::K::Int:
        case Source::K::UInt:
            // A char has the range of uint16_t, so the integer check is reused with the target
            // name changed for the message. 65 gives 'A', and 65536 or -1 overflows.
            return ToInteger<uint16_t>(s, "System.Char");
        case Source::K::Text:
            // The length is counted in UTF-16 units, not in bytes of the stored string. A
            // character outside the basic plane takes two units and is refused, as is the empty
            // string.
            if (Utf16Length(s.text) != 1)
                runtime::Throw("System.FormatException",
                               "String must be exactly one character long.");
            return runtime::ParseChar(s.text);
        default:
            InvalidCast(s, "System.Char");
    }
}

// Returns a double for both targets, and the ToSingle registration narrows it to float. The flag
// matters only for how text is parsed and for the name in the cast message. Char is an invalid
// cast here, although ToInteger accepts it.
double ToReal(const Source& s, bool single) {
    const char* to = single ? "System.Single" : "System.Double";
    switch (s.k) {
        case Source::K::Null:
            return 0;
        case Source::K::Bool:
        case Source::K::Int:
            return static_cast<double>(s.i);
        case Source::K::UInt:
            return static_cast<double>(s.u);
        case Source::K::Real:
            return s.d;
        case Source::K::Text:
            return single ? runtime::Parse<float>(s.text) : runtime::Parse<double>(s.text);
        default:
            InvalidCast(s, to);
    }
}

// k and bits describe the original slot and are used only for numbers. Source has lost the exact
// type by then, and the text of a float differs from that of the same value as a double. For a
// source of kind Object the caller must deal with numbers first, because it has no slot to pass.
std::string ToText(const Source& s, ValueKind k, const Slot& bits) {
    switch (s.k) {
        case Source::K::Null:
            return "";
        case Source::K::Bool:
            return s.i ? "True" : "False";
        case Source::K::Char:
            return CharText(static_cast<char16_t>(s.i));
        case Source::K::Text:
        case Source::K::Other:
            return s.text;
        default:
            return KindText(k, bits, runtime::CultureInfo::CurrentCulture());
    }
}

// One overload is declared per entry, so adding a type here adds it to every ToX method, and Arg
// must then be able to read it.
const char* const kSources[] = {"System.Boolean", "System.Char",   "System.SByte",  "System.Byte",
                                "System.Int16",   "System.UInt16", "System.Int32",  "System.UInt32",
                                "System.Int64",   "System.UInt64", "System.Single", "System.Double",
                                "System.String",  "System.Object"};

// ToX over every source type for one target.
void DeclareTarget(TypeDecl& d, const std::string& name, const std::string& target,
                   const std::function<Ret(const Source&)>& convert) {
    // The declared source type is not captured. Arg looks it up again from the method being
    // called, so one convert function serves all the overloads.
    for (const char* from : kSources) {
        d.Static(name, {from}, target, [convert](Call& c) -> Ret { return convert(Arg(c, 0)); });
        // The culture argument does not change the invariant-like current culture's result.
        if (std::string(from) == "System.String" || std::string(from) == "System.Object")
            d.Static(name, {from, "System.IFormatProvider"}, target,
                     [convert](Call& c) -> Ret { return convert(Arg(c, 0)); });
    }
}

template <typename T>
Ret IntRet(T v) {
    // Return values travel as int32_t or int64_t, so unsigned results are passed as their bit
    // pattern. A uint32_t of 4000000000 goes out as -294967296, and FromBits turns it back by its
    // declared kind.
    if constexpr (sizeof(T) == 8) {
        return static_cast<int64_t>(v);
    } else {
        return static_cast<int32_t>(v);
    }
}

template <typename T>
void DeclareInteger(TypeDecl& d, const std::string& name, const std::string& target) {
    // The target name is captured by value, as the lambda outlives this call and needs the name
    // for its error messages.
    DeclareTarget(d, name, target,
                  [target](const Source& s) { return IntRet(ToInteger<T>(s, target)); });
}

// --- other bases ---------------------------------------------------------------------------------

int CheckBase(int32_t b) {
    if (b != 2 && b != 8 && b != 10 && b != 16)
        runtime::Throw("System.ArgumentException", "Invalid Base.");
    return b;
}

// Digits in a base: two's complement bits of the type's width for bases other than 10.
std::string InBase(int64_t v, int bits, int base) {
    if (base == 10) return std::to_string(v);
    uint64_t u = static_cast<uint64_t>(v);
    // Masks off the sign extension above the type's width, so -1 as a 16-bit value gives "ffff"
    // and not sixteen digits. At 64 bits there is nothing to mask, and a shift by 64 would be
    // undefined.
    if (bits < 64) u &= (uint64_t{1} << bits) - 1;
    // The loop below writes no digit for zero, so zero needs its own answer.
    if (u == 0) return "0";
    std::string out;
    // Digits come out lowest first and are reversed at the end. For 10 in base 2 the loop collects
    // "0101", which is returned as "1010".
    while (u) {
        out += "0123456789abcdef"[u % static_cast<uint64_t>(base)];
        u /= static_cast<uint64_t>(base);
    }
    return std::string(out.rbegin(), out.rend());
}

// A number in a base; for bases other than 10 the digits are the type's bits (so "ffffffff" is
// -1 for Int32), and too many digits overflow.
int64_t FromBase(const std::string* text, int base, int bits, bool isSigned) {
    // Null text gives 0. The base has been checked by then, because the caller runs CheckBase
    // while building the arguments.
    if (!text) return 0;
    std::string s = *text;
    auto bad = [] {
        runtime::Throw("System.FormatException", "Could not find any recognizable digits.");
    };
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
        if (base != 10)
            runtime::Throw("System.ArgumentException",
                           "String cannot contain a minus sign if the base is not 10.");
        negative = true;
        ++i;
    } else if (i < s.size() && s[i] == '+') {
        ++i;
    }
    // The prefix is skipped only in base 16. In another base the 0 counts as a digit and the x is
    // then reported as a trailing character. A bare "0x" is left with no digits and throws.
    if (base == 16 && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X'))
        i += 2;
    uint64_t u = 0;
    size_t digits = 0;
    for (; i < s.size(); ++i) {
        char ch = s[i];
        // The value 99 is above every base, so a character that is no digit ends the loop by the
        // same test as a digit too large for the base, such as 8 in base 8.
        int dv = ch >= '0' && ch <= '9'   ? ch - '0'
                 : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                          : 99;
        if (dv >= base) break;
        // Tests before multiplying whether u * base + dv would still fit in 64 bits, since
        // unsigned arithmetic would wrap silently. The narrower limit of the target type is
        // applied after the loop.
        if (u > (UINT64_MAX - static_cast<uint64_t>(dv)) / static_cast<uint64_t>(base))
            runtime::Throw("System.OverflowException", "Value was either too large or too small.");
        u = u * static_cast<uint64_t>(base) + static_cast<uint64_t>(dv);
        ++digits;
    }
    // Has to come before the check for leftover characters, so that text such as "xyz" is reported
    // as having no digits and not as having extra ones.
    if (!digits) bad();
    if (i != s.size())
        runtime::Throw("System.FormatException",
                       "Additional unparsable characters are at the end of the string.");
    // The largest bit pattern of the width, 65535 for 16 bits. 64 bits is handled apart because
    // shifting by the full width is undefined.
    uint64_t limit = bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
    if (base == 10) {
        // For signed types the negative side reaches one further: with 16 bits the limit is 32767,
        // or 32768 after a minus sign. For unsigned types a minus sign leaves 0 as the only
        // accepted value, so "-0" passes and "-1" overflows.
        uint64_t max = isSigned ? limit / 2 + (negative ? 1 : 0) : (negative ? 0 : limit);
        if (u > max)
            runtime::Throw("System.OverflowException", "Value was either too large or too small.");
        // Negation is done in unsigned arithmetic, so the magnitude 2^63 can be turned into the
        // lowest Int64 without signed overflow.
        return negative ? static_cast<int64_t>(0 - u) : static_cast<int64_t>(u);
    }
    if (u > limit)
        runtime::Throw("System.OverflowException", "Value was either too large or too small.");
    // Sign extends by hand when the top bit of the width is set: "8000" in base 16 as Int16 is
    // 32768 - 65536 = -32768. At 64 bits the plain cast below already yields the signed value.
    if (isSigned && bits < 64 && (u >> (bits - 1)) & 1)
        return static_cast<int64_t>(u) - (int64_t{1} << bits);
    return static_cast<int64_t>(u);
}

// --- base 64 -------------------------------------------------------------------------------------

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs each group of three bytes into 24 bits and writes them as four 6-bit digits, with '=' for
// the digits that have no input byte. The single byte 0x4D gives v = 0x4D0000, digits 19 and 16,
// and so "TQ==". Empty input gives an empty string.
std::string ToBase64(const uint8_t* p, size_t n) {
    std::string out;
    // Four characters for each started group of three bytes, so 4 bytes need 8 characters.
    out.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        uint32_t v = static_cast<uint32_t>(p[i]) << 16;
        if (i + 1 < n) v |= static_cast<uint32_t>(p[i + 1]) << 8;
        if (i + 2 < n) v |= p[i + 2];
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < n ? kB64[(v >> 6) & 63] : '=';
        out += i + 2 < n ? kB64[v & 63] : '=';
    }
    return out;
}

// Reverses ToBase64 after removing whitespace. The result is raw bytes held in a std::string, so
// it may contain zero bytes and must be used together with its size.
std::string FromBase64(const std::string& s) {
    auto bad = [] {
        runtime::Throw("System.FormatException",
                       "The input is not a valid Base-64 string as it contains a non-base 64 "
                       "character, more than two padding characters, or an illegal character "
                       "among the padding characters.");
    };
    std::string clean;
    for (char ch : s) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
        clean += ch;
    }
    // Checked after the whitespace is gone, so line breaks do not count towards the length. It
    // also lets the loop read four characters per step without a bounds check.
    if (clean.size() % 4) bad();
    std::string out;
    size_t pad = 0;
    for (size_t i = 0; i < clean.size(); i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            char ch = clean[i + k];
            int dv;
            if (ch == '=') {
                // Padding is allowed only in the last group and only as its third or fourth
                // character, because one digit alone carries just 6 bits and cannot form a byte.
                if (i + 4 != clean.size() || k < 2) bad();
                ++pad;
                dv = 0;
            } else {
                // Once padding has begun, only more padding may follow; this refuses a group such
                // as "TQ=A".
                if (pad) bad();
                const char* at = std::strchr(kB64, ch);
                // strchr also finds the terminating zero of the table, so a zero character in the
                // input would otherwise be taken for digit 64.
                if (!at || !ch) bad();
                dv = static_cast<int>(at - kB64);
            }
            v = (v << 6) | static_cast<uint32_t>(dv);
        }
        // The first byte is always present, and each '=' removes one byte from the end. "TQ==" has
        // pad 2 and yields only 0x4D.
        out += static_cast<char>(v >> 16);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xff);
        if (pad < 1) out += static_cast<char>(v & 0xff);
    }
    return out;
}

// Fetches argument i as a byte array for the callers that read raw bytes. Null fails the cast and
// is reported under param. The element check lets the callers treat Length as a byte count.
std::shared_ptr<const ManagedArray> Bytes(Call& c, int i, const char* param) {
    auto a = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(i));
    if (!a) ThrowArgNull(param);
    if (a->ElementKind() != ValueKind::Byte)
        runtime::Throw("System.ArgumentException", std::string(param) + " is no byte array");
    return a;
}

Object NewBytes(const void* p, size_t n) {
    auto a = std::make_shared<ManagedArray>("System.Byte", n);
    // The guard keeps memcpy from being called with a pointer that may be null when there is
    // nothing to copy.
    if (n) std::memcpy(a->Bytes(), p, n);
    return a;
}

void RegisterConvert() {
    // The type has only static members, and marking it abstract keeps it from being instantiated.
    // Publish comes last, once all members are declared.
    auto t = NewType("System.Convert", "System.Object", {.isAbstract = true});
    TypeDecl d(t);
    DeclareTarget(d, "ToBoolean", "System.Boolean",
                  [](const Source& s) -> Ret { return ToBool(s); });
    // Declared by hand and not through DeclareTarget, because ToChar must know whether the
    // overload takes a string and the convert callback sees only the Source.
    for (const char* from : kSources) {
        bool text = std::string(from) == "System.String";
        d.Static("ToChar", {from}, "System.Char",
                 [text](Call& c) -> Ret { return ToChar(Arg(c, 0), text); });
        if (text || std::string(from) == "System.Object")
            d.Static("ToChar", {from, "System.IFormatProvider"}, "System.Char",
                     [text](Call& c) -> Ret { return ToChar(Arg(c, 0), text); });
    }
    DeclareInteger<int8_t>(d, "ToSByte", "System.SByte");
    DeclareInteger<uint8_t>(d, "ToByte", "System.Byte");
    DeclareInteger<int16_t>(d, "ToInt16", "System.Int16");
    DeclareInteger<uint16_t>(d, "ToUInt16", "System.UInt16");
    DeclareInteger<int32_t>(d, "ToInt32", "System.Int32");
    DeclareInteger<uint32_t>(d, "ToUInt32", "System.UInt32");
    DeclareInteger<int64_t>(d, "ToInt64", "System.Int64");
    DeclareInteger<uint64_t>(d, "ToUInt64", "System.UInt64");
    DeclareTarget(d, "ToSingle", "System.Single",
                  [](const Source& s) -> Ret { return static_cast<float>(ToReal(s, true)); });
    DeclareTarget(d, "ToDouble", "System.Double",
                  [](const Source& s) -> Ret { return ToReal(s, false); });
    for (const char* from : kSources) {
        ValueKind k = ValueKindOf(from);
        auto text = [k](Call& c) -> Ret {
            Source s = Arg(c, 0);
            // An Object parameter has no primitive slot to read, so an empty one stands in; ToText
            // never looks at it, as numbers inside objects are handled just below.
            Slot bits = k == ValueKind::Object ? Slot{} : c.Val(0).slot;
            // A boxed number is printed from the object itself. Its Source has lost the exact
            // type, and for an enum box it holds the number and no longer the enum value.
            if (k == ValueKind::Object &&
                (s.k == Source::K::Int || s.k == Source::K::UInt || s.k == Source::K::Real))
                return ObjectText(c.Arg(0));
            return ToText(s, k, bits);
        };
        d.Static("ToString", {from}, "System.String", text);
        d.Static("ToString", {from, "System.IFormatProvider"}, "System.String", text);
    }
    // Other bases.
    struct Width {
        const char* type;
        int bits;
        bool isSigned;
    };
    // Only these four types have a ToString with a base, while parsing below covers all eight
    // integer types.
    for (Width w : {Width{"System.Byte", 8, false}, Width{"System.Int16", 16, true},
                    Width{"System.Int32", 32, true}, Width{"System.Int64", 64, true}}) {
        int bits = w.bits;
        d.Static("ToString", {w.type, "System.Int32"}, "System.String", [bits](Call& c) -> Ret {
            int base = CheckBase(c.I32(1));
            int64_t v = bits == 64  ? c.I64(0)
                        : bits == 8 ? static_cast<uint8_t>(c.I32(0))
                                    : c.I32(0);
            // Int16 keeps its sign here, so base 10 prints -1 as "-1"; for the other bases InBase
            // cuts it to 16 bits.
            if (bits == 16) v = static_cast<int16_t>(v);
            return InBase(v, bits, base);
        });
    }
    for (Width w : {Width{"System.Byte", 8, false}, Width{"System.SByte", 8, true},
                    Width{"System.Int16", 16, true}, Width{"System.UInt16", 16, false},
                    Width{"System.Int32", 32, true}, Width{"System.UInt32", 32, false},
                    Width{"System.Int64", 64, true}, Width{"System.UInt64", 64, false}}) {
        // Skips the seven characters of "System.", so "System.Byte" gives "ToByte".
        std::string name = std::string("To") + (w.type + 7);
        int bits = w.bits;
        bool isSigned = w.isSigned;
        d.Static(name, {"System.String", "System.Int32"}, w.type, [bits, isSigned](Call& c) -> Ret {
            int64_t v = FromBase(c.StrOrNull(0), CheckBase(c.I32(1)), bits, isSigned);
            if (bits == 64) return v;
            // FromBase has already limited the value to the width, so the cast loses nothing but
            // the sign reading of a UInt32, which is passed as its bit pattern.
            return static_cast<int32_t>(v);
        });
    }
    d.Static("ToBase64String", {"System.Byte[]"}, "System.String",
             [](Call& c) -> Ret {
                 auto a = Bytes(c, 0, "inArray");
                 return ToBase64(a->Bytes(), a->Length());
             })
        .Static("ToBase64String", {"System.Byte[]", "System.Int32", "System.Int32"},
                "System.String",
                [](Call& c) -> Ret {
                    auto a = Bytes(c, 0, "inArray");
                    int32_t off = c.I32(1), n = c.I32(2);
                    if (off < 0 || n < 0) ThrowArgOutOfRange(off < 0 ? "offset" : "length");
                    // Negative numbers are ruled out first, because as size_t they would be huge.
                    // Adding in size_t also avoids the int32_t overflow of two large values. An
                    // offset equal to the length is allowed with length 0.
                    if (static_cast<size_t>(off) + static_cast<size_t>(n) > a->Length())
                        ThrowArgOutOfRange("offset");
                    return ToBase64(a->Bytes() + off, static_cast<size_t>(n));
                })
        .Static("FromBase64String", {"System.String"}, "System.Byte[]", [](Call& c) -> Ret {
            const std::string* s = c.StrOrNull(0);
            if (!s) ThrowArgNull("s");
            std::string b = FromBase64(*s);
            return NewBytes(b.data(), b.size());
        });
    Publish(t);
}

// --- BitConverter and Buffer ---------------------------------------------------------------------

template <typename T>
T Read(Call& c) {
    // Shared by the BitConverter readers. It tells two errors apart: a start outside the array is
    // out of range, while a start inside it with too few bytes left is an ArgumentException. With
    // 4 bytes, reading an int32_t at 4 gives the first and at 2 the second.
    auto a = Bytes(c, 0, "value");
    int32_t at = c.I32(1);
    if (at < 0 || static_cast<size_t>(at) >= a->Length()) ThrowArgOutOfRange("startIndex");
    if (static_cast<size_t>(at) + sizeof(T) > a->Length())
        runtime::Throw("System.ArgumentException",
                       "Destination array is not long enough to copy all the items in the "
                       "collection. Check array index and length.");
    T v;
    // memcpy and not a pointer cast, since the start index need not be aligned for T.
    std::memcpy(&v, a->Bytes() + at, sizeof(T));
    return v;
}

// Two uppercase digits per byte with a hyphen between bytes: 0x0A, 0xFF gives "0A-FF", and no
// bytes give an empty string.
std::string Hyphenated(const uint8_t* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i) out += '-';
        out += "0123456789ABCDEF"[p[i] >> 4];
        out += "0123456789ABCDEF"[p[i] & 15];
    }
    return out;
}

void RegisterBitConverter() {
    auto t = NewType("System.BitConverter", "System.Object", {.isAbstract = true});
    TypeDecl d(t);
    // A fixed answer. GetBytes and Read copy values in the byte order of the host, so it agrees
    // with them on a little-endian host.
    d.StaticField("IsLittleEndian", "System.Boolean", [] { return runtime::Box(true); });
    // The array length is the size of the argument's C++ type, so the casts in the overloads below
    // matter: without the cast to int16_t, an Int16 would give four bytes.
    auto bytesOf = [](auto v) -> Ret { return NewBytes(&v, sizeof v); };
    d.Static("GetBytes", {"System.Boolean"}, "System.Byte[]",
             [bytesOf](Call& c) -> Ret { return bytesOf(static_cast<uint8_t>(c.Bool(0))); })
        .Static("GetBytes", {"System.Char"}, "System.Byte[]",
                [bytesOf](Call& c) -> Ret { return bytesOf(static_cast<uint16_t>(c.Char(0))); })
        .Static("GetBytes", {"System.Int16"}, "System.Byte[]",
                [bytesOf](Call& c) -> Ret { return bytesOf(static_cast<int16_t>(c.I32(0))); })
        .Static("GetBytes", {"System.UInt16"}, "System.Byte[]",
                [bytesOf](Call& c) -> Ret { return bytesOf(static_cast<uint16_t>(c.I32(0))); })
        .Static("GetBytes", {"System.Int32"}, "System.Byte[]",
                [bytesOf](Call& c) -> Ret { return bytesOf(c.I32(0)); })
        .Static("GetBytes", {"System.UInt32"}, "System.Byte[]",
                [bytesOf](Call& c) -> Ret { return bytesOf(static_cast<uint32_t>(c.I32(0))); })
        .Static("GetBytes", {"System.Int64"}, "System.Byte[]",
                [bytesOf](Call& c) -> Ret { return bytesOf(c.I64(0)); })
        .Static("GetBytes", {"System.UInt64"}, "System.Byte[]",
                [bytesOf](Call& c) -> Ret { return bytesOf(static_cast<uint64_t>(c.I64(0))); })
        .Static("GetBytes", {"System.Single"}, "System.Byte[]",
                [bytesOf](Call& c) -> Ret { return bytesOf(c.F32(0)); })
        .Static("GetBytes", {"System.Double"}, "System.Byte[]",
                [bytesOf](Call& c) -> Ret { return bytesOf(c.F64(0)); });
    const std::vector<std::string> at{"System.Byte[]", "System.Int32"};
    d.Static("ToBoolean", at, "System.Boolean",
             [](Call& c) -> Ret { return Read<uint8_t>(c) != 0; })
        .Static("ToChar", at, "System.Char",
                [](Call& c) -> Ret { return static_cast<char16_t>(Read<uint16_t>(c)); })
        .Static("ToInt16", at, "System.Int16",
                [](Call& c) -> Ret { return static_cast<int32_t>(Read<int16_t>(c)); })
        .Static("ToUInt16", at, "System.UInt16",
                [](Call& c) -> Ret { return static_cast<int32_t>(Read<uint16_t>(c)); })
        .Static("ToInt32", at, "System.Int32", [](Call& c) -> Ret { return Read<int32_t>(c); })
        .Static("ToUInt32", at, "System.UInt32",
                [](Call& c) -> Ret { return static_cast<int32_t>(Read<uint32_t>(c)); })
        .Static("ToInt64", at, "System.Int64", [](Call& c) -> Ret { return Read<int64_t>(c); })
        .Static("ToUInt64", at, "System.UInt64",
                [](Call& c) -> Ret { return static_cast<int64_t>(Read<uint64_t>(c)); })
        .Static("ToSingle", at, "System.Single", [](Call& c) -> Ret { return Read<float>(c); })
        .Static("ToDouble", at, "System.Double", [](Call& c) -> Ret { return Read<double>(c); })
        .Static("DoubleToInt64Bits", {"System.Double"}, "System.Int64",
                [](Call& c) -> Ret {
                    double v = c.F64(0);
                    int64_t bits;
                    // Copies the bit pattern unchanged; a cast would convert the numeric value
                    // instead.
                    std::memcpy(&bits, &v, 8);
                    return bits;
                })
        .Static("Int64BitsToDouble", {"System.Int64"}, "System.Double",
                [](Call& c) -> Ret {
                    int64_t bits = c.I64(0);
                    double v;
                    std::memcpy(&v, &bits, 8);
                    return v;
                })
        .Static("ToString", {"System.Byte[]"}, "System.String",
                [](Call& c) -> Ret {
                    auto a = Bytes(c, 0, "value");
                    return Hyphenated(a->Bytes(), a->Length());
                })
        .Static("ToString", {"System.Byte[]", "System.Int32"}, "System.String",
                [](Call& c) -> Ret {
                    auto a = Bytes(c, 0, "value");
                    int32_t from = c.I32(1);
                    // Start 0 is let through for an empty array, which then gives an empty string.
                    // Any other start must lie inside the array, so a start equal to the length
                    // throws.
                    if (from < 0 || (static_cast<size_t>(from) >= a->Length() && from != 0))
                        ThrowArgOutOfRange("startIndex");
                    return Hyphenated(a->Bytes() + from, a->Length() - static_cast<size_t>(from));
                })
        .Static("ToString", {"System.Byte[]", "System.Int32", "System.Int32"}, "System.String",
                [](Call& c) -> Ret {
                    auto a = Bytes(c, 0, "value");
                    int32_t from = c.I32(1), n = c.I32(2);
                    if (from < 0 || (static_cast<size_t>(from) >= a->Length() && from != 0))
                        ThrowArgOutOfRange("startIndex");
                    if (n < 0) ThrowArgOutOfRange("length");
                    // Reached only with both numbers non-negative, so the casts keep their values.
                    // Length 0 is allowed and gives an empty string.
                    if (static_cast<size_t>(from) + static_cast<size_t>(n) > a->Length())
                        runtime::Throw("System.ArgumentException",
                                       "Destination array is not long enough to copy all the "
                                       "items in the collection. Check array index and length.");
                    return Hyphenated(a->Bytes() + from, static_cast<size_t>(n));
                });
    Publish(t);

    auto buffer = NewType("System.Buffer", "System.Object", {.isAbstract = true});
    // Unlike Bytes, this takes arrays of any primitive element type, because the Buffer methods
    // work on raw memory and scale by the element size.
    auto primitive = [](Call& c, int i, const char* param) {
        auto a = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(i));
        if (!a) ThrowArgNull(param);
        if (!a->IsPrimitive())
            runtime::Throw("System.ArgumentException", "Object must be an array of primitives.");
        return a;
    };
    TypeDecl(buffer)
        .Static("BlockCopy",
                {"System.Array", "System.Int32", "System.Array", "System.Int32", "System.Int32"},
                "System.Void",
                [primitive](Call& c) -> Ret {
                    auto src = primitive(c, 0, "src");
                    auto dst = primitive(c, 2, "dst");
                    int32_t so = c.I32(1), dof = c.I32(3), n = c.I32(4);
                    if (so < 0) ThrowArgOutOfRange("srcOffset", "Non-negative number required.");
                    if (dof < 0) ThrowArgOutOfRange("dstOffset", "Non-negative number required.");
                    if (n < 0) ThrowArgOutOfRange("count", "Non-negative number required.");
                    // Offsets and count are in bytes, not elements, so the lengths are scaled
                    // first. An Int32 array of 3 elements has 12 bytes: offset 4 with count 8
                    // fits, and count 9 does not.
                    size_t sl = src->Length() * src->ElementSize(),
                           dl = dst->Length() * dst->ElementSize();
                    if (static_cast<size_t>(so) + static_cast<size_t>(n) > sl ||
                        static_cast<size_t>(dof) + static_cast<size_t>(n) > dl)
                        runtime::Throw(
                            "System.ArgumentException",
                            "Offset and length were out of bounds for the array or count "
                            "is greater than the number of elements from index to the "
                            "end of the source collection.");
                    // memmove, because source and destination may be the same array with
                    // overlapping ranges. All checks are done by now, so a failing call leaves the
                    // destination untouched.
                    if (n)
                        std::memmove(dst->Bytes() + dof, src->Bytes() + so, static_cast<size_t>(n));
                    return {};
                })
        .Static("ByteLength", {"System.Array"}, "System.Int32", [primitive](Call& c) -> Ret {
            auto a = primitive(c, 0, "array");
            return static_cast<int32_t>(a->Length() * a->ElementSize());
        });
    Publish(buffer);
}

}  // namespace

// The entry point for the rest of the program, as everything above has internal linkage. Convert,
// BitConverter and Buffer can be called by interpreted code only after this has run.
void RegisterConvertAndBits() {
    RegisterConvert();
    RegisterBitConverter();
}

}  // namespace interp::corlib
