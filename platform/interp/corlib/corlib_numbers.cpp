// The primitive types: ToString (with standard and custom number formats), Parse / TryParse,
// CompareTo, Equals, GetHashCode and the char classification of System.Char.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/runtime/number_text.h"

namespace interp::corlib {

namespace {

using runtime::CultureInfo;

// Char and Boolean answer false although IntOf accepts them, so FormatNumber rejects "D" and "X"
// for those kinds with a FormatException.
bool IsIntegerKind(ValueKind k) {
    switch (k) {
        case ValueKind::SByte:
        case ValueKind::Byte:
        case ValueKind::Int16:
        case ValueKind::UInt16:
        case ValueKind::Int32:
        case ValueKind::UInt32:
        case ValueKind::Int64:
        case ValueKind::UInt64:
            return true;
        default:
            return false;
    }
}

// The integer value of bits of an integer kind.
struct IntValue {
    // Sign and magnitude are kept apart because the lowest Int64 has the magnitude
    // 9223372036854775808, which no int64_t can hold. raw is the same number as a bit pattern: an
    // SByte of -1 has magnitude 1 and raw 255.
    bool negative = false;
    uint64_t magnitude = 0;
    uint64_t raw = 0;  // two's complement within the kind's width
    int width = 32;
};

// A slot stores the narrow kinds in wider bits, so k decides how they are read. The cast cuts the
// bits to the kind's width and extends them again by its signedness: the bits of -1 become 255 as
// Byte, 4294967295 as UInt32 and -1 as Int32. Int32, Char and Boolean share the default branch.
IntValue IntOf(ValueKind k, const Slot& s) {
    IntValue v;
    int64_t x = s.kind == SlotKind::Long ? s.AsLong() : s.value;
    switch (k) {
        case ValueKind::SByte:
            x = static_cast<int8_t>(x);
            v.width = 8;
            break;
        case ValueKind::Byte:
            x = static_cast<uint8_t>(x);
            v.width = 8;
            break;
        case ValueKind::Int16:
            x = static_cast<int16_t>(x);
            v.width = 16;
            break;
        case ValueKind::UInt16:
            x = static_cast<uint16_t>(x);
            v.width = 16;
            break;
        case ValueKind::UInt32:
            x = static_cast<uint32_t>(x);
            break;
        case ValueKind::Int64:
        case ValueKind::UInt64:
            v.width = 64;
            break;
        default:
            x = static_cast<int32_t>(x);
            break;
    }
    // UInt64 needs its own branch because its top bit belongs to the value. The narrower unsigned
    // kinds were already widened to a non-negative x, so the sign test below is right for them.
    if (k == ValueKind::UInt64) {
        v.magnitude = static_cast<uint64_t>(x);
    } else {
        v.negative = x < 0;
        // The negation is done in unsigned arithmetic, where it is also defined for the lowest
        // Int64; negating x itself would overflow there.
        v.magnitude = v.negative ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    }
    // Width 64 is handled apart because shifting a 64-bit one by 64 places is undefined. For width
    // 8 the mask is 255, which removes the sign extension.
    v.raw = v.width == 64 ? static_cast<uint64_t>(x)
                          : static_cast<uint64_t>(x) & ((uint64_t{1} << v.width) - 1);
    return v;
}

// The slot's own kind wins over k, so floating-point bits are never read as an integer. Integers
// go through IntOf, which keeps a UInt64 above the Int64 maximum positive.
double DoubleOf(ValueKind k, const Slot& s) {
    if (s.kind == SlotKind::Float) return s.AsFloat();
    if (s.kind == SlotKind::Double) return s.AsDouble();
    IntValue v = IntOf(k, s);
    double d = static_cast<double>(v.magnitude);
    return v.negative ? -d : d;
}

// A decimal number: 0.d1d2d3... x 10^point (digits without leading zeros; empty for zero).
struct Digits {
    // 123.45 is held as "12345" with point 3, and 0.05 as "5" with point -1. Scaling by a power of
    // ten therefore changes point alone. Integers may keep trailing zeros (100 is "100" with point
    // 3), so code that wants the shortest digits has to strip them.
    bool negative = false;
    std::string digits;
    int point = 0;
};

void RoundSignificant(Digits& d, int count);

// Zero for wanted means the kind's default number of significant digits; integers ignore it and
// keep all their digits. The value must be finite, which FormatNumber makes sure of before it gets
// here.
Digits DigitsOf(ValueKind k, const Slot& s, int wanted = 0) {
    Digits d;
    if (IsIntegerKind(k)) {
        IntValue v = IntOf(k, s);
        d.negative = v.negative;
        d.digits = v.magnitude ? std::to_string(v.magnitude) : "";
        d.point = static_cast<int>(d.digits.size());
        return d;
    }
    double x = DoubleOf(k, s);
    // Negative zero leaves with negative unset and no digits, so it formats like plain zero.
    d.negative = std::signbit(x) && x != 0;
    if (x == 0) return d;
    // The runtime formats from 15 (double) or 7 (float) significant digits, rounded half away
    // from zero on the exact value (printf would round a tie to even).
    int precision = wanted > 0 ? wanted : k == ValueKind::Single ? 7 : 15;
    // One digit, the point, 40 decimals, 'e', the exponent's sign and up to three exponent digits
    // make 47 characters, so the buffer has room for any finite double.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.40e", std::fabs(x));
    std::string_view t(buf);
    size_t e = t.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (t[i] != '.') d.digits += t[i];
    }
    // printf writes one digit before the point while Digits has none, hence the extra one: 123.45
    // prints as 1.2345...e+02 and gets point 3.
    d.point = std::atoi(buf + e + 1) + 1;
    // The digits are cut, not rounded, to one more than wanted, and that last digit alone decides
    // the rounding. Rounding twice would go wrong: 1.249 to two digits is 1.2, but by way of 1.25
    // it would become 1.3.
    d.digits.resize(static_cast<size_t>(precision) + 1);
    RoundSignificant(d, precision);
    return d;
}

// Rounds half away from zero to `fraction` digits after the point.
void RoundFraction(Digits& d, int fraction) {
    // keep is the index of the first digit to drop. For 2.345 ("2345", point 1) and two decimals
    // it is 3, so the '5' there rounds the rest up to "235".
    int keep = d.point + fraction;
    // The first digit lies more than one place beyond the last kept one, so the value rounds to
    // zero, as 0.05 does at no decimals. negative stays set, which is why callers check for empty
    // digits before they write a sign.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // With nothing to drop the digits stay as they are, trailing zeros included.
    if (static_cast<size_t>(keep) >= d.digits.size()) return;
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // The carry runs left over the nines. Rounding 9.99 to one decimal turns "99" into "00",
        // puts '1' in front and raises point to 2; stripping the zeros leaves "1" with point 2,
        // which is 10. With keep 0 the loop is skipped and 0.5 becomes 1 by the same insertion.
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
            d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Rounds half away from zero to `count` significant digits.
void RoundSignificant(Digits& d, int count) {
    // point cancels out in RoundFraction, so keep equals count. The fraction may be negative:
    // 12345 to two significant digits asks for -3 decimals and keeps "12".
    RoundFraction(d, count - d.point);
}

// A value below one gives an empty string, not "0", and the caller decides what to show. Fixed
// puts in a "0", while the custom format "#.##" shows 0.5 as ".5".
std::string IntegerPart(const Digits& d) {
    if (d.point <= 0 || d.digits.empty()) return "";
    std::string s =
        d.digits.substr(0, std::min<size_t>(d.digits.size(), static_cast<size_t>(d.point)));
    // Digits may lack the trailing zeros of a whole number, so "1" with point 2 has to be filled
    // up to "10".
    if (static_cast<int>(s.size()) < d.point)
        s.append(static_cast<size_t>(d.point) - s.size(), '0');
    return s;
}

// This cuts or pads but never rounds, so callers round to count decimals first. Positions before
// the first stored digit read as '0': "5" with point -1 gives "05" for two decimals.
std::string FractionPart(const Digits& d, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        int at = d.point + i;
        s += at >= 0 && static_cast<size_t>(at) < d.digits.size()
                 ? d.digits[static_cast<size_t>(at)]
                 : '0';
    }
    return s;
}

std::string Group(const std::string& digits, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Groups are counted from the right by the number of digits still to come. "1234567" gets
        // a separator before index 1 and index 4, giving 1,234,567 with a comma; testing i keeps
        // one from leading a number such as "123".
        if (i && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

[[noreturn]] void BadFormat() {
    runtime::Throw("System.FormatException", "Format specifier was invalid.");
}

// d is a copy, so rounding it leaves the caller's digits alone. It has to be rounded before it is
// split, because a carry can lengthen the integer part: 9.99 at one decimal becomes 10.0.
std::string Fixed(Digits d, int fraction, bool group, const CultureInfo& c) {
    RoundFraction(d, fraction);
    std::string ip = IntegerPart(d);
    if (ip.empty()) ip = "0";
    std::string out = group ? Group(ip, c.numberGroupSeparator) : ip;
    if (fraction > 0) out += c.numberDecimalSeparator + FractionPart(d, fraction);
    // The sign is decided after rounding, so -0.001 at two decimals shows as 0.00 without a minus.
    bool zero = d.digits.empty();
    return (d.negative && !zero ? c.negativeSign : "") + out;
}

// precision counts the digits after the point, so one more significant digit is kept. 1234.5 with
// precision 2 becomes "123" with point 4 and, with three exponent digits, prints as 1.23E+003.
std::string Scientific(Digits d, int precision, char e, int minExponentDigits, bool plus,
                       const CultureInfo& c) {
    RoundSignificant(d, precision + 1);
    // The exponent is read after rounding, since a carry raises point. It is one less than point
    // because one digit stands before the separator; zero uses exponent 0.
    int exponent = d.digits.empty() ? 0 : d.point - 1;
    std::string ds = d.digits.empty() ? "0" : d.digits;
    ds.resize(static_cast<size_t>(precision) + 1, '0');
    std::string out = d.negative && !d.digits.empty() ? c.negativeSign : "";
    out += ds.substr(0, 1);
    if (precision > 0) out += c.numberDecimalSeparator + ds.substr(1);
    out += e;
    if (exponent < 0) {
        out += c.negativeSign;
    } else if (plus) {
        out += c.positiveSign;
    }
    std::string ex = std::to_string(std::abs(exponent));
    if (static_cast<int>(ex.size()) < minExponentDigits)
        ex.insert(0, static_cast<size_t>(minExponentDigits) - ex.size(), '0');
    return out + ex;
}

// The general format of digits already rounded: fixed notation while the exponent lies in
// [-5, precision), else d.dddE+XX.
std::string GeneralOf(Digits d, int precision, const CultureInfo& c) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Zero leaves before any sign is written, so it has no minus even if negative is still set
    // after rounding.
    if (d.digits.empty()) return "0";
    const std::string& ds = d.digits;
    const int exponent = d.point - 1;
    std::string out = d.negative ? c.negativeSign : "";
    // 0.0001 has exponent -4 and stays in fixed notation, while 0.00001 has exponent -5 and
    // becomes 1E-05. At the upper end, 100 with precision 2 has exponent 2 and becomes 1E+02.
    if (exponent > -5 && exponent < precision) {
        // The three cases are a value below one, which needs zeros after the separator, a whole
        // number, whose stripped zeros are put back ("12" with point 4 gives 1200), and digits on
        // both sides of the point.
        if (d.point <= 0) {
            out += "0" + c.numberDecimalSeparator + std::string(static_cast<size_t>(-d.point), '0') + ds;
        } else if (ds.size() <= static_cast<size_t>(d.point)) {
            out += ds + std::string(static_cast<size_t>(d.point) - ds.size(), '0');
        } else {
            out += ds.substr(0, static_cast<size_t>(d.point)) + c.numberDecimalSeparator +
                   ds.substr(static_cast<size_t>(d.point));
        }
        return out;
    }
    out += ds.substr(0, 1);
    if (ds.size() > 1) out += c.numberDecimalSeparator + ds.substr(1);
    out += 'E';
    out += exponent < 0 ? c.negativeSign : c.positiveSign;
    std::string ex = std::to_string(std::abs(exponent));
    // The general format pads the exponent to two digits, where the standard "E" format asks
    // Scientific for three.
    if (ex.size() < 2) ex.insert(0, 2 - ex.size(), '0');
    return out + ex;
}

// x must already be known to be NaN or infinite; a finite value would be reported as an infinity.
std::string NonFinite(double x, const CultureInfo& c) {
    if (std::isnan(x)) return c.nanSymbol;
    return x > 0 ? c.positiveInfinitySymbol : c.negativeInfinitySymbol;
}

// The sections of a custom format: positive;negative;zero.
std::vector<std::string_view> FormatSections(std::string_view format) {
    // There is at least one section, even for an empty format, so callers may read the first
    // without a check. Empty sections are kept in place: "0;;zero" gives "0", "" and "zero". The
    // views point into format and must not outlive its text.
    std::vector<std::string_view> sections;
    for (size_t start = 0;;) {
        size_t semi = std::string_view::npos;
        char quote = 0;
        for (size_t i = start; i < format.size(); ++i) {
            // A ';' inside quotes is literal text and does not split. Just the same quote
            // character closes the quotation, and an unclosed one takes in the rest of the format.
            if (quote) {
                if (format[i] == quote) quote = 0;
            } else if (format[i] == '\'' || format[i] == '"') {
                quote = format[i];
            } else if (format[i] == '\\') {
                ++i;
            } else if (format[i] == ';') {
                semi = i;
                break;
            }
        }
        sections.push_back(
            format.substr(start, semi == std::string_view::npos ? semi : semi - start));
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return sections;
}

// What the placeholders of one custom format section ask for.
struct Placeholders {
    // intZeros is the number of integer placeholders before the first '0', or -1 without one, and
    // fracZeros is the position of the last '0' after the point. "#,##0.0##" has intCount 4,
    // intZeros 3, fracCount 3 and fracZeros 1. first and last bound the stretch of the section
    // that the formatted number replaces.
    int intZeros = -1, intCount = 0, fracZeros = 0, fracCount = 0, percent = 0, scale = 0;
    bool seenPoint = false, group = false;
    int expDigits = 0;
    bool expPlus = false;
    char expChar = 0;
    size_t first = std::string_view::npos, last = 0;

    // From the first '0' on, integer positions are always shown, even those written '#'. "#,##0"
    // gives 4 - 3 = 1, so zero still prints one digit.
    int MinInt() const { return intZeros < 0 ? 0 : intCount - intZeros; }
};

// Quotes and escapes are skipped here by the same rules as in FormatLiterals. The two must agree,
// or a quoted '0' would count as a placeholder and shift the digits.
Placeholders ScanPlaceholders(std::string_view f) {
    Placeholders p;
    for (size_t i = 0; i < f.size(); ++i) {
        char ch = f[i];
        if (ch == '\'' || ch == '"') {
            size_t close = f.find(ch, i + 1);
            i = close == std::string_view::npos ? f.size() : close;
            continue;
        }
        if (ch == '\\') {
            ++i;
            continue;
        }
        if (ch == '0' || ch == '#') {
            if (p.first == std::string_view::npos) p.first = i;
            p.last = i;
            if (p.seenPoint) {
                ++p.fracCount;
                if (ch == '0') p.fracZeros = p.fracCount;
            } else {
                if (ch == '0' && p.intZeros < 0) p.intZeros = p.intCount;
                ++p.intCount;
            }
        } else if (ch == '.') {
            if (p.first == std::string_view::npos) p.first = i;
            p.seenPoint = true;
            p.last = i;
        } else if (ch == ',') {
            // Commas right before the point (or the end) scale; between digits they group.
            size_t j = i;
            while (j < f.size() && f[j] == ',') ++j;
            // In "#,##0" the comma follows one placeholder and precedes another, so it turns
            // grouping on. In "0,," the run reaches the end and sets scale to 2, which divides by
            // a million; "0,.0" scales by a thousand. Commas after the point are ignored.
            bool beforeDigit = j < f.size() && (f[j] == '0' || f[j] == '#');
            if (!p.seenPoint && beforeDigit && p.intCount > 0) {
                p.group = true;
            } else if (!p.seenPoint) {
                p.scale += static_cast<int>(j - i);
            }
            // The run of commas is consumed as a whole, otherwise each later comma would be
            // counted again. One is taken off because the loop adds it back.
            i = j - 1;
        } else if (ch == '%') {
            // Each percent sign multiplies by 100. first and last are not moved, so the sign
            // itself is written by FormatLiterals when it stands outside the placeholders.
            ++p.percent;
        } else if ((ch == 'E' || ch == 'e') && i + 1 < f.size() &&
                   (f[i + 1] == '0' || f[i + 1] == '+' || f[i + 1] == '-')) {
            // An 'E' counts as an exponent just when a zero or a sign follows; otherwise it is
            // literal text. "E+00" shows the sign of any exponent with at least two digits, while
            // "E-00" and "E00" show a negative sign alone.
            p.expChar = ch;
            size_t j = i + 1;
            if (f[j] == '+' || f[j] == '-') p.expPlus = f[j++] == '+';
            while (j < f.size() && f[j] == '0') {
                ++p.expDigits;
                ++j;
            }
            // The exponent belongs to the replaced stretch. Without this the 'E' and its sign
            // would be written a second time as literals after the number.
            p.last = j - 1;
            i = j - 1;
        }
    }
    return p;
}

// The integer digits, padded with zeros to the placeholders' minimum.
std::string PaddedIntegerPart(const Digits& d, int minInt) {
    std::string ip = IntegerPart(d);
    if (static_cast<int>(ip.size()) < minInt)
        ip.insert(0, static_cast<size_t>(minInt) - ip.size(), '0');
    return ip;
}

// The fraction digits without the trailing zeros that '#' placeholders leave out.
std::string TrimmedFractionPart(const Digits& d, const Placeholders& p) {
    // For "0.0##" the value 1.5 gives "500", which is trimmed to "5"; the value 1 keeps the one
    // zero that the '0' placeholder demands.
    std::string fp = FractionPart(d, p.fracCount);
    while (static_cast<int>(fp.size()) > p.fracZeros && fp.back() == '0') fp.pop_back();
    return fp;
}

// The number of a section with an exponent; d is left rounded as shown.
std::string CustomScientific(Digits& d, const Placeholders& p, const CultureInfo& c) {
    // The exponent is chosen so that the digits fill the integer placeholders. 12345 in "00.0E+0"
    // has point 5 and two placeholders, so the exponent is 3, point becomes 2 and the result is
    // 12.3E+3.
    int intDigits = std::max(p.intCount, 1);
    int exponent = d.digits.empty() ? 0 : d.point - intDigits;
    d.point -= exponent;
    RoundFraction(d, p.fracCount);
    // 9.99 in "0.0E+0" rounds to "1" with point 2, one integer digit too many. Raising the
    // exponent and lowering point gives 1.0E+1 in place of 10.0E+0.
    if (!d.digits.empty() && d.point > intDigits) {  // rounding carried a digit
        ++exponent;
        --d.point;
    }
    std::string ip = PaddedIntegerPart(d, p.MinInt());
    std::string fp = TrimmedFractionPart(d, p);
    std::string number = ip + (fp.empty() ? "" : c.numberDecimalSeparator + fp);
    std::string ex = std::to_string(std::abs(exponent));
    if (static_cast<int>(ex.size()) < p.expDigits)
        ex.insert(0, static_cast<size_t>(p.expDigits) - ex.size(), '0');
    number += p.expChar;
    number += exponent < 0 ? c.negativeSign : (p.expPlus ? c.positiveSign : "");
    number += ex;
    return number;
}

// The number of a section without an exponent; d is left rounded as shown.
std::string CustomFixed(Digits& d, const Placeholders& p, const CultureInfo& c) {
    // d is changed for the caller on purpose: Custom looks at the rounded digits to choose the
    // zero section and the sign.
    RoundFraction(d, p.fracCount);
    std::string ip = PaddedIntegerPart(d, p.MinInt());
    if (p.group) ip = Group(ip, c.numberGroupSeparator);
    std::string fp = TrimmedFractionPart(d, p);
    return ip + (fp.empty() ? "" : c.numberDecimalSeparator + fp);
}

// The literal text of f[from, to): quoted and escaped characters, '%' and whatever is no
// placeholder.
std::string FormatLiterals(std::string_view f, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < f.size(); ++i) {
        char ch = f[i];
        if (ch == '\'' || ch == '"') {
            size_t close = f.find(ch, i + 1);
            // An unclosed quote runs to the end of the section, as it does in ScanPlaceholders.
            if (close == std::string_view::npos) close = f.size();
            out += std::string(f.substr(i + 1, close - i - 1));
            i = close;
        } else if (ch == '\\') {
            if (i + 1 < f.size()) out += f[++i];
        } else if (ch == '%') {
            // The percent sign has already scaled the value and is still shown; the characters
            // left out below are those that steer the number and have no text of their own.
            out += '%';
        } else if (ch != ',' && ch != '#' && ch != '0' && ch != '.') {
            out += ch;
        }
    }
    return out;
}

// A custom format ("0.00", "#,##0", "0%", "0.0E+00", with ';' sections and quoted literals).
std::string Custom(ValueKind k, const Slot& s, std::string_view format, const CultureInfo& c) {
    Digits d = DigitsOf(k, s);
    std::vector<std::string_view> sections = FormatSections(format);
    std::string_view f = sections[0];
    bool explicitNegative = false;
    // An empty second section does not count, and the first is used with a minus in front. A
    // section of its own supplies the marking itself: "0;(0)" shows -5 as (5).
    if (d.negative && sections.size() > 1 && !sections[1].empty()) {
        f = sections[1];
        explicitNegative = true;
    }
    Placeholders p = ScanPlaceholders(f);
    // Scaling has to come before rounding. 0.25 in "0%" has digits "25" and point 0, which becomes
    // 2 and shows 25%; 1234567 in "0,," goes from point 7 to 1 and shows 1.
    if (!d.digits.empty()) d.point += 2 * p.percent - 3 * p.scale;
    std::string number = p.expChar ? CustomScientific(d, p, c) : CustomFixed(d, p, c);
    // The test uses the rounded digits, so 0.001 in "0.00;-0.00;zero" also takes the third
    // section. The recursion ends after one step, because a section holds no further separator and
    // the call has just one.
    if (d.digits.empty() && sections.size() > 2 && !sections[2].empty()) {
        return Custom(k, Slot::Int(0), sections[2], c);
    }
    // Literals before the first placeholder, the number, literals after the last one.
    std::string out;
    if (d.negative && !d.digits.empty() && !explicitNegative) out += c.negativeSign;
    // A section without placeholders shows its text alone, not the number. With nothing marked by
    // first there is also no stretch to cut out.
    if (p.first == std::string_view::npos) return out + FormatLiterals(f, 0, f.size());
    return out + FormatLiterals(f, 0, p.first) + number + FormatLiterals(f, p.last + 1, f.size());
}

}  // namespace

// The checks run in a fixed order: an empty format means plain ToString, a letter with up to two
// digits is a standard format, and all else is custom. NaN and the infinities are answered before
// DigitsOf, which needs a finite value.
std::string FormatNumber(ValueKind k, const Slot& s, std::string_view format,
                         const CultureInfo& c) {
    if (format.empty()) return KindText(k, s, c);
    double asDouble = DoubleOf(k, s);
    bool isFloat = k == ValueKind::Single || k == ValueKind::Double;
    char spec = format[0];
    bool standard =
        ((spec >= 'A' && spec <= 'Z') || (spec >= 'a' && spec <= 'z')) && format.size() <= 3;
    int precision = -1;
    if (standard && format.size() > 1) {
        // "F2" gives precision 2 and a bare "F" leaves it at -1, by which the cases below choose
        // their defaults. A character that is no digit, as in "Fx", makes the whole format custom.
        precision = 0;
        for (char ch : format.substr(1)) {
            if (ch < '0' || ch > '9') {
                standard = false;
                break;
            }
            precision = precision * 10 + (ch - '0');
        }
    }
    if (!standard)
        return isFloat && !std::isfinite(asDouble) ? NonFinite(asDouble, c)
                                                   : Custom(k, s, format, c);
    if (isFloat && !std::isfinite(asDouble)) return NonFinite(asDouble, c);
    Digits d = DigitsOf(k, s);
    switch (spec) {
        case 'D':
        case 'd': {
            if (!IsIntegerKind(k)) BadFormat();
            IntValue v = IntOf(k, s);
            std::string digits = std::to_string(v.magnitude);
            // The precision counts digits without the sign, so -5 in "D3" becomes -005.
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return (v.negative ? c.negativeSign : "") + digits;
        }
        case 'X':
        case 'x': {
            if (!IsIntegerKind(k)) BadFormat();
            // raw is already cut to the kind's width, so an SByte of -1 gives FF. Padding uses
            // zeros even for negative values: "X4" makes it 00FF.
            IntValue v = IntOf(k, s);
            char buf[32];
            std::snprintf(buf, sizeof buf, spec == 'X' ? "%llX" : "%llx",
                          static_cast<unsigned long long>(v.raw));
            std::string digits = buf;
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return digits;
        }
        case 'F':
        case 'f':
            return Fixed(d, precision < 0 ? 2 : precision, false, c);
        case 'N':
        case 'n':
            return Fixed(d, precision < 0 ? 2 : precision, true, c);
        case 'P':
        case 'p': {
            // Raising point by two multiplies by 100 without floating-point error: 0.125 in "P1"
            // has digits "125", point goes from 0 to 2 and the result is 12.5 %.
            if (!d.digits.empty()) d.point += 2;
            return Fixed(d, precision < 0 ? 2 : precision, true, c) + " %";
        }
        case 'E':
        case 'e':
            // Past the kept digits (15 for double, 7 for float) the runtime takes all it
            // needs to round-trip (17, 9) instead of padding with zeros.
            if (isFloat && precision >= (k == ValueKind::Single ? 7 : 15))
                d = DigitsOf(k, s, k == ValueKind::Single ? 9 : 17);
            return Scientific(d, precision < 0 ? 6 : precision, spec, 3, true, c);
        case 'G':
        case 'g': {
            // An integer is rounded just when fewer digits are asked for than it has, as 12345 in
            // "G3". All other integers take the plain text, which keeps UInt64 and Int64 exact
            // where a double could not.
            if (IsIntegerKind(k) &&
                (precision <= 0 || precision >= static_cast<int>(d.digits.size())))
                return KindText(k, s, c);
            int p = precision > 0 ? precision : (k == ValueKind::Single ? 7 : 15);
            std::string out;
            if (isFloat && p > (k == ValueKind::Single ? 7 : 15)) {
                // Past the kept digits the runtime rounds the value's round-trip digits (9 for
                // float, 17 for double) again to the precision; the notation still follows
                // the precision asked for.
                int most = k == ValueKind::Single ? 9 : 17;
                Digits more = DigitsOf(k, s, most);
                // The digit count is capped at 17 or 9 while GeneralOf still gets p. The double
                // 0.1 in "G20" therefore shows 0.10000000000000001, and numbers below 10^20 stay
                // in fixed notation.
                RoundSignificant(more, std::min(p, most));
                out = GeneralOf(more, p, c);
            } else {
                out = runtime::FormatGeneral(asDouble, p, c);
            }
            if (spec == 'g') {
                for (char& ch : out) {
                    if (ch == 'E') ch = 'e';
                }
            }
            return out;
        }
        case 'R':
        case 'r': {
            if (!isFloat) return KindText(k, s, c);
            if (k == ValueKind::Single) {
                std::string g = runtime::FormatGeneral(asDouble, 7, c);
                // The short text is kept if it reads back as exactly the same value. Otherwise
                // nine significant digits are used, which are enough to tell any two floats apart;
                // doubles do the same below with 15 and 17.
                return std::strtof(g.c_str(), nullptr) == s.AsFloat()
                           ? g
                           : runtime::FormatGeneral(asDouble, 9, c);
            }
            std::string g = runtime::FormatGeneral(asDouble, 15, c);
            return std::strtod(g.c_str(), nullptr) == asDouble
                       ? g
                       : runtime::FormatGeneral(asDouble, 17, c);
        }
        case 'C':
        case 'c': {
            std::string n = Fixed(d, precision < 0 ? 2 : precision, true, c);
            // A negative amount loses its minus and is put in parentheses. Fixed writes no sign
            // for a value that rounds to zero, so -0.001 gets no parentheses either.
            if (!n.empty() && n.compare(0, c.negativeSign.size(), c.negativeSign) == 0)
                return "(\xc2\xa4" + n.substr(c.negativeSign.size()) + ")";
            return "\xc2\xa4" + n;
        }
        default:
            // Letters with no case above are read as a custom format, where an unknown letter is
            // literal text.
            return Custom(k, s, format, c);
    }
}

std::string KindText(ValueKind k, const Slot& s, const CultureInfo& c) {
    switch (k) {
        case ValueKind::Boolean:
            return s.value ? "True" : "False";
        case ValueKind::Char:
            return CharText(static_cast<char16_t>(s.value));
        case ValueKind::Single:
            // A Single may arrive in a slot that holds another kind; it is then converted through
            // DoubleOf and narrowed, so that the float overload of ToText picks the digits.
            return runtime::ToText(
                s.kind == SlotKind::Float ? s.AsFloat() : static_cast<float>(DoubleOf(k, s)), c);
        case ValueKind::Double:
            return runtime::ToText(DoubleOf(k, s), c);
        default: {
            IntValue v = IntOf(k, s);
            return (v.negative ? c.negativeSign : "") + std::to_string(v.magnitude);
        }
    }
}

std::string FormatObject(const runtime::Object& o, std::string_view format) {
    if (!o) return "";
    // Boxed enums are handled before the type name is mapped to a kind, so the enum's own
    // formatting decides and not that of a number.
    if (auto* box = dynamic_cast<const PrimitiveBox*>(o.get()); box && box->EnumType())
        return box->EnumFormat(format);
    ValueKind k = ValueKindOf(o->TypeName());
    Slot s;
    // Boolean is left out because it has no number formats; its format is ignored and ObjectText
    // answers. Objects that are no primitive, or cannot be unboxed, go on to the Formattable test,
    // which needs a non-empty format.
    if (k != ValueKind::Object && k != ValueKind::Boolean && UnboxToSlot(k, o, s))
        return FormatNumber(k, s, format, CultureInfo::CurrentCulture());
    if (auto* f = dynamic_cast<const Formattable*>(o.get()); f && !format.empty())
        return f->Format(format);
    return ObjectText(o);
}

namespace {

// Roman numerals and circled letters have case but are not letters.
bool NotLetterCase(char16_t c) {
    return c >= 0x2160 && c <= 0x24ff;
}
bool IsLetterChar(char16_t c) {
    // Setting bit 0x20 folds upper case onto lower case, so 'A' (0x41) becomes 'a' (0x61). The
    // neighbours stay outside the range: '@' becomes 0x60 and '[' becomes 0x7b.
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    // This must come before the case test below, which would take a Roman numeral for a letter
    // because it has a case partner.
    if (NotLetterCase(c)) return false;
    if (UpperOf(c) != c || LowerOf(c) != c) return true;
    // What has no case partner is listed by range, such as Hebrew, Arabic, kana, Chinese
    // characters and Hangul. The exceptions inside the ranges are signs, for example
    // multiplication (0xd7) and division (0xf7).
    return (c >= 0xc0 && c <= 0x24f && c != 0xd7 && c != 0xf7) || c == 0xaa || c == 0xb5 ||
           c == 0xba || (c >= 0x370 && c <= 0x3ff && c != 0x37e && c != 0x387) ||
           (c >= 0x400 && c <= 0x52f && (c < 0x482 || c > 0x489)) || (c >= 0x5d0 && c <= 0x5ea) ||
           (c >= 0x620 && c <= 0x64a) ||
           (c >= 0x3041 && c <= 0x30ff && c != 0x30a0 && c != 0x30fb) ||
           (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) ||
           (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff);
}
bool IsUpperChar(char16_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    if (NotLetterCase(c)) return false;
    // A character is upper case if lowering changes it. The three code points at the end count as
    // upper case whatever LowerOf returns for them.
    return LowerOf(c) != c || (c >= 0x3d2 && c <= 0x3d4);
}
bool IsLowerChar(char16_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z';
    if (NotLetterCase(c)) return false;
    // Lower-case letters without an upper-case partner: ordinals, sharp s, kra, IPA.
    return UpperOf(c) != c || c == 0xaa || c == 0xb5 || c == 0xba || c == 0xdf || c == 0x138 ||
           c == 0x149 || c == 0x17f || c == 0x3c2 || (c >= 0x250 && c <= 0x2af);
}
bool IsDigitChar(char16_t c) {
    // The accepted digits are ASCII, Arabic-Indic and full-width; digits of other scripts answer
    // false.
    return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669) || (c >= 0xff10 && c <= 0xff19);
}
bool IsWhiteChar(char16_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}
bool IsPunctuationChar(char16_t c) {
    if (c < 0x80) {
        // The nine ASCII signs missing here ($ + < = > ^ ` | ~) are answered by IsSymbol. The two
        // lists do not overlap, so a sign moved into one must leave the other; the same holds for
        // 0xa7, which counts as punctuation.
        return c == '!' || c == '"' || c == '#' || c == '%' || c == '&' || c == '\'' || c == '(' ||
               c == ')' || c == '*' || c == ',' || c == '-' || c == '.' || c == '/' || c == ':' ||
               c == ';' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '_' ||
               c == '{' || c == '}';
    }
    return c == 0xa1 || c == 0xa7 || c == 0xab || c == 0xb6 || c == 0xb7 || c == 0xbb ||
           c == 0xbf || (c >= 0x2010 && c <= 0x2027) || (c >= 0x3001 && c <= 0x3003);
}
char16_t ToUpperChar(char16_t c) {
    return UpperOf(c);
}
char16_t ToLowerChar(char16_t c) {
    return LowerOf(c);
}

// Parse and TryParse of a number type through the project's number text.
template <typename T>
void AddParse(TypeDecl& d, const std::string& self) {
    d.Static("Parse", {"System.String"}, self, [](Call& c) -> Ret {
         const std::string* s = c.StrOrNull(0);
         if (!s) ThrowArgNull("s");
         T v = runtime::Parse<T>(*s);
         // The result is widened to the slot size of its kind: 32 bits for the narrow integers, 64
         // for the long ones. A UInt32 of 4294967295 travels as -1, and IntOf turns it back by
         // kind.
         if constexpr (std::is_floating_point_v<T>) {
             return v;
         } else if constexpr (sizeof(T) == 8) {
             return static_cast<int64_t>(v);
         } else {
             return static_cast<int32_t>(v);
         }
     }).Static("TryParse", {"System.String", self + "&"}, "System.Boolean", [](Call& c) -> Ret {
        const std::string* s = c.StrOrNull(0);
        T v{};
        // A null string is a plain failure here, whereas Parse throws for it. The short circuit
        // keeps it from being dereferenced.
        bool ok = s && runtime::TryParse<T>(*s, v) == runtime::ParseStatus::Ok;
        // The out argument is written on failure too, so whatever the parser left in v is first
        // reset to zero.
        if (!ok) v = T{};
        Slot bits;
        if constexpr (std::is_same_v<T, float>) {
            bits = Slot::Float(v);
        } else if constexpr (std::is_same_v<T, double>) {
            bits = Slot::Double(v);
        } else if constexpr (sizeof(T) == 8) {
            bits = Slot::Long(static_cast<int64_t>(v));
        } else {
            bits = Slot::Int(static_cast<int32_t>(v));
        }
        c.OutValue(1, Value{bits, nullptr});
        return ok;
    });
}

// CompareTo of a primitive: the types narrower than Int32 answer the difference of the values,
// as the runtime does; the others -1, 0 or 1.
int32_t SmallCompare(AppDomain& d, const Value& a, const Value& b, ValueKind k) {
    switch (k) {
        case ValueKind::SByte:
        case ValueKind::Byte:
        case ValueKind::Int16:
        case ValueKind::UInt16:
        case ValueKind::Char: {
            // Byte 3 against 10 answers -7. The difference fits an int32_t for all these kinds,
            // the widest being 65535 either way. Int32 and wider kinds go to ValueCompare, since
            // their difference could overflow.
            IntValue x = IntOf(k, a.slot), y = IntOf(k, b.slot);
            auto v = [](const IntValue& n) {
                return n.negative ? -static_cast<int32_t>(n.magnitude)
                                  : static_cast<int32_t>(n.magnitude);
            };
            return v(x) - v(y);
        }
        default:
            return ValueCompare(d, a, b, k);
    }
}

// ToString, CompareTo, Equals and GetHashCode of a primitive, by its kind.
void AddCommon(TypeDecl& d, const std::string& self, ValueKind k) {
    // The handlers capture k and self by value because they are called long after this function
    // has returned. The overloads that take a provider do not read it and use the current culture.
    d.Method(
         "ToString", {}, "System.String",
         [k](Call& c) -> Ret { return KindText(k, c.SelfBits(), CultureInfo::CurrentCulture()); })
        .Method("ToString", {"System.String"}, "System.String",
                [k](Call& c) -> Ret {
                    return FormatNumber(k, c.SelfBits(), c.Str(0), CultureInfo::CurrentCulture());
                })
        .Method("ToString", {"System.IFormatProvider"}, "System.String",
                [k](Call& c) -> Ret {
                    return KindText(k, c.SelfBits(), CultureInfo::CurrentCulture());
                })
        .Method("ToString", {"System.String", "System.IFormatProvider"}, "System.String",
                [k](Call& c) -> Ret {
                    return FormatNumber(k, c.SelfBits(), c.Str(0), CultureInfo::CurrentCulture());
                })
        .Method("GetHashCode", {}, "System.Int32",
                [k](Call& c) -> Ret {
                    return ValueHash(Value{c.SelfBits(), nullptr}, k);
                })
        // The object overloads first: an override of Object.Equals is found by name and count.
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [k, self](Call& c) -> Ret {
                    runtime::Object o = c.Arg(0);
                    // The type must match exactly: a boxed Int64 of 5 does not equal an Int32 of
                    // 5, and null equals nothing.
                    if (!o || o->TypeName() != self) return false;
                    return ValueEquals(Value{c.SelfBits(), nullptr}, ValueFromObject(o, k), k);
                })
        .Method("Equals", {self}, "System.Boolean",
                [k](Call& c) -> Ret {
                    return ValueEquals(Value{c.SelfBits(), nullptr}, c.Val(0), k);
                })
        .Method("CompareTo", {"System.Object"}, "System.Int32",
                [k, self](Call& c) -> Ret {
                    runtime::Object o = c.Arg(0);
                    // Null sorts before every value, so the comparison answers 1 and does not
                    // throw. Another type does throw; substr(7) drops "System." so that the
                    // message says, for example, Int32.
                    if (!o) return 1;
                    if (o->TypeName() != self)
                        runtime::Throw("System.ArgumentException",
                                       "Object must be of type " + self.substr(7) + ".");
                    return SmallCompare(c.Domain(), Value{c.SelfBits(), nullptr},
                                        ValueFromObject(o, k), k);
                })
        .Method("CompareTo", {self}, "System.Int32", [k](Call& c) -> Ret {
            return SmallCompare(c.Domain(), Value{c.SelfBits(), nullptr}, c.Val(0), k);
        });
}

