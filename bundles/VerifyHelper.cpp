#include "bundles/VerifyHelper.h"

#include "bundles/Crc32.h"

namespace Tarqo {

uint32_t VerifyHelper::GetCRC32(std::span<const uint8_t> bytes) {
    return Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size());
}

}  // namespace Tarqo
