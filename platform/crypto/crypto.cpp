#include "platform/crypto/crypto.h"

#include <openssl/evp.h>

#include "platform/runtime/exception.h"

namespace crypto {

namespace {

constexpr const char* kCryptoError = "System.Security.Cryptography.CryptographicException";

const EVP_CIPHER* CipherFor(size_t keyLength) {
    switch (keyLength) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            runtime::Throw(kCryptoError, "Specified key is not a valid size for this algorithm.");
    }
}

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

Ctx NewCtx(std::span<const uint8_t> key, bool encrypt, bool pad) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
        runtime::Throw(kCryptoError, "Cipher initialisation failed.");
    }
    EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
    return ctx;
}

std::vector<uint8_t> Run(std::span<const uint8_t> data, std::span<const uint8_t> key, bool encrypt,
                         Padding padding) {
    bool pad = padding == Padding::PKCS7;
    if (!pad && data.size() % 16 != 0) {
        runtime::Throw(kCryptoError, "The input data is not a complete block.");
    }
    if (!encrypt && pad && (data.empty() || data.size() % 16 != 0)) {
        runtime::Throw(kCryptoError, "The input data is not a complete block.");
    }
    Ctx ctx = NewCtx(key, encrypt, pad);
    std::vector<uint8_t> out(data.size() + 16);
    int written = 0;
    int total = 0;
    // EVP_CipherUpdate takes an int length; feed large inputs in pieces.
    size_t offset = 0;
    while (offset < data.size()) {
        size_t piece = std::min<size_t>(data.size() - offset, size_t{1} << 30);
        if (EVP_CipherUpdate(ctx.get(), out.data() + total, &written, data.data() + offset,
                             static_cast<int>(piece)) != 1) {
            runtime::Throw(kCryptoError, "Cipher update failed.");
        }
        total += written;
        offset += piece;
    }
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &written) != 1) {
        runtime::Throw(kCryptoError, "Padding is invalid and cannot be removed.");
    }
    total += written;
    out.resize(static_cast<size_t>(total));
    return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::vector<uint8_t> AesEcbEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                   Padding padding) {
    return Run(data, key, true, padding);
}

std::vector<uint8_t> AesEcbDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                   Padding padding) {
    return Run(data, key, false, padding);
}

struct AesEcbBlocks::State {
    Ctx ctx;
};

AesEcbBlocks::AesEcbBlocks(std::span<const uint8_t> key, bool encrypt)
    : state_(std::make_unique<State>(State{NewCtx(key, encrypt, false)})) {}

AesEcbBlocks::~AesEcbBlocks() = default;

void AesEcbBlocks::Transform(const uint8_t* in, uint8_t* out, size_t blocks) {
    size_t done = 0;
    while (done < blocks) {
        size_t piece = std::min<size_t>(blocks - done, size_t{1} << 24);
        int written = 0;
        if (EVP_CipherUpdate(state_->ctx.get(), out + done * 16, &written, in + done * 16,
                             static_cast<int>(piece * 16)) != 1) {
            runtime::Throw(kCryptoError, "Cipher update failed.");
        }
        done += piece;
    }
}

std::array<uint8_t, 16> Md5(std::span<const uint8_t> data) {
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
        runtime::Throw(kCryptoError, "MD5 failed.");
    }
    return digest;
}

std::string Md5Hex(std::span<const uint8_t> data) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : Md5(data)) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string Base64Encode(std::span<const uint8_t> data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (size_t rest = data.size() - i) {
        uint32_t v = uint32_t{data[i]} << 16;
        if (rest == 2) v |= uint32_t{data[i + 1]} << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
    auto bad = [] {
        runtime::Throw("System.FormatException",
                       "The input is not a valid Base-64 string as it contains a non-base 64 "
                       "character, more than two padding characters, or an illegal character "
                       "among the padding characters.");
    };
    std::string chars;
    chars.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        chars += c;
    }
    if (chars.size() % 4 != 0) bad();
    size_t padding = 0;
    while (padding < chars.size() && chars[chars.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) bad();
    std::vector<uint8_t> out;
    out.reserve(chars.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < chars.size() - padding; ++i) {
        char c = chars[i];
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            bad(), v = 0;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

}  // namespace crypto