// The value of primitive bits as a signed or unsigned integer or a double.
struct Numeric {
    // Just the field that the flags select is filled and the others stay zero. ConvertKind relies
    // on this when it tests i and u together for Boolean.
    bool isFloat = false;
    bool isUnsigned = false;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
};

Numeric NumericOf(ValueKind k, const Slot& bits) {
    Numeric n;
    switch (k) {
        case ValueKind::Single:
        case ValueKind::Double:
            n.isFloat = true;
            n.d = bits.kind == SlotKind::Float ? bits.AsFloat() : bits.AsDouble();
            return n;
        // UInt64 alone needs the unsigned field; all values of UInt32 and the narrower kinds fit
        // into i.
        case ValueKind::UInt64:
            n.isUnsigned = true;
            n.u = static_cast<uint64_t>(bits.AsLong());
            return n;
        default: {
            IntValue v = IntOf(k, bits);
            n.i = static_cast<int64_t>(v.negative ? 0 - v.magnitude : v.magnitude);
            return n;
        }
    }
}

[[noreturn]] void ConvertOverflow(ValueKind to) {
    static const std::unordered_map<int, const char*> names = {
        {static_cast<int>(ValueKind::SByte), "a signed byte"},
        {static_cast<int>(ValueKind::Byte), "an unsigned byte"},
        {static_cast<int>(ValueKind::Int16), "an Int16"},
        {static_cast<int>(ValueKind::UInt16), "a UInt16"},
        {static_cast<int>(ValueKind::Int32), "an Int32"},
        {static_cast<int>(ValueKind::UInt32), "a UInt32"},
        {static_cast<int>(ValueKind::Int64), "an Int64"},
        {static_cast<int>(ValueKind::UInt64), "a UInt64"},
        {static_cast<int>(ValueKind::Char), "a character"}};
    auto it = names.find(static_cast<int>(to));
    runtime::Throw("System.OverflowException",
                   std::string("Value was either too large or too small for ") +
                       (it == names.end() ? "the type" : it->second) + ".");
}

