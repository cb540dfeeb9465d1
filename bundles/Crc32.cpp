#include "bundles/Crc32.h"

#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define QUARN_CRC_CLMUL 1
#endif

namespace Tarqo {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;
constexpr int kSlices = 16;
// Below these sizes the set-up of the folded forms costs more than it saves.
constexpr size_t kFoldFrom = 128;
constexpr size_t kWideFrom = 1024;

struct Tables {
    // t[0] is the classic table; t[k][i] is the register after i and k more zero bytes, so one
    // step can fold 16 input bytes with 16 independent lookups.
    uint32_t t[kSlices][256];
    std::array<uint32_t, 256> base;

    Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
            t[0][i] = r;
            base[i] = r;
        }
        for (int k = 1; k < kSlices; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    }
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

inline uint32_t LoadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

uint32_t Crc32Bytewise(uint32_t crc, const uint8_t* data, size_t size);

namespace {

// x^k mod P, for the folding constants.
uint32_t XPowMod(unsigned k) {
    uint64_t r = 1;
    for (unsigned i = 0; i < k; ++i) {
        r <<= 1;
        if (r & 0x100000000ull) r ^= 0x100000000ull | kPolynomial;
    }
    return static_cast<uint32_t>(r);
}

#if QUARN_CRC_CLMUL
// Carry-less folding of 64-byte strides. The bytes of each 16-byte block are reversed so that the
// register holds the block as one big-endian 128-bit polynomial; folding by d bits multiplies the
// high and low halves by x^(d+64) and x^d mod P. The 128-bit remainder is then reduced with the
// table loop, which computes (R * x^32) mod P from a zero register.
#define QUARN_CLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))

QUARN_CLMUL_TARGET inline __m128i LoadSwapped(const uint8_t* p, __m128i swap) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), swap);
}

QUARN_CLMUL_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

// The last step of both folded forms: the remaining 16-byte blocks folded into x, then the
// 128-bit remainder and the last bytes through the table loop.
QUARN_CLMUL_TARGET uint32_t FinishClmul(__m128i x, const uint8_t* data, size_t size) {
    static const uint32_t k128hi = XPowMod(128 + 64), k128lo = XPowMod(128);
    const __m128i swap = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i k128 = _mm_set_epi64x(k128hi, k128lo);
    while (size >= 16) {
        x = Fold(x, k128, LoadSwapped(data, swap));
        data += 16;
        size -= 16;
    }
    alignas(16) uint8_t rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(x, swap));
    uint32_t crc = Crc32Bytewise(0, rest, 16);
    return Crc32Bytewise(crc, data, size);
}

QUARN_CLMUL_TARGET uint32_t Crc32Clmul(uint32_t crc, const uint8_t* data, size_t size) {
    static const uint32_t k512hi = XPowMod(512 + 64), k512lo = XPowMod(512);
    static const uint32_t k128hi = XPowMod(128 + 64), k128lo = XPowMod(128);
    const __m128i swap = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i k512 = _mm_set_epi64x(k512hi, k512lo);
    const __m128i k128 = _mm_set_epi64x(k128hi, k128lo);
    __m128i x0 = LoadSwapped(data, swap), x1 = LoadSwapped(data + 16, swap),
            x2 = LoadSwapped(data + 32, swap), x3 = LoadSwapped(data + 48, swap);
    // The running register enters as the first 32 bits of the message.
    x0 = _mm_xor_si128(x0, _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    data += 64;
    size -= 64;
    while (size >= 64) {
        x0 = Fold(x0, k512, LoadSwapped(data, swap));
        x1 = Fold(x1, k512, LoadSwapped(data + 16, swap));
        x2 = Fold(x2, k512, LoadSwapped(data + 32, swap));
        x3 = Fold(x3, k512, LoadSwapped(data + 48, swap));
        data += 64;
        size -= 64;
    }
    x1 = Fold(x0, k128, x1);
    x2 = Fold(x1, k128, x2);
    x3 = Fold(x2, k128, x3);
    return FinishClmul(x3, data, size);
}

bool HaveClmul() {
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3") &&
                             __builtin_cpu_supports("sse4.1");
    return have;
}

// The same folding four 64-byte registers wide (256 bytes per step), each 128-bit lane of a
// register one block, folded by 2048 bits; at the end the registers fold into one and its lanes
// into one block.
#define QUARN_WIDE_CLMUL_TARGET \
    __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3,sse4.1")))

QUARN_WIDE_CLMUL_TARGET inline __m512i LoadSwapped512(const uint8_t* p, __m512i swap) {
    return _mm512_shuffle_epi8(_mm512_loadu_si512(p), swap);
}

QUARN_WIDE_CLMUL_TARGET inline __m512i Fold512(__m512i x, __m512i k, __m512i next) {
    // 0x96: the three-way XOR.
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x11),
                                     _mm512_clmulepi64_epi128(x, k, 0x00), next, 0x96);
}

constexpr size_t kAhead = 4096;

