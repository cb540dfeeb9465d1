/*
 * Converts text to numbers, Booleans and characters and back, using the symbols of a culture for
 * numbers. For integers and floating point, ScanNumber first reduces the text to a sign, digits
 * without leading zeros and a power of ten; ParseInteger or ParseFloating then fits that into the
 * target type, while Decimal text goes to Decimal's own parser. TryParse reports a status, and
 * Parse turns a failed status into an exception. ToText covers the opposite direction.
 */
#include "platform/runtime/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/runtime/exception.h"

namespace runtime {

namespace {

// The runtime's white space for number parsing: space and \t \n \v \f \r.
bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Matches a culture symbol at `pos`; a no-break space in the symbol also matches a plain space,
// which is what people type for those group separators.
bool Match(std::string_view text, size_t& pos, std::string_view symbol) {
    // An empty symbol would match everywhere without moving `pos`, and the digit loop in
    // ScanNumber would then never end on an empty group separator.
    if (symbol.empty()) return false;
    if (text.substr(pos).starts_with(symbol)) {
        pos += symbol.size();
        return true;
    }
    if ((symbol == "\u00a0" || symbol == "\u202f") && pos < text.size() && text[pos] == ' ') {
        ++pos;
        return true;
    }
    return false;
}

// Folds only ASCII letters; other bytes, such as those of a non-ASCII infinity symbol, must be
// identical.
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view TrimWhite(std::string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

// The last branch serves Decimal, so a newly supported type without a branch of its own would
// report Decimal's message.
template <typename T>
const char* OverflowMessage() {
    if constexpr (std::is_same_v<T, uint8_t>)
        return "Value was either too large or too small for an unsigned byte.";
    else if constexpr (std::is_same_v<T, int8_t>)
        return "Value was either too large or too small for a signed byte.";
    else if constexpr (std::is_same_v<T, int16_t>)
        return "Value was either too large or too small for an Int16.";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "Value was either too large or too small for a UInt16.";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "Value was either too large or too small for an Int32.";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "Value was either too large or too small for a UInt32.";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "Value was either too large or too small for an Int64.";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "Value was either too large or too small for a UInt64.";
    else if constexpr (std::is_same_v<T, float>)
        return "Value was either too large or too small for a Single.";
    else if constexpr (std::is_same_v<T, double>)
        return "Value was either too large or too small for a Double.";
    else
        return "Value was either too large or too small for a Decimal.";
}

// Computes digits × 10^exponent exactly, without floating point. It relies on ScanNumber having
// dropped leading zeros, so empty digits mean zero and any others start with a nonzero digit.
// `result` is written only on success.
template <typename T>
ParseStatus ParseInteger(const ScannedNumber& n, T& result) {
    std::string_view digits = n.digits;
    std::string scaled;
    if (n.exponent < 0) {
        // A fraction must be all zeros.
        auto fraction = static_cast<uint64_t>(-n.exponent);
        // The whole value lies behind the decimal point. "0.5" (digits "5", exponent -1) is not an
        // integer and reports Overflow, while "0.00" has no digits and goes on to give 0.
        if (fraction >= digits.size()) {
            if (!digits.empty()) return ParseStatus::Overflow;
        } else {
            if (digits.substr(digits.size() - fraction).find_first_not_of('0') !=
                std::string_view::npos) {
                return ParseStatus::Overflow;
            }
            // "12.00" arrives as digits "1200" with exponent -2; cutting the two zeros leaves
            // "12".
            digits.remove_suffix(fraction);
        }
    } else if (n.exponent > 0 && !digits.empty()) {
        // The first digit is nonzero, so more than 20 added zeros exceed 64 bits in any case. The
        // check also keeps a huge exponent from allocating a huge string below.
        if (n.exponent > 20) return ParseStatus::Overflow;
        scaled.assign(digits);
        scaled.append(static_cast<size_t>(n.exponent), '0');
        digits = scaled;
    }
    // The largest uint64_t, 18446744073709551615, has 20 digits.
    if (digits.size() > 20) return ParseStatus::Overflow;
    uint64_t magnitude = 0;
    for (char c : digits) {
        auto d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, because the product itself could wrap. After
        // 1844674407370955161 a final 5 still fits, but for a 6 the limit drops to
        // 1844674407370955160 and the value is refused.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10)
            return ParseStatus::Overflow;
        magnitude = magnitude * 10 + d;
    }
    if constexpr (std::is_signed_v<T>) {
        constexpr auto max = static_cast<uint64_t>(std::numeric_limits<T>::max());
        if (n.negative) {
            // The negative side reaches one further than the positive: for int8_t, max is 127 and
            // "-128" has magnitude 128, which is accepted.
            if (magnitude > max + 1) return ParseStatus::Overflow;
            result = static_cast<T>(0 - magnitude);  // modular conversion: exact for max + 1
        } else {
            if (magnitude > max) return ParseStatus::Overflow;
            result = static_cast<T>(magnitude);
        }
    } else {
        // "-0" is a valid unsigned zero; "-1" is well formed but out of range, hence Overflow and
        // not Format.
        if (n.negative && magnitude != 0) return ParseStatus::Overflow;
        if (magnitude > std::numeric_limits<T>::max()) return ParseStatus::Overflow;
        result = static_cast<T>(magnitude);
    }
    return ParseStatus::Ok;
}

template <typename T>
ParseStatus ParseFloating(std::string_view text, NumberStyles styles, const CultureInfo& culture,
                          T& result) {
    // The culture's NaN and infinity names are compared with the whole text before any digits are
    // scanned. White space around them is ignored only if the styles allow it on both sides.
    std::string_view symbol = text;
    if (HasStyle(styles, NumberStyles::AllowLeadingWhite) &&
        HasStyle(styles, NumberStyles::AllowTrailingWhite)) {
        symbol = TrimWhite(text);
    }
    if (IEquals(symbol, culture.nanSymbol)) {
        result = std::numeric_limits<T>::quiet_NaN();
        return ParseStatus::Ok;
    }
    if (IEquals(symbol, culture.positiveInfinitySymbol)) {
        result = std::numeric_limits<T>::infinity();
        return ParseStatus::Ok;
    }
    if (IEquals(symbol, culture.negativeInfinitySymbol)) {
        result = -std::numeric_limits<T>::infinity();
        return ParseStatus::Ok;
    }
    ScannedNumber n;
    if (!ScanNumber(text, styles, culture, n)) return ParseStatus::Format;
    T value = 0;
    // No digits means zero, which skips the conversion, as "e0" alone would not parse.
    if (!n.digits.empty()) {
        // Rewrites the number without culture symbols for std::from_chars: "1.25" becomes
        // "125e-2". The sign is left out and applied at the end, so "-0" gives negative zero.
        std::string canonical = n.digits + "e" + std::to_string(n.exponent);
        auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(),
                                         value, std::chars_format::scientific);
        // std::from_chars gives the same error for too large and too small. For "1e400" the sum is
        // 1 + 400, above zero, so it is Overflow; for "1e-400" it is 1 - 400, so the value becomes
        // zero and parsing succeeds.
        if (ec == std::errc::result_out_of_range) {
            // Tell overflow from underflow by the place of the leading digit.
            if (static_cast<int64_t>(n.digits.size()) + n.exponent > 0)
                return ParseStatus::Overflow;
            value = 0;
        } else if (ec != std::errc() || end != canonical.data() + canonical.size()) {
            return ParseStatus::Format;
        }
    }
    result = n.negative ? -value : value;
    return ParseStatus::Ok;
}

// Call only with a failed status: it never returns, and whatever is not Overflow becomes a
// FormatException.
void ThrowFor(ParseStatus status, const char* overflowMessage) {
    if (status == ParseStatus::Overflow) Throw("System.OverflowException", overflowMessage);
    Throw("System.FormatException", "Input string was not in a correct format.");
}

// Decodes one UTF-8 sequence at `pos`; false for a malformed, overlong or surrogate encoding.
[[nodiscard]] bool DecodeUtf8(std::string_view s, size_t& pos, char32_t& cp) {
    // Reads a byte at once, so `pos` must be inside the text. On failure `pos` stays put, though
    // `cp` may hold a partial value.
    auto b0 = static_cast<unsigned char>(s[pos]);
    int len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        ++pos;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        // `min` is the smallest code point that needs this many bytes. The bytes C0 80 decode to
        // 0, below 0x80, and are refused at the end as overlong.
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (pos + static_cast<size_t>(len) > s.size()) return false;
    for (int i = 1; i < len; ++i) {
        auto b = static_cast<unsigned char>(s[pos + static_cast<size_t>(i)]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    pos += static_cast<size_t>(len);
    return true;
}

}  // namespace

// Reads sign, digits, exponent and trailing part in that order, each piece only if its style
// allows it, and succeeds only if the whole text is used up. After a false return `out` may be
// partly filled.
bool ScanNumber(std::string_view text, NumberStyles styles, const CultureInfo& culture,
                ScannedNumber& out) {
    out = ScannedNumber();
    size_t pos = 0;
    bool signSeen = false;
    auto matchSign = [&]() {
        if (Match(text, pos, culture.negativeSign)) {
            out.negative = true;
            return true;
        }
        return Match(text, pos, culture.positiveSign);
    };
    // Leading white space, then at most one sign (no white space after it).
    while (pos < text.size()) {
        if (!signSeen && HasStyle(styles, NumberStyles::AllowLeadingWhite) && IsWhite(text[pos])) {
            ++pos;
        } else if (!signSeen && HasStyle(styles, NumberStyles::AllowLeadingSign) && matchSign()) {
            signSeen = true;
        } else {
            break;
        }
    }
    bool anyDigit = false;
    bool point = false;
    int64_t fractionDigits = 0;
    // The decimal separator is tried before the group separator. Groups need a digit before them
    // and no decimal point yet, but their spacing is not checked: with "," as separator, "1,2,3"
    // reads as 123.
    while (pos < text.size()) {
        char c = text[pos];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros are dropped but still counted behind the point: "0.05" gives digits
            // "5" and two fraction digits, so exponent -2.
            if (!(out.digits.empty() && c == '0')) out.digits.push_back(c);
            if (point) ++fractionDigits;
            ++pos;
        } else if (!point && HasStyle(styles, NumberStyles::AllowDecimalPoint) &&
                   Match(text, pos, culture.numberDecimalSeparator)) {
            point = true;
        } else if (anyDigit && !point && HasStyle(styles, NumberStyles::AllowThousands) &&
                   Match(text, pos, culture.numberGroupSeparator)) {
        } else {
            break;
        }
    }
    // Refuses text such as "-" or "." that has no digit; a lone "0" passes because `anyDigit` is
    // set even though `digits` stays empty.
    if (!anyDigit) return false;
    int64_t exponent = 0;
    if (HasStyle(styles, NumberStyles::AllowExponent) && pos < text.size() &&
        (text[pos] == 'e' || text[pos] == 'E')) {
        size_t save = pos++;
        bool negativeExponent = false;
        if (Match(text, pos, culture.negativeSign)) {
            negativeExponent = true;
        } else {
            Match(text, pos, culture.positiveSign);
        }
        if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                // Stops accumulating once the value reaches 1000000000, so it stays below ten
                // thousand million and cannot wrap; the remaining digits are still consumed.
                if (exponent < 1000000000) exponent = exponent * 10 + (text[pos] - '0');
                ++pos;
            }
            if (negativeExponent) exponent = -exponent;
        } else {
            pos = save;  // not an exponent: left for the trailing checks to refuse
        }
    }
    // White space and a sign may come in either order here. `signSeen` is shared with the leading
    // part, so in "-5-" the second sign stays unread and the text is refused.
    while (pos < text.size()) {
        if (HasStyle(styles, NumberStyles::AllowTrailingWhite) && IsWhite(text[pos])) {
            ++pos;
        } else if (!signSeen && HasStyle(styles, NumberStyles::AllowTrailingSign) && matchSign()) {
            signSeen = true;
        } else {
            break;
        }
    }
    if (pos != text.size()) return false;
    // Folds the decimal point into the exponent: "1.25e3" has digits "125" and 3 - 2 = 1, which is
    // 1250.
    out.exponent = exponent - fractionDigits;
    return true;
}

