// AES-ECB helpers keyed by the UTF-8 bytes of a key text (16, 24 or 32 bytes give AES-128, -192
// or -256), on byte arrays and on Base64 texts. Every failure is written through Log.PrintError
// and answered with nullopt (the null result). Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Core {

class CryptoMgr {
public:
    using Bytes = std::vector<uint8_t>;

    // Base64 of the PKCS7-padded encryption of the UTF-8 bytes of value.
    [[nodiscard]] static std::optional<std::string> EncryptStr(std::string_view value,
                                                               std::string_view key);
    // UTF-8 text of the PKCS7 decryption of the Base64-decoded value.
    [[nodiscard]] static std::optional<std::string> DecryptStr(std::string_view value,
                                                               std::string_view key);
    [[nodiscard]] static std::optional<Bytes> AesEncrypt(std::span<const uint8_t> toEncryptArray,
                                                         std::string_view key);
    [[nodiscard]] static std::optional<Bytes> AesDecrypt(std::span<const uint8_t> toDecryptArray,
                                                         std::string_view key);
    // Without padding the length must be a multiple of 16.
    [[nodiscard]] static std::optional<Bytes> AesEncryptWithNoPadding(
        std::span<const uint8_t> toEncryptArray, std::string_view key);
    [[nodiscard]] static std::optional<Bytes> AesDecryptWithNoPadding(
        std::span<const uint8_t> toDecryptArray, std::string_view key);
};

}  // namespace Quarn::Core
