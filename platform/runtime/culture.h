// Cultures and culture-aware number text. One process-wide current culture (the device's user
// culture), invariant by default. Thread-safe: the current culture is swapped atomically.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace runtime {

class CultureInfo {
public:
    std::string name;  // "" for the invariant culture
    std::string numberDecimalSeparator = ".";
    std::string numberGroupSeparator = ",";
    std::string negativeSign = "-";
    std::string positiveSign = "+";
    std::string nanSymbol = "NaN";
    std::string positiveInfinitySymbol = "Infinity";
    std::string negativeInfinitySymbol = "-Infinity";

    static const CultureInfo& InvariantCulture();
    static const CultureInfo& CurrentCulture();
    // Sets the current culture by name ("", "en-US", "de-DE", "fr-FR", "ru-RU", "zh-CN", ...).
    // Unknown names keep the invariant number format under the given name.
    static void SetCurrentCulture(std::string_view name);
    static std::shared_ptr<const CultureInfo> Get(std::string_view name);
};

// The general format ("G<precision>") of a floating-point value: at most `precision` significant
// digits (rounded half away from zero on the exact value, trailing zeros dropped), fixed notation
// when the decimal exponent is above -5 and below the precision, else "d.ddE+XX" (at least two
// exponent digits, the culture's signs). Zero and negative zero give "0"; NaN and the
// infinities the culture's symbols. Precision 0 means 15.
std::string FormatGeneral(double value, int precision, const CultureInfo& culture);
std::string FormatInteger(int64_t value, const CultureInfo& culture);
std::string FormatInteger(uint64_t value, const CultureInfo& culture);
template <typename T>
std::string FormatInteger(T value, const CultureInfo& culture) {
    if constexpr (std::is_signed_v<T>) {
        return FormatInteger(static_cast<int64_t>(value), culture);
    } else {
        return FormatInteger(static_cast<uint64_t>(value), culture);
    }
}

}  // namespace runtime