// Text that does not scan is Format; text that scans but does not fit is Overflow. With a decimal
// point allowed, "1.5" for int32_t is therefore Overflow.
template <ParsableNumber T>
ParseStatus TryParse(std::string_view text, NumberStyles styles, const CultureInfo& culture,
                     T& result) {
    if constexpr (std::is_same_v<T, Decimal>) {
        return Decimal::TryParse(text, styles, culture, result);
    } else if constexpr (std::is_floating_point_v<T>) {
        return ParseFloating(text, styles, culture, result);
    } else {
        ScannedNumber n;
        if (!ScanNumber(text, styles, culture, n)) return ParseStatus::Format;
        return ParseInteger(n, result);
    }
}

template <ParsableNumber T>
T Parse(std::string_view text) {
    T result{};
    ParseStatus status = TryParse(text, result);
    if (status != ParseStatus::Ok) ThrowFor(status, OverflowMessage<T>());
    return result;
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here; a new number type needs its own line below.
#define QUARN_NUMBER_TEXT_INSTANTIATE(T)                                                      \
    template ParseStatus TryParse<T>(std::string_view, NumberStyles, const CultureInfo&, T&); \
    template T Parse<T>(std::string_view);
QUARN_NUMBER_TEXT_INSTANTIATE(int8_t)
QUARN_NUMBER_TEXT_INSTANTIATE(uint8_t)
QUARN_NUMBER_TEXT_INSTANTIATE(int16_t)
QUARN_NUMBER_TEXT_INSTANTIATE(uint16_t)
QUARN_NUMBER_TEXT_INSTANTIATE(int32_t)
QUARN_NUMBER_TEXT_INSTANTIATE(uint32_t)
QUARN_NUMBER_TEXT_INSTANTIATE(int64_t)
QUARN_NUMBER_TEXT_INSTANTIATE(uint64_t)
QUARN_NUMBER_TEXT_INSTANTIATE(float)
QUARN_NUMBER_TEXT_INSTANTIATE(double)
QUARN_NUMBER_TEXT_INSTANTIATE(Decimal)
#undef QUARN_NUMBER_TEXT_INSTANTIATE

bool ParseBoolean(std::string_view text) {
    // Surrounding white space and ASCII case are ignored, so " TRUE " is true; "1" or empty text
    // throws.
    std::string_view t = TrimWhite(text);
    if (IEquals(t, "True")) return true;
    if (IEquals(t, "False")) return false;
    Throw("System.FormatException", "String was not recognized as a valid Boolean.");
}

bool TryParseChar(std::string_view text, char16_t& result) {
    size_t pos = 0;
    char32_t cp = 0;
    // The empty check must come first because DecodeUtf8 reads a byte unconditionally. The text
    // must be exactly one code point, and one above 0xFFFF is refused because it needs two UTF-16
    // units. The bytes C3 A9 give 0xE9.
    if (text.empty() || !DecodeUtf8(text, pos, cp) || pos != text.size() || cp > 0xFFFF) {
        return false;
    }
    result = static_cast<char16_t>(cp);
    return true;
}

char16_t ParseChar(std::string_view text) {
    char16_t c = 0;
    if (!TryParseChar(text, c)) {
        Throw("System.FormatException", "String must be exactly one character long.");
    }
    return c;
}

std::string ToText(bool value) {
    return value ? "True" : "False";
}

std::string ToText(char16_t value) {
    // Half of a surrogate pair has no UTF-8 form, so it is written as the replacement character
    // U+FFFD and does not read back as the same value.
    char32_t cp = (value >= 0xD800 && value <= 0xDFFF) ? 0xFFFD : value;
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // Three bytes cover everything left, since a char16_t ends at 0xFFFF: U+20AC becomes E2 82
        // AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

// Widening to double is exact, so both types share FormatGeneral and differ only in the number
// passed: 7 here, 15 for double.
std::string ToText(float value, const CultureInfo& culture) {
    return FormatGeneral(static_cast<double>(value), 7, culture);
}
std::string ToText(double value, const CultureInfo& culture) {
    return FormatGeneral(value, 15, culture);
}
std::string ToText(const Decimal& value, const CultureInfo& culture) {
    return value.ToString(culture);
}

}  // namespace runtime
