// Text forms of the primitive values in a culture, and parsing them back the way the runtime
// library's Parse/TryParse do: number styles, the culture's signs and separators, format and
// overflow failures told apart. Stateless; any thread (the current culture is read atomically).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/runtime/culture.h"
#include "platform/runtime/decimal.h"

namespace runtime {

// Bit values as the runtime library numbers them.
enum class NumberStyles : uint32_t {
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowLeadingSign = 4,
    AllowTrailingSign = 8,
    AllowDecimalPoint = 32,
    AllowThousands = 64,
    AllowExponent = 128,
    Integer = 7,   // white space around, a leading sign
    Number = 111,  // Integer, a trailing sign, a decimal point, group separators
    Float = 167,   // Integer, a decimal point, an exponent
};
constexpr NumberStyles operator|(NumberStyles a, NumberStyles b) {
    return static_cast<NumberStyles>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasStyle(NumberStyles styles, NumberStyles flag) {
    return (static_cast<uint32_t>(styles) & static_cast<uint32_t>(flag)) != 0;
}

enum class ParseStatus { Ok, Format, Overflow };

// A scanned number: value = digits * 10^exponent. Leading zeros are dropped from `digits`,
// trailing ones kept ("1.50" gives "150", -2); a zero has empty digits.
struct ScannedNumber {
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;
};
// Reads the whole text with the styles' grammar: leading white space and sign, digits with
// group separators (after the first digit, before the point) and a decimal point, an exponent
// ("e"/"E", optional sign, digits), trailing sign and white space. False on anything else.
[[nodiscard]] bool ScanNumber(std::string_view text, NumberStyles styles,
                              const CultureInfo& culture, ScannedNumber& out);

// The integer kinds: every integral type but bool and the character types.
template <typename T>
concept IntegerNumber = std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                        !std::is_same_v<T, char> && !std::is_same_v<T, char16_t>;

template <typename T>
concept ParsableNumber = IntegerNumber<T> || std::is_same_v<T, float> ||
    std::is_same_v<T, double> || std::is_same_v<T, Decimal>;

// The runtime's default styles per type: Integer for the integer types, Float|AllowThousands for
// float and double (which also read the culture's NaN and infinity symbols, case-insensitive),
// Number for decimal.
template <ParsableNumber T>
constexpr NumberStyles DefaultStyles() {
    if constexpr (std::is_integral_v<T>) {
        return NumberStyles::Integer;
    } else if constexpr (std::is_same_v<T, Decimal>) {
        return NumberStyles::Number;
    } else {
        return NumberStyles::Float | NumberStyles::AllowThousands;
    }
}

// A fraction in an integer parse must be zeros ("1.00" reads 1, "1.5" overflows, as the runtime
// does); float and double values beyond their range overflow, tiny ones read as zero.
template <ParsableNumber T>
[[nodiscard]] ParseStatus TryParse(std::string_view text, NumberStyles styles,
                                   const CultureInfo& culture, T& result);
template <ParsableNumber T>
[[nodiscard]] ParseStatus TryParse(std::string_view text, T& result) {
    return TryParse(text, DefaultStyles<T>(), CultureInfo::CurrentCulture(), result);
}

// The runtime's single-argument Parse: current culture, default styles. Throws
// System.FormatException or System.OverflowException.
template <ParsableNumber T>
T Parse(std::string_view text);
// "True" or "False" in any letter case, white space around allowed; else System.FormatException.
bool ParseBoolean(std::string_view text);
// Exactly one UTF-16 unit (one character of the Basic Multilingual Plane, UTF-8 encoded); else
// System.FormatException.
char16_t ParseChar(std::string_view text);
// Exactly one UTF-16 unit, or nothing.
[[nodiscard]] bool TryParseChar(std::string_view text, char16_t& result);

// The runtime's type name for the messages ("System.Int32", "System.Single", ...).
template <typename T>
constexpr const char* RuntimeTypeName() {
    if constexpr (std::is_same_v<T, bool>)
        return "System.Boolean";
    else if constexpr (std::is_same_v<T, char16_t>)
        return "System.Char";
    else if constexpr (std::is_same_v<T, int8_t>)
        return "System.SByte";
    else if constexpr (std::is_same_v<T, uint8_t>)
        return "System.Byte";
    else if constexpr (std::is_same_v<T, int16_t>)
        return "System.Int16";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "System.UInt16";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "System.Int32";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "System.UInt32";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "System.Int64";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "System.UInt64";
    else if constexpr (std::is_same_v<T, float>)
        return "System.Single";
    else if constexpr (std::is_same_v<T, double>)
        return "System.Double";
    else if constexpr (std::is_same_v<T, Decimal>)
        return "System.Decimal";
    else
        return "System.Object";
}

// Text of a value as its ToString() gives it in the culture: "True"/"False"; the character
// itself (UTF-8; a lone surrogate unit, which UTF-8 cannot carry, as U+FFFD); integer digits
// behind the culture's negative sign; the general format with 7 (float) or 15 (double)
// significant digits; a decimal's digits with its own scale.
std::string ToText(bool value);
std::string ToText(char16_t value);
std::string ToText(float value, const CultureInfo& culture);
std::string ToText(double value, const CultureInfo& culture);
std::string ToText(const Decimal& value, const CultureInfo& culture);
template <IntegerNumber T>
std::string ToText(T value, const CultureInfo& culture) {
    return FormatInteger(value, culture);
}

}  // namespace runtime