QUARN_WIDE_CLMUL_TARGET uint32_t Crc32WideClmul(uint32_t crc, const uint8_t* data, size_t size) {
    static const uint32_t k2048hi = XPowMod(2048 + 64), k2048lo = XPowMod(2048);
    static const uint32_t k512hi = XPowMod(512 + 64), k512lo = XPowMod(512);
    static const uint32_t k128hi = XPowMod(128 + 64), k128lo = XPowMod(128);
    // Each 128-bit lane: the byte reversal, and the constants' high and low halves.
    const __m512i swap = _mm512_set4_epi64(0x0001020304050607ll, 0x08090A0B0C0D0E0Fll,
                                           0x0001020304050607ll, 0x08090A0B0C0D0E0Fll);
    const __m512i k2048 = _mm512_set4_epi64(k2048hi, k2048lo, k2048hi, k2048lo);
    const __m512i k512 = _mm512_set4_epi64(k512hi, k512lo, k512hi, k512lo);
    const __m128i k128 = _mm_set_epi64x(k128hi, k128lo);
    __m512i x0 = LoadSwapped512(data, swap), x1 = LoadSwapped512(data + 64, swap),
            x2 = LoadSwapped512(data + 128, swap), x3 = LoadSwapped512(data + 192, swap);
    x0 = _mm512_xor_si512(
        x0, _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(crc), 0, 0, 0));
    data += 256;
    size -= 256;
    while (size >= 256) {
        // Reading ahead keeps enough lines in flight for the folds to run at memory speed.
        for (int line = 0; line < 4; ++line)
            _mm_prefetch(reinterpret_cast<const char*>(data) + kAhead + 64 * line, _MM_HINT_T0);
        x0 = Fold512(x0, k2048, LoadSwapped512(data, swap));
        x1 = Fold512(x1, k2048, LoadSwapped512(data + 64, swap));
        x2 = Fold512(x2, k2048, LoadSwapped512(data + 128, swap));
        x3 = Fold512(x3, k2048, LoadSwapped512(data + 192, swap));
        data += 256;
        size -= 256;
    }
    x1 = Fold512(x0, k512, x1);
    x2 = Fold512(x1, k512, x2);
    x3 = Fold512(x2, k512, x3);
    alignas(64) __m128i lanes[4];
    _mm512_store_si512(lanes, x3);
    __m128i x = Fold(lanes[0], k128, lanes[1]);
    x = Fold(x, k128, lanes[2]);
    x = Fold(x, k128, lanes[3]);
    return FinishClmul(x, data, size);
}

bool HaveWideClmul() {
    static const bool have = HaveClmul() && __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("vpclmulqdq");
    return have;
}
#endif

}  // namespace

const std::array<uint32_t, 256>& CRCTable() {
    return GetTables().base;
}

uint32_t Crc32Bytewise(uint32_t crc, const uint8_t* data, size_t size) {
    const auto& table = GetTables().t[0];
    for (size_t i = 0; i < size; ++i) crc = table[(crc >> 24) ^ data[i]] ^ (crc << 8);
    return crc;
}

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t size) {
#if QUARN_CRC_CLMUL
    if (size >= kWideFrom && HaveWideClmul()) return Crc32WideClmul(crc, data, size);
    if (size >= kFoldFrom && HaveClmul()) return Crc32Clmul(crc, data, size);
#endif
    return Crc32Sliced(crc, data, size);
}

bool Crc32PathAvailable(Crc32Path path) {
    switch (path) {
        case Crc32Path::Table:
            return true;
#if QUARN_CRC_CLMUL
        case Crc32Path::Clmul:
            return HaveClmul();
        case Crc32Path::WideClmul:
            return HaveWideClmul();
#else
        case Crc32Path::Clmul:
        case Crc32Path::WideClmul:
            return false;
#endif
    }
    return false;
}

uint32_t Crc32With(Crc32Path path, uint32_t crc, const uint8_t* data, size_t size) {
#if QUARN_CRC_CLMUL
    if (path == Crc32Path::WideClmul && size >= 256 && HaveWideClmul())
        return Crc32WideClmul(crc, data, size);
    if (path != Crc32Path::Table && size >= 64 && HaveClmul()) return Crc32Clmul(crc, data, size);
#else
    (void)path;
#endif
    return Crc32Sliced(crc, data, size);
}

uint32_t Crc32Sliced(uint32_t crc, const uint8_t* data, size_t size) {
    const Tables& tb = GetTables();
    const auto& t = tb.t;
    while (size >= kSlices) {
        const uint32_t a = crc ^ LoadBigEndian32(data);
        // Byte j of the block (counted from 0) is followed by 15 - j further bytes.
        crc = t[15][a >> 24] ^ t[14][(a >> 16) & 0xFF] ^ t[13][(a >> 8) & 0xFF] ^ t[12][a & 0xFF] ^
              t[11][data[4]] ^ t[10][data[5]] ^ t[9][data[6]] ^ t[8][data[7]] ^ t[7][data[8]] ^
              t[6][data[9]] ^ t[5][data[10]] ^ t[4][data[11]] ^ t[3][data[12]] ^ t[2][data[13]] ^
              t[1][data[14]] ^ t[0][data[15]];
        data += kSlices;
        size -= kSlices;
    }
    return Crc32Bytewise(crc, data, size);
}

void XorScramble(std::span<uint8_t> data, std::u16string_view key, size_t offset) {
    const size_t m = key.size();
    if (m == 0 || data.empty()) return;
    // A pattern of whole key periods, 8-byte aligned in length and at least 256 bytes, XORed in
    // 64-bit words; the word loop vectorises.
    size_t reps = 1;
    while ((reps * m) % 8 != 0 || reps * m < 256) ++reps;
    const size_t period = reps * m;
    const size_t words = period / 8;
    std::vector<uint64_t> pattern(words);
    auto* pb = reinterpret_cast<uint8_t*>(pattern.data());
    const size_t start = offset % m;
    for (size_t i = 0; i < period; ++i) pb[i] = static_cast<uint8_t>(key[(start + i) % m]);

    uint8_t* p = data.data();
    size_t n = data.size();
    const uint64_t* __restrict pw = pattern.data();
    while (n >= period) {
        for (size_t w = 0; w < words; ++w) {
            uint64_t v;
            std::memcpy(&v, p + 8 * w, 8);
            v ^= pw[w];
            std::memcpy(p + 8 * w, &v, 8);
        }
        p += period;
        n -= period;
    }
    for (size_t i = 0; i < n; ++i) p[i] ^= pb[i];
}

}  // namespace Tarqo