// IConvertible's conversion of a primitive to another kind: integers checked against the
// target's range, floating point rounded to even first; bool and char only to and from integers.
Slot ConvertKind(ValueKind from, const Slot& bits, ValueKind to) {
    Numeric n = NumericOf(from, bits);
    // These pairs fail for any value, with an invalid cast and not an overflow, so they are tested
    // before the value is looked at. Char converts to and from integers, but not to or from
    // floating point or Boolean.
    if ((from == ValueKind::Boolean && to == ValueKind::Char) ||
        (from == ValueKind::Char &&
         (to == ValueKind::Boolean || to == ValueKind::Single || to == ValueKind::Double)) ||
        (to == ValueKind::Char && n.isFloat))
        runtime::Throw("System.InvalidCastException", "Invalid cast.");
    // NaN differs from zero and so converts to true.
    if (to == ValueKind::Boolean) return Slot::Int(n.isFloat ? n.d != 0 : (n.i != 0 || n.u != 0));
    if (to == ValueKind::Single || to == ValueKind::Double) {
        double d = n.isFloat      ? n.d
                   : n.isUnsigned ? static_cast<double>(n.u)
                                  : static_cast<double>(n.i);
        return to == ValueKind::Single ? Slot::Float(static_cast<float>(d)) : Slot::Double(d);
    }
    // An integer target: the value as a wide signed or unsigned number.
    bool negative = false;
    uint64_t magnitude = 0;
    if (n.isFloat) {
        // In the default rounding mode ties go to the even neighbour: 2.5 becomes 2 and 3.5
        // becomes 4. -0.4 becomes negative zero, which is not below zero, so it converts to Byte
        // as 0.
        double r = std::nearbyint(n.d);
        // The range is checked on the double because casting one that does not fit is undefined.
        // NaN needs its own test, since both comparisons are false for it.
        if (std::isnan(r) || r >= 18446744073709551616.0 || r < -9223372036854775808.0)
            ConvertOverflow(to);
        negative = r < 0;
        magnitude = negative ? static_cast<uint64_t>(-(r + 1)) + 1 : static_cast<uint64_t>(r);
    } else if (n.isUnsigned) {
        magnitude = n.u;
    } else {
        negative = n.i < 0;
        // Adding one before the negation and again after it avoids overflow for the lowest Int64,
        // whose magnitude does not fit a signed number.
        magnitude = negative ? static_cast<uint64_t>(-(n.i + 1)) + 1 : static_cast<uint64_t>(n.i);
    }
    struct Range {
        // maxNegative is the magnitude of the lowest value and is 0 for unsigned targets, so any
        // negative number overflows them. For SByte, -128 passes and 128 throws.
        uint64_t maxPositive, maxNegative;
    };
    Range r{};
    switch (to) {
        case ValueKind::SByte:
            r = {127, 128};
            break;
        case ValueKind::Byte:
            r = {255, 0};
            break;
        case ValueKind::Int16:
            r = {32767, 32768};
            break;
        case ValueKind::UInt16:
        case ValueKind::Char:
            r = {65535, 0};
            break;
        case ValueKind::Int32:
            r = {2147483647u, 2147483648u};
            break;
        case ValueKind::UInt32:
            r = {4294967295u, 0};
            break;
        case ValueKind::Int64:
            r = {9223372036854775807u, 9223372036854775808u};
            break;
        default:
            r = {UINT64_MAX, 0};
            break;
    }
    if (negative ? magnitude > r.maxNegative : magnitude > r.maxPositive) ConvertOverflow(to);
    // Unsigned negation gives the two's complement pattern, and its low 32 bits are right for the
    // narrower kinds as well: -5 comes out as -5 again.
    const uint64_t raw = negative ? 0 - magnitude : magnitude;
    if (to == ValueKind::Int64 || to == ValueKind::UInt64)
        return Slot::Long(static_cast<int64_t>(raw));
    // Narrow kinds share the 32-bit slot, so a UInt32 of 4294967295 is stored as -1. This is the
    // same form that AddParse produces and IntOf expects.
    return Slot::Int(static_cast<int32_t>(static_cast<uint32_t>(raw)));
}

