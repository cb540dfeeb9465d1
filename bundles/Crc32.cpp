#include "bundles/Crc32.h"

#include <cstring>
#include <memory>

namespace Tarqo {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;
constexpr int kSlices = 16;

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

const std::array<uint32_t, 256>& CRCTable() {
    return GetTables().base;
}

uint32_t Crc32Bytewise(uint32_t crc, const uint8_t* data, size_t size) {
    const auto& table = GetTables().t[0];
    for (size_t i = 0; i < size; ++i) crc = table[(crc >> 24) ^ data[i]] ^ (crc << 8);
    return crc;
}

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t size) {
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
    // Expand the key's low bytes into a pattern of a whole number of key periods at least 64 bytes
    // long, then XOR word-wise; the compiler vectorises the inner loop.
    const size_t reps = (64 + m - 1) / m;
    const size_t period = reps * m;
    uint8_t stackBuf[4096];
    std::unique_ptr<uint8_t[]> heapBuf;
    uint8_t* pattern = stackBuf;
    if (period > sizeof(stackBuf)) {
        heapBuf = std::make_unique<uint8_t[]>(period);
        pattern = heapBuf.get();
    }
    const size_t start = offset % m;
    for (size_t i = 0; i < period; ++i) pattern[i] = static_cast<uint8_t>(key[(start + i) % m]);

    uint8_t* p = data.data();
    size_t n = data.size();
    while (n >= period) {
        for (size_t i = 0; i < period; ++i) p[i] ^= pattern[i];
        p += period;
        n -= period;
    }
    for (size_t i = 0; i < n; ++i) p[i] ^= pattern[i];
}

}  // namespace Tarqo
