#include "platform/runtime/guid.h"

#include <mutex>
#include <random>

namespace runtime {

Guid Guid::NewGuid() {
    static std::mutex lock;
    static std::mt19937_64 engine{std::random_device{}()};
    std::array<uint8_t, 16> bytes{};
    {
        std::lock_guard guard(lock);
        uint64_t a = engine();
        uint64_t b = engine();
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<uint8_t>(a >> (8 * i));
            bytes[8 + i] = static_cast<uint8_t>(b >> (8 * i));
        }
    }
    // Version 4 (random), variant 1; byte 7 holds the version in the runtime's byte order.
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Guid(bytes);
}

std::string Guid::ToString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    // The first three groups are little-endian numbers, the last two bytes in order.
    static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        uint8_t b = bytes_[kOrder[i]];
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

}  // namespace runtime
