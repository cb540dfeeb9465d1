// Where the bundle manager turns package files into bytes and bytes into checksums: reads through
// engine web requests, XOR descrambling with the package key, and the CRC-32 used by every CRC of
// the version file, the CRC log and the update check. Main thread, except the pure helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Tarqo {

class VerifyHelper {
public:
    // CRC-32/MPEG-2 of the whole array ("123456789" gives 58124007, empty gives 4294967295).
    static uint32_t GetCRC32(std::span<const uint8_t> bytes);
};

}  // namespace Tarqo
