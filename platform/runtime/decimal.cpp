#include "platform/runtime/decimal.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/culture.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/number_text.h"

namespace runtime {

namespace {

constexpr const char* kOverflowMessage = "Value was either too large or too small for a Decimal.";

// Unsigned integer of up to 384 bits, little-endian 32-bit limbs: enough for a 96-bit
// coefficient times 10^56, the widest intermediate any operation needs.
class Big {
public:
    static constexpr int kLimbs = 12;

    Big() = default;
    Big(uint32_t lo, uint32_t mid, uint32_t hi) {
        l_[0] = lo;
        l_[1] = mid;
        l_[2] = hi;
    }

    bool IsZero() const {
        return std::all_of(l_.begin(), l_.end(), [](uint32_t x) { return x == 0; });
    }
    bool FitsIn96() const {
        return std::all_of(l_.begin() + 3, l_.end(), [](uint32_t x) { return x == 0; });
    }
    bool IsOdd() const { return (l_[0] & 1) != 0; }
    uint32_t Limb(int i) const { return l_[static_cast<size_t>(i)]; }

    // Multiplication and addition by small numbers; the caller keeps results within 384 bits.
    void MulAdd(uint32_t m, uint32_t add = 0) {
        uint64_t carry = add;
        for (auto& x : l_) {
            uint64_t v = static_cast<uint64_t>(x) * m + carry;
            x = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
    }
    void MulPow10(int n) {
        for (; n >= 9; n -= 9) MulAdd(1000000000u);
        static constexpr uint32_t kSmall[] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};
        if (n > 0) MulAdd(kSmall[n]);
    }
    // Divides in place, returns the remainder.
    uint32_t DivSmall(uint32_t d) {
        uint64_t rem = 0;
        for (int i = kLimbs - 1; i >= 0; --i) {
            uint64_t cur = (rem << 32) | l_[static_cast<size_t>(i)];
            l_[static_cast<size_t>(i)] = static_cast<uint32_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<uint32_t>(rem);
    }
    void Increment() {
        for (auto& x : l_) {
            if (++x != 0) break;
        }
    }
    void Add(const Big& b) {
        uint64_t carry = 0;
        for (int i = 0; i < kLimbs; ++i) {
            uint64_t v = static_cast<uint64_t>(l_[static_cast<size_t>(i)]) + b.Limb(i) + carry;
            l_[static_cast<size_t>(i)] = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
    }
    // Requires *this >= b.
    void Sub(const Big& b) {
        int64_t borrow = 0;
        for (int i = 0; i < kLimbs; ++i) {
            int64_t v = static_cast<int64_t>(l_[static_cast<size_t>(i)]) - b.Limb(i) - borrow;
            borrow = v < 0 ? 1 : 0;
            l_[static_cast<size_t>(i)] = static_cast<uint32_t>(v + (borrow << 32));
        }
    }
    static int Compare(const Big& a, const Big& b) {
        for (int i = kLimbs - 1; i >= 0; --i) {
            if (a.Limb(i) != b.Limb(i)) return a.Limb(i) < b.Limb(i) ? -1 : 1;
        }
        return 0;
    }
    // Product of two numbers below 2^192.
    static Big Mul(const Big& a, const Big& b) {
        Big r;
        for (int i = 0; i < kLimbs / 2; ++i) {
            uint64_t carry = 0;
            for (int j = 0; j < kLimbs / 2; ++j) {
                auto& slot = r.l_[static_cast<size_t>(i + j)];
                uint64_t v = static_cast<uint64_t>(a.Limb(i)) * b.Limb(j) + slot + carry;
                slot = static_cast<uint32_t>(v);
                carry = v >> 32;
            }
            r.l_[static_cast<size_t>(i + kLimbs / 2)] = static_cast<uint32_t>(carry);
        }
        return r;
    }
    int BitLength() const {
        for (int i = kLimbs - 1; i >= 0; --i) {
            uint32_t x = l_[static_cast<size_t>(i)];
            if (x) return i * 32 + 32 - __builtin_clz(x);
        }
        return 0;
    }
    bool Bit(int i) const { return (l_[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u; }
    void ShiftLeft1(bool in) {
        uint32_t carry = in ? 1 : 0;
        for (auto& x : l_) {
            uint32_t next = x >> 31;
            x = (x << 1) | carry;
            carry = next;
        }
    }
    // Binary long division; d must be non-zero.
    static void DivMod(const Big& n, const Big& d, Big& q, Big& r) {
        q = Big();
        r = Big();
        for (int i = n.BitLength() - 1; i >= 0; --i) {
            r.ShiftLeft1(n.Bit(i));
            q.ShiftLeft1(false);
            if (Compare(r, d) >= 0) {
                r.Sub(d);
                q.l_[0] |= 1;
            }
        }
    }

private:
    std::array<uint32_t, kLimbs> l_{};
};

}  // namespace

struct DecimalAccess {
    static Decimal Make(const Big& coefficient, bool negative, int scale) {
        Decimal d;
        d.lo_ = coefficient.Limb(0);
        d.mid_ = coefficient.Limb(1);
        d.hi_ = coefficient.Limb(2);
        d.scale_ = static_cast<uint8_t>(scale);
        d.negative_ = negative && !coefficient.IsZero();
        return d;
    }
    static Big Coefficient(const Decimal& d) { return Big(d.lo_, d.mid_, d.hi_); }

    // Brings an exact value x / 10^scale into range: drops digits (rounding half to even, once,
    // on the exact value) until the scale is at most 28 and the coefficient fits 96 bits.
    static Decimal Fit(Big x, bool negative, int scale) {
        uint32_t digit = 0;
        bool sticky = false;
        auto dropDigit = [&] {
            if (scale == 0) Throw("System.OverflowException", kOverflowMessage);
            sticky = sticky || digit != 0;
            digit = x.DivSmall(10);
            --scale;
        };
        bool dropped = false;
        while (scale > Decimal::kMaxScale || !x.FitsIn96()) {
            dropDigit();
            dropped = true;
        }
        if (dropped && (digit > 5 || (digit == 5 && (sticky || x.IsOdd())))) {
            x.Increment();
            if (!x.FitsIn96()) {
                dropDigit();
                if (digit >= 5) x.Increment();  // x was 2^96, so its last digit is 6
            }
        }
        return Make(x, negative, scale);
    }

    // Both coefficients at the larger scale.
    static int Align(const Decimal& a, const Decimal& b, Big& ca, Big& cb) {
        ca = Coefficient(a);
        cb = Coefficient(b);
        int scale = std::max(a.scale_, b.scale_);
        ca.MulPow10(scale - a.scale_);
        cb.MulPow10(scale - b.scale_);
        return scale;
    }

    static Decimal AddSigned(const Decimal& a, const Decimal& b, bool negateB) {
        Big ca, cb;
        int scale = Align(a, b, ca, cb);
        bool na = a.negative_;
        bool nb = b.negative_ != negateB;
        if (na == nb) {
            ca.Add(cb);
            return Fit(ca, na, scale);
        }
        if (Big::Compare(ca, cb) >= 0) {
            ca.Sub(cb);
            return Fit(ca, na, scale);
        }
        cb.Sub(ca);
        return Fit(cb, nb, scale);
    }
};

Decimal::Decimal(int32_t value) : Decimal(static_cast<int64_t>(value)) {}
Decimal::Decimal(uint32_t value) : lo_(value) {}
Decimal::Decimal(int64_t value) {
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    lo_ = static_cast<uint32_t>(magnitude);
    mid_ = static_cast<uint32_t>(magnitude >> 32);
    negative_ = value < 0;
}
Decimal::Decimal(uint64_t value)
    : lo_(static_cast<uint32_t>(value)), mid_(static_cast<uint32_t>(value >> 32)) {}

Decimal Decimal::FromParts(uint32_t lo, uint32_t mid, uint32_t hi, bool negative, int scale) {
    if (scale < 0 || scale > kMaxScale) {
        Throw("System.ArgumentOutOfRangeException",
              "Decimal's scale value must be between 0 and 28, inclusive.\nParameter name: scale");
    }
    Decimal d;
    d.lo_ = lo;
    d.mid_ = mid;
    d.hi_ = hi;
    d.negative_ = negative;
    d.scale_ = static_cast<uint8_t>(scale);
    return d;
}

std::array<uint32_t, 4> Decimal::GetBits() const {
    uint32_t flags = (static_cast<uint32_t>(scale_) << 16) | (negative_ ? 0x80000000u : 0u);
    return {lo_, mid_, hi_, flags};
}

Decimal Decimal::FromBits(const std::array<uint32_t, 4>& bits) {
    int scale = std::min<int>(static_cast<int>((bits[3] >> 16) & 0xFF), kMaxScale);
    return FromParts(bits[0], bits[1], bits[2], (bits[3] & 0x80000000u) != 0, scale);
}

Decimal Decimal::MaxValue() {
    return FromParts(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, false, 0);
}
Decimal Decimal::MinValue() {
    return FromParts(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, true, 0);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    return DecimalAccess::AddSigned(a, b, false);
}
Decimal operator-(const Decimal& a, const Decimal& b) {
    return DecimalAccess::AddSigned(a, b, true);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    Big product = Big::Mul(DecimalAccess::Coefficient(a), DecimalAccess::Coefficient(b));
    return DecimalAccess::Fit(product, a.negative_ != b.negative_, a.scale_ + b.scale_);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    Big divisor = DecimalAccess::Coefficient(b);
    if (divisor.IsZero()) Throw("System.DivideByZeroException", "Attempted to divide by zero.");
    bool negative = a.negative_ != b.negative_;
    // The result takes the smallest scale (at least the dividend's minus the divisor's) that
    // represents the quotient exactly; failing that the largest scale up to 28 whose coefficient
    // fits, rounded half to even.
    int scale = std::max(0, a.scale_ - b.scale_);
    Big n = DecimalAccess::Coefficient(a);
    n.MulPow10(scale - a.scale_ + b.scale_);
    Big q, r;
    Big::DivMod(n, divisor, q, r);
    if (!q.FitsIn96()) Throw("System.OverflowException", kOverflowMessage);
    while (!r.IsZero() && scale < Decimal::kMaxScale) {
        // Next digit: q*10 + floor(r*10 / divisor); r*10 < 10 * divisor.
        Big q10 = q;
        q10.MulAdd(10);
        Big r10 = r;
        r10.MulAdd(10);
        uint32_t digit = 0;
        while (Big::Compare(r10, divisor) >= 0) {
            r10.Sub(divisor);
            ++digit;
        }
        q10.Add(Big(digit, 0, 0));
        if (!q10.FitsIn96()) break;
        q = q10;
        r = r10;
        ++scale;
    }
    const bool inexact = !r.IsZero();
    if (!r.IsZero()) {
        Big twice = r;
        twice.MulAdd(2);
        int c = Big::Compare(twice, divisor);
        if (c > 0 || (c == 0 && q.IsOdd())) {
            q.Increment();
            if (!q.FitsIn96()) {
                // q was 2^96 - 1: one digit fewer, rounded on the exact value (last digit 5,
                // non-zero remainder below it, so up).
                if (scale == std::max(0, a.scale_ - b.scale_)) {
                    Throw("System.OverflowException", kOverflowMessage);
                }
                q = Big(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
                q.DivSmall(10);
                q.Increment();
                --scale;
            }
        }
    }
    // A quotient too small for any scale is a plain zero, as the runtime gives it.
    if (inexact && q.IsZero()) scale = 0;
    return DecimalAccess::Make(q, negative, scale);
}

Decimal operator%(const Decimal& a, const Decimal& b) {
    if (b.IsZero()) Throw("System.DivideByZeroException", "Attempted to divide by zero.");
    Big ca, cb;
    int scale = DecimalAccess::Align(a, b, ca, cb);
    // A dividend smaller than the divisor is the remainder as it stands, its own scale kept
    // (1m % 10.00m is 1, not 1.00), as the runtime gives it.
    if (Big::Compare(ca, cb) < 0) return a;
    Big q, r;
    Big::DivMod(ca, cb, q, r);
    // |r| < min(|a|, |b|) at the common scale, and one of them is its own coefficient: it fits.
    return DecimalAccess::Make(r, a.negative_, scale);
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    d.negative_ = !negative_ && !IsZero();
    return d;
}

int Decimal::Compare(const Decimal& a, const Decimal& b) {
    bool na = a.negative_ && !a.IsZero();
    bool nb = b.negative_ && !b.IsZero();
    if (na != nb) return na ? -1 : 1;
    Big ca, cb;
    DecimalAccess::Align(a, b, ca, cb);
    int c = Big::Compare(ca, cb);
    return na ? -c : c;
}

int32_t Decimal::GetHashCode() const {
    if (IsZero()) return 0;
    Big c = DecimalAccess::Coefficient(*this);
    int scale = scale_;
    while (scale > 0) {
        Big t = c;
        if (t.DivSmall(10) != 0) break;
        c = t;
        --scale;
    }
    uint32_t h = c.Limb(0) ^ (c.Limb(1) * 0x9E3779B1u) ^ (c.Limb(2) * 0x85EBCA77u) ^
                 (static_cast<uint32_t>(scale) << 16) ^ (negative_ ? 0x80000000u : 0u);
    return static_cast<int32_t>(h);
}

double Decimal::ToDouble() const {
    double v = (static_cast<double>(hi_) * 4294967296.0 + mid_) * 4294967296.0 + lo_;
    v /= std::pow(10.0, scale_);
    return negative_ ? -v : v;
}

std::string Decimal::ToString() const {
    return ToString(CultureInfo::CurrentCulture());
}

std::string Decimal::ToString(const CultureInfo& culture) const {
    Big c = DecimalAccess::Coefficient(*this);
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + c.DivSmall(10)));
    } while (!c.IsZero());
    if (digits.size() <= scale_) digits.append(scale_ - digits.size() + 1, '0');
    std::reverse(digits.begin(), digits.end());
    std::string out = negative_ && !IsZero() ? culture.negativeSign : std::string();
    size_t intDigits = digits.size() - scale_;
    out.append(digits, 0, intDigits);
    if (scale_ > 0) {
        out += culture.numberDecimalSeparator;
        out.append(digits, intDigits, std::string::npos);
    }
    return out;
}

ParseStatus Decimal::TryParse(std::string_view text, NumberStyles styles,
                              const CultureInfo& culture, Decimal& result) {
    ScannedNumber n;
    if (!ScanNumber(text, styles, culture, n)) return ParseStatus::Format;
    if (n.digits.empty()) {
        // Zero keeps its scale ("0.00"), up to 28.
        int64_t scale = std::clamp<int64_t>(-n.exponent, 0, kMaxScale);
        result = FromParts(0, 0, 0, false, static_cast<int>(scale));
        return ParseStatus::Ok;
    }
    int64_t intDigits = static_cast<int64_t>(n.digits.size()) + n.exponent;
    if (intDigits > 29) return ParseStatus::Overflow;
    // Keep at most 60 digits: the integer part has at most 29, so the rest are fraction digits
    // beyond scale 28 and only their being non-zero matters for rounding.
    constexpr size_t kKeep = 60;
    std::string_view digits = n.digits;
    int64_t exponent = n.exponent;
    bool stickyTail = false;
    if (digits.size() > kKeep) {
        stickyTail = digits.find_first_not_of('0', kKeep) != std::string_view::npos;
        exponent += static_cast<int64_t>(digits.size() - kKeep);
        digits = digits.substr(0, kKeep);
    }
    Big x;
    for (char ch : digits) x.MulAdd(10, static_cast<uint32_t>(ch - '0'));
    if (stickyTail) {
        // A non-zero digit below every kept one: append a 1 one place lower, which rounds the
        // same way as the exact tail.
        x.MulAdd(10, 1);
        --exponent;
    }
    if (-exponent > kMaxScale + static_cast<int64_t>(kKeep) + 2) {
        // Below half a unit of the 28th place: rounds to zero.
        result = FromParts(0, 0, 0, false, kMaxScale);
        return ParseStatus::Ok;
    }
    int scale;
    if (exponent >= 0) {
        x.MulPow10(static_cast<int>(exponent));
        scale = 0;
    } else {
        scale = static_cast<int>(-exponent);
    }
    try {
        result = DecimalAccess::Fit(x, n.negative, scale);
    } catch (const ManagedError&) {
        return ParseStatus::Overflow;
    }
    return ParseStatus::Ok;
}

}  // namespace runtime
