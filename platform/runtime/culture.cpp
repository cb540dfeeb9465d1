/*
 * Holds a fixed table of cultures and a process-wide current culture, and turns numbers into text
 * with a culture's symbols. Get finds or creates a culture, and SetCurrentCulture publishes one
 * through an atomic slot that CurrentCulture reads. The formatters use only the culture passed to
 * them, never the current one, and insert no group separators.
 */
#include "platform/runtime/culture.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace runtime {

namespace {

// Sets only the name and the two separators; the signs and the NaN and infinity symbols keep
// CultureInfo's defaults.
std::shared_ptr<const CultureInfo> Make(std::string name, std::string dec, std::string group) {
    auto c = std::make_shared<CultureInfo>();
    c->name = std::move(name);
    c->numberDecimalSeparator = std::move(dec);
    c->numberGroupSeparator = std::move(group);
    return c;
}

const std::map<std::string, std::shared_ptr<const CultureInfo>, std::less<>>& Known() {
    // Allocated once and never destroyed, so references into it remain usable even while other
    // statics are torn down at exit. The std::less<> comparator allows lookup by string_view
    // without building a string.
    static const auto* table =
        new std::map<std::string, std::shared_ptr<const CultureInfo>, std::less<>>{
            {"", Make("", ".", ",")},
            {"en-US", Make("en-US", ".", ",")},
            {"en-GB", Make("en-GB", ".", ",")},
            {"zh-CN", Make("zh-CN", ".", ",")},
            {"ja-JP", Make("ja-JP", ".", ",")},
            {"de-DE", Make("de-DE", ",", ".")},
            {"fr-FR", Make("fr-FR", ",", "\u202f")},
            {"ru-RU", Make("ru-RU", ",", "\u00a0")},
            {"es-ES", Make("es-ES", ",", ".")},
            {"it-IT", Make("it-IT", ",", ".")},
            {"pt-BR", Make("pt-BR", ",", ".")},
        };
    return *table;
}

// Starts as the invariant culture. Access after that has to go through atomic_load and
// atomic_store, since threads may read while another switches.
std::shared_ptr<const CultureInfo>& CurrentSlot() {
    static auto* slot = new std::shared_ptr<const CultureInfo>(Known().at(""));
    return *slot;
}

}  // namespace

const CultureInfo& CultureInfo::InvariantCulture() {
    return *Known().at("");
}

const CultureInfo& CultureInfo::CurrentCulture() {
    // Cultures are never freed (the table and replaced cultures live for the process), so the
    // reference stays valid after a later switch.
    return *std::atomic_load(&CurrentSlot());
}

// Names match exactly, including case. An unknown name is no error: it gives a new object with
// that name and default symbols, which is not added to the table.
std::shared_ptr<const CultureInfo> CultureInfo::Get(std::string_view name) {
    auto it = Known().find(name);
    if (it != Known().end()) return it->second;
    auto c = std::make_shared<CultureInfo>();
    c->name = std::string(name);
    return c;
}

void CultureInfo::SetCurrentCulture(std::string_view name) {
    static std::mutex keepLock;
    static auto* keep = new std::vector<std::shared_ptr<const CultureInfo>>();
    auto c = Get(name);
    {
        std::lock_guard lock(keepLock);
        // Done before publishing, so whatever the slot holds already has a permanent owner, even
        // if push_back throws. CurrentCulture's plain reference depends on this.
        keep->push_back(c);
    }
    std::atomic_store(&CurrentSlot(), c);
}

// Works in three steps: print decimal digits, round them to the precision, then lay them out. A
// precision of 0 or less means 15, and above 99 means 99.
std::string FormatGeneral(double value, int precision, const CultureInfo& culture) {
    if (std::isnan(value)) return culture.nanSymbol;
    if (std::isinf(value)) {
        return value > 0 ? culture.positiveInfinitySymbol : culture.negativeInfinitySymbol;
    }
    if (precision <= 0) precision = 15;
    if (precision > 99) precision = 99;
    if (value == 0) return "0";  // negative zero too
    // Rounding to `precision` digits is half away from zero on the exact binary value, as the
    // runtime rounds. Twenty guard digits (correctly rounded) decide it unless they read as an
    // exact half; only then are all the digits of the exact value (at most 767) printed.
    char buf[1100];
    bool negative = value < 0;
    std::string digits;
    int exponent = 0;
    // Fills digits with exactly count significant digits and sets the decimal exponent: 0.125
    // gives "125000..." and -1.
    auto print = [&](int count) {
        std::snprintf(buf, sizeof buf, "%.*e", count - 1, std::fabs(value));
        std::string_view s(buf);
        auto e = s.find('e');
        exponent = std::atoi(s.data() + e + 1);
        digits.clear();
        for (size_t i = 0; i < e; ++i) {
            if (s[i] != '.') digits += s[i];
        }
    };
    print(precision + 20);
    // A value just under a half can round up to 5000... in the guard digits, so this pattern alone
    // proves nothing. For 0.125 at precision 2 the full print confirms the half, and "12" becomes
    // "13".
    if (digits[static_cast<size_t>(precision)] == '5' &&
        digits.find_first_not_of('0', static_cast<size_t>(precision) + 1) == std::string::npos) {
        print(800);
    }
    bool roundUp = digits[static_cast<size_t>(precision)] >= '5';
    digits.resize(static_cast<size_t>(precision));
    if (roundUp) {
        int i = precision - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
            digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<size_t>(i)];
        } else {
            // All digits were nines: 9.99 at precision 2 goes from "99" to "00", then "10" with
            // the exponent raised from 0 to 1, and prints as 10.
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? culture.negativeSign : "";
    // Fixed notation while the exponent is above -5 and below the precision.
    if (exponent > -5 && exponent < precision) {
        // 0.00012 has digits "12" and exponent -4, so three zeros follow the separator.
        if (exponent < 0) {
            out += "0" + culture.numberDecimalSeparator +
                   std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (static_cast<int>(digits.size()) <= exponent + 1) {
            // Restores zeros stripped from a whole number: 1200 has digits "12" and exponent 3, so
            // two are added.
            out += digits + std::string(static_cast<size_t>(exponent + 1) - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<size_t>(exponent + 1)) +
                   culture.numberDecimalSeparator +
                   digits.substr(static_cast<size_t>(exponent + 1));
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += culture.numberDecimalSeparator + digits.substr(1);
        out += 'E';
        out += exponent < 0 ? culture.negativeSign : culture.positiveSign;
        int magnitude = std::abs(exponent);
        // The exponent has at least two digits, as in 1E-05.
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    }
    return out;
}

std::string FormatInteger(int64_t value, const CultureInfo& culture) {
    if (value >= 0) return std::to_string(value);
    // Negating as unsigned gives the right magnitude even for INT64_MIN, whose signed negation
    // would overflow.
    return culture.negativeSign + std::to_string(0 - static_cast<uint64_t>(value));
}

// An unsigned value has no sign to take from the culture, so the parameter is unused.
std::string FormatInteger(uint64_t value, const CultureInfo&) {
    return std::to_string(value);
}

}  // namespace runtime
