// AES in ECB mode (128/192/256-bit keys, PKCS7 or no padding), MD5 and Base64, over OpenSSL's
// libcrypto. Stateless functions, callable from any thread. Failures throw runtime::ManagedError
// (System.Security.Cryptography.CryptographicException, or System.FormatException for bad Base64).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crypto {

enum class Padding { PKCS7, None };

// Key lengths other than 16, 24 or 32 bytes fail; without padding the data length must be a
// multiple of 16; a PKCS7 decryption with bad padding fails.
std::vector<uint8_t> AesEcbEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                   Padding padding);
std::vector<uint8_t> AesEcbDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                   Padding padding);

// A reusable block transform for code that decrypts or encrypts 16-byte blocks on demand.
// Not thread-safe; one per user.
class AesEcbBlocks {
public:
    AesEcbBlocks(std::span<const uint8_t> key, bool encrypt);
    ~AesEcbBlocks();
    AesEcbBlocks(const AesEcbBlocks&) = delete;
    AesEcbBlocks& operator=(const AesEcbBlocks&) = delete;
    // Transforms `blocks` whole 16-byte blocks from in to out (may be the same buffer).
    void Transform(const uint8_t* in, uint8_t* out, size_t blocks);

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::array<uint8_t, 16> Md5(std::span<const uint8_t> data);
std::string Md5Hex(std::span<const uint8_t> data);  // lower-case hex

std::string Base64Encode(std::span<const uint8_t> data);
// Accepts the standard alphabet with "=" padding; white space is skipped as the runtime does.
std::vector<uint8_t> Base64Decode(std::string_view text);

inline std::span<const uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace crypto