// IConvertible's members of a primitive (the provider is not used: the current culture
// formats).
void AddConversions(TypeDecl& d, ValueKind k) {
    // A conversion is registered for each target, the type's own kind and the forbidden pairs
    // included; the latter throw in ConvertKind when they are called.
    static const std::pair<const char*, ValueKind> targets[] = {
        {"Boolean", ValueKind::Boolean}, {"Char", ValueKind::Char},
        {"SByte", ValueKind::SByte},     {"Byte", ValueKind::Byte},
        {"Int16", ValueKind::Int16},     {"UInt16", ValueKind::UInt16},
        {"Int32", ValueKind::Int32},     {"UInt32", ValueKind::UInt32},
        {"Int64", ValueKind::Int64},     {"UInt64", ValueKind::UInt64},
        {"Single", ValueKind::Single},   {"Double", ValueKind::Double}};
    for (const auto& [name, to] : targets) {
        ValueKind target = to;
        d.Method(std::string("To") + name, {"System.IFormatProvider"},
                 std::string("System.") + name, [k, target](Call& c) -> Ret {
                     return Ret::Bits(ConvertKind(k, c.SelfBits(), target));
                 });
    }
}

template <typename T>
void Number(const std::string& name, ValueKind k) {
    // The type is filled completely before Publish. name serves both as the type's name and as the
    // parameter type in its own signatures, so Equals, CompareTo and Parse refer to the type being
    // built.
    auto t = NewType(name, "System.ValueType", {.isValueType = true});
    TypeDecl d(t);
    AddCommon(d, name, k);
    AddConversions(d, k);
    AddValueInterfaces(t, true);
    AddParse<T>(d, name);
    if constexpr (std::is_floating_point_v<T>) {
        // Taking a plain function pointer gives all four lambdas one common type, which the braced
        // list in the loop needs. Float arguments are widened to double, which preserves NaN and
        // infinity.
        auto test = [](const char* member, bool (*f)(double)) {
            return std::make_pair(std::string(member), f);
        };
        for (auto [member, fn] :
             {test("IsNaN", [](double x) { return std::isnan(x); }),
              test("IsInfinity", [](double x) { return std::isinf(x); }),
              test("IsPositiveInfinity", [](double x) { return std::isinf(x) && x > 0; }),
              test("IsNegativeInfinity", [](double x) { return std::isinf(x) && x < 0; })}) {
            auto f = fn;  // clang before 16 cannot capture a structured binding
            d.Static(member, {name}, "System.Boolean", [f](Call& c) -> Ret { return f(c.F64(0)); });
        }
    }
    Publish(t);
}

}  // namespace

