#include "host/core/CryptoMgr.h"

#include "host/core/Log.h"
#include "platform/crypto/crypto.h"
#include "platform/runtime/exception.h"

namespace Quarn::Core {

namespace {

// Runs one operation; a failure of any kind is logged and gives nullopt.
template <typename F>
auto Guarded(F&& f) -> std::optional<decltype(f())> {
    try {
        return f();
    } catch (...) {
        Log::PrintError(runtime::FromCurrentException());
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> CryptoMgr::EncryptStr(std::string_view value, std::string_view key) {
    return Guarded([&] {
        return crypto::Base64Encode(crypto::AesEcbEncrypt(
            crypto::AsBytes(value), crypto::AsBytes(key), crypto::Padding::PKCS7));
    });
}

std::optional<std::string> CryptoMgr::DecryptStr(std::string_view value, std::string_view key) {
    return Guarded([&] {
        auto plain = crypto::AesEcbDecrypt(crypto::Base64Decode(value), crypto::AsBytes(key),
                                           crypto::Padding::PKCS7);
        return std::string(plain.begin(), plain.end());
    });
}

std::optional<CryptoMgr::Bytes> CryptoMgr::AesEncrypt(std::span<const uint8_t> toEncryptArray,
                                                      std::string_view key) {
    return Guarded([&] {
        return crypto::AesEcbEncrypt(toEncryptArray, crypto::AsBytes(key), crypto::Padding::PKCS7);
    });
}

std::optional<CryptoMgr::Bytes> CryptoMgr::AesDecrypt(std::span<const uint8_t> toDecryptArray,
                                                      std::string_view key) {
    return Guarded([&] {
        return crypto::AesEcbDecrypt(toDecryptArray, crypto::AsBytes(key), crypto::Padding::PKCS7);
    });
}

std::optional<CryptoMgr::Bytes> CryptoMgr::AesEncryptWithNoPadding(
    std::span<const uint8_t> toEncryptArray, std::string_view key) {
    return Guarded([&] {
        return crypto::AesEcbEncrypt(toEncryptArray, crypto::AsBytes(key), crypto::Padding::None);
    });
}

std::optional<CryptoMgr::Bytes> CryptoMgr::AesDecryptWithNoPadding(
    std::span<const uint8_t> toDecryptArray, std::string_view key) {
    return Guarded([&] {
        return crypto::AesEcbDecrypt(toDecryptArray, crypto::AsBytes(key), crypto::Padding::None);
    });
}

}  // namespace Quarn::Core
