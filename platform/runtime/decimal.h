// The runtime library's 128-bit decimal: a 96-bit unsigned coefficient, a sign and a scale of 0 to
// 28 (value = coefficient / 10^scale). Trailing zeros are kept (1.0 and 1.00 are distinct forms of
// one number); results that do not fit are rounded half to even, and arithmetic that cannot be
// represented throws System.OverflowException, division by zero System.DivideByZeroException
// (both as runtime::ManagedError). A plain value: no shared state, any thread.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

class CultureInfo;
enum class ParseStatus;
enum class NumberStyles : uint32_t;

class Decimal {
public:
    static constexpr int kMaxScale = 28;

    constexpr Decimal() = default;
    Decimal(int32_t value);
    Decimal(uint32_t value);
    Decimal(int64_t value);
    Decimal(uint64_t value);
    // The runtime's (lo, mid, hi, negative, scale) constructor; a scale above 28 throws
    // System.ArgumentOutOfRangeException.
    static Decimal FromParts(uint32_t lo, uint32_t mid, uint32_t hi, bool negative, int scale);
    // The four words of the runtime's bit layout: lo, mid, hi, flags (sign in bit 31, scale in
    // bits 16-23). FromBits accepts any flags: other bits are ignored and a scale above 28 reads
    // as 28, so every bit pattern yields some number.
    std::array<uint32_t, 4> GetBits() const;
    static Decimal FromBits(const std::array<uint32_t, 4>& bits);

    static Decimal MaxValue();
    static Decimal MinValue();

    uint32_t Lo() const { return lo_; }
    uint32_t Mid() const { return mid_; }
    uint32_t Hi() const { return hi_; }
    int Scale() const { return scale_; }
    bool IsNegative() const { return negative_; }
    bool IsZero() const { return (lo_ | mid_ | hi_) == 0; }

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    // Remainder with the sign of the dividend and the larger of the two scales; a dividend smaller
    // than the divisor is returned as it is.
    friend Decimal operator%(const Decimal& a, const Decimal& b);
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
    Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
    Decimal& operator*=(const Decimal& b) { return *this = *this * b; }
    Decimal& operator/=(const Decimal& b) { return *this = *this / b; }
    Decimal& operator%=(const Decimal& b) { return *this = *this % b; }

    // Numeric comparison: 1.0 == 1.00, 0 == -0.
    friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        return Compare(a, b) <=> 0;
    }
    static int Compare(const Decimal& a, const Decimal& b);

    // Equal numbers hash alike whatever their scale.
    int32_t GetHashCode() const;
    double ToDouble() const;

    // Every digit of the coefficient with the value's own scale ("1.50", "-0.001"), the culture's
    // decimal separator and negative sign; zero never shows a sign.
    std::string ToString() const;  // current culture
    std::string ToString(const CultureInfo& culture) const;

    // Parses in the culture's number format with the given styles (the runtime's default for
    // decimals is NumberStyles::Number). Digits beyond what fits are rounded half to even; an
    // integer part too large gives ParseStatus::Overflow.
    [[nodiscard]] static ParseStatus TryParse(std::string_view text, NumberStyles styles,
                                              const CultureInfo& culture, Decimal& result);

private:
    uint32_t lo_ = 0;
    uint32_t mid_ = 0;
    uint32_t hi_ = 0;
    uint8_t scale_ = 0;
    bool negative_ = false;

    friend struct DecimalAccess;
};

}  // namespace runtime