// The generic interfaces are constructed over t itself, so Int32 gets an IComparable of Int32.
// Callers run this before they publish t. Boolean and Char pass false and go without IFormattable.
void AddValueInterfaces(const std::shared_ptr<HostType>& t, bool formattable) {
    t->AddInterface(HostTypes::Find("System.IComparable"));
    if (formattable) t->AddInterface(HostTypes::Find("System.IFormattable"));
    t->AddInterface(HostTypes::Find("System.IConvertible"));
    t->AddInterface(HostTypes::Construct("System.IComparable`1", {t}));
    t->AddInterface(HostTypes::Construct("System.IEquatable`1", {t}));
}

void RegisterNumbers() {
    // The provider interface is published ahead of the primitives, whose ToString and conversion
    // signatures name it.
    Publish(NewType("System.IFormatProvider", "", {.isInterface = true}));
    Number<int8_t>("System.SByte", ValueKind::SByte);
    Number<uint8_t>("System.Byte", ValueKind::Byte);
    Number<int16_t>("System.Int16", ValueKind::Int16);
    Number<uint16_t>("System.UInt16", ValueKind::UInt16);
    Number<int32_t>("System.Int32", ValueKind::Int32);
    Number<uint32_t>("System.UInt32", ValueKind::UInt32);
    Number<int64_t>("System.Int64", ValueKind::Int64);
    Number<uint64_t>("System.UInt64", ValueKind::UInt64);
    Number<float>("System.Single", ValueKind::Single);
    Number<double>("System.Double", ValueKind::Double);
    // These three are registered as bare value types, without methods or interfaces.
    Publish(NewType("System.IntPtr", "System.ValueType", {.isValueType = true}));
    Publish(NewType("System.UIntPtr", "System.ValueType", {.isValueType = true}));
    Publish(NewType("System.Void", "System.ValueType", {.isValueType = true}));

    auto boolean = NewType("System.Boolean", "System.ValueType", {.isValueType = true});
    TypeDecl b(boolean);
    // Boolean and Char share the common members with the numbers but are assembled here, because
    // their parsing follows rules of its own and Char adds its static tests.
    AddCommon(b, "System.Boolean", ValueKind::Boolean);
    AddConversions(b, ValueKind::Boolean);
    AddValueInterfaces(boolean, false);
    b.StaticField("TrueString", "System.String", [] { return runtime::Box("True"); })
        .StaticField("FalseString", "System.String", [] { return runtime::Box("False"); })
        .Static("Parse", {"System.String"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    if (!s) ThrowArgNull("value");
                    return runtime::ParseBoolean(*s);
                })
        .Static("TryParse", {"System.String", "System.Boolean&"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    bool ok = false, v = false;
                    if (s) {
                        // ParseBoolean reports bad text by throwing, so the managed error is
                        // turned into a false answer. ok is set after the call has returned; on
                        // failure v remains false and is still written to the out argument. Other
                        // exception types pass through.
                        try {
                            v = runtime::ParseBoolean(*s);
                            ok = true;
                        } catch (const runtime::ManagedError&) {
                        }
                    }
                    c.OutValue(1, Value{Slot::Int(v), nullptr});
                    return ok;
                });
    Publish(boolean);

    auto ch = NewType("System.Char", "System.ValueType", {.isValueType = true});
    TypeDecl d(ch);
    AddCommon(d, "System.Char", ValueKind::Char);
    AddConversions(d, ValueKind::Char);
    AddValueInterfaces(ch, false);
    // Each test is registered twice, for a character and for a string with an index. d is captured
    // by reference, which holds because the helper is used just within this function; the handlers
    // themselves copy f alone.
    auto test = [&d](const char* name, bool (*f)(char16_t)) {
        d.Static(name, {"System.Char"}, "System.Boolean", [f](Call& c) -> Ret {
             return f(c.Char(0));
         }).Static(name, {"System.String", "System.Int32"}, "System.Boolean", [f](Call& c) -> Ret {
            const std::string* s = c.StrOrNull(0);
            if (!s) ThrowArgNull("s");
            // The index counts UTF-16 units while the text is held as UTF-8, so it is converted
            // first. A character beyond U+FFFF takes two units, and each half is tested by itself.
            std::u16string u = Utf8ToUtf16(*s);
            int32_t i = c.I32(1);
            // The negative case has to be tested before the cast, which would turn -1 into a huge
            // index. An index equal to the length is rejected too, so an empty string has no valid
            // index.
            if (i < 0 || static_cast<size_t>(i) >= u.size()) ThrowArgOutOfRange("index");
            return f(u[static_cast<size_t>(i)]);
        });
    };
    test("IsDigit", IsDigitChar);
    // IsNumber shares the digit test, so fractions and Roman numerals answer false.
    test("IsNumber", IsDigitChar);
    test("IsLetter", IsLetterChar);
    test("IsWhiteSpace", IsWhiteChar);
    test("IsUpper", IsUpperChar);
    test("IsLower", IsLowerChar);
    test("IsPunctuation", IsPunctuationChar);
    test("IsLetterOrDigit", [](char16_t c) { return IsLetterChar(c) || IsDigitChar(c); });
    test("IsControl", [](char16_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); });
    test("IsSurrogate", [](char16_t c) { return c >= 0xd800 && c < 0xe000; });
    // High halves run from 0xd800 to 0xdbff and low halves from 0xdc00 to 0xdfff; the two ranges
    // together are exactly those of IsSurrogate.
    test("IsHighSurrogate", [](char16_t c) { return c >= 0xd800 && c < 0xdc00; });
    test("IsLowSurrogate", [](char16_t c) { return c >= 0xdc00 && c < 0xe000; });
    test("IsSymbol", [](char16_t c) {
        return c == '$' || c == '+' || c == '<' || c == '=' || c == '>' || c == '^' || c == '`' ||
               c == '|' || c == '~' || (c >= 0xa2 && c <= 0xa9 && c != 0xa7) || c == 0xac ||
               c == 0xae || c == 0xaf || c == 0xb0 || c == 0xb1 || c == 0xb4 || c == 0xd7 ||
               c == 0xf7;
    });
    // The invariant names share the handler of the plain ones, so the current culture has no
    // influence on the case mapping.
    for (const char* name : {"ToUpper", "ToUpperInvariant"})
        d.Static(name, {"System.Char"}, "System.Char",
                 [](Call& c) -> Ret { return ToUpperChar(c.Char(0)); });
    for (const char* name : {"ToLower", "ToLowerInvariant"})
        d.Static(name, {"System.Char"}, "System.Char",
                 [](Call& c) -> Ret { return ToLowerChar(c.Char(0)); });
    d.Static("ToString", {"System.Char"}, "System.String",
             [](Call& c) -> Ret { return CharText(c.Char(0)); })
        .Static("GetNumericValue", {"System.Char"}, "System.Double",
                [](Call& c) -> Ret {
                    char16_t x = c.Char(0);
                    // '7' gives 7.0. The other digits that IsDigit accepts, such as the full-width
                    // ones, give -1 here.
                    return x >= '0' && x <= '9' ? static_cast<double>(x - '0') : -1.0;
                })
        .Static("Parse", {"System.String"}, "System.Char",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    if (!s) ThrowArgNull("s");
                    return runtime::ParseChar(*s);
                })
        .Static("TryParse", {"System.String", "System.Char&"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    char16_t v = 0;
                    bool ok = s && runtime::TryParseChar(*s, v);
                    // The out argument is always written, and a failed parse stores 0 whatever v
                    // holds.
                    c.OutValue(1, Value{Slot::Int(ok ? v : 0), nullptr});
                    return ok;
                });
    Publish(ch);
}

}  // namespace interp::corlib
