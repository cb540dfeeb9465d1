#include "host/core/CryptoMgr.h"

#include <gtest/gtest.h>

#include "platform/engine/debug.h"

namespace {

using Quarn::Core::CryptoMgr;

const std::string kKey16 = "0123456789abcdef";
const std::string kKey24 = "0123456789abcdef01234567";
const std::string kKey32 = "0123456789abcdef0123456789abcdef";

std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

TEST(CryptoMgr, RoundTripsForEveryKeySizeAndPadding) {
    for (const auto& key : {kKey16, kKey24, kKey32}) {
        for (size_t n : {0u, 1u, 15u, 16u, 17u, 100u}) {
            auto plain = Bytes(n);
            auto enc = CryptoMgr::AesEncrypt(plain, key);
            ASSERT_TRUE(enc) << key.size() << "/" << n;
            EXPECT_EQ(enc->size(), (n / 16 + 1) * 16);
            EXPECT_EQ(CryptoMgr::AesDecrypt(*enc, key), plain);
        }
        auto blocks = Bytes(48);
        auto enc = CryptoMgr::AesEncryptWithNoPadding(blocks, key);
        ASSERT_TRUE(enc);
        EXPECT_EQ(enc->size(), 48u);
        EXPECT_NE(*enc, blocks);
        EXPECT_EQ(CryptoMgr::AesDecryptWithNoPadding(*enc, key), blocks);
    }
}

TEST(CryptoMgr, KnownAes128Vector) {
    // FIPS-197 appendix C.1.
    std::vector<uint8_t> key = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
    std::vector<uint8_t> plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    std::vector<uint8_t> cipher = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                   0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    std::string keyText(key.begin(), key.end());
    EXPECT_EQ(CryptoMgr::AesEncryptWithNoPadding(plain, keyText), cipher);
}

TEST(CryptoMgr, StringsRoundTripThroughBase64) {
    auto enc = CryptoMgr::EncryptStr("秘密 text", kKey16);
    ASSERT_TRUE(enc);
    EXPECT_EQ(enc->size() % 4, 0u);
    EXPECT_EQ(CryptoMgr::DecryptStr(*enc, kKey16), "秘密 text");
}

struct FailureCase {
    const char* name;
    std::function<bool()> failed;
};

TEST(CryptoMgr, FailuresAreLoggedAndGiveNull) {
    const std::vector<FailureCase> cases = {
        {"not base64", [] { return !CryptoMgr::DecryptStr("%%%not base64%%%", kKey16); }},
        {"no padding, partial block",
         [] { return !CryptoMgr::AesEncryptWithNoPadding(Bytes(17), kKey16); }},
        {"decrypt, partial block",
         [] { return !CryptoMgr::AesDecryptWithNoPadding(Bytes(5), kKey16); }},
        {"bad padding", [] { return !CryptoMgr::AesDecrypt(Bytes(32), kKey16); }},
        {"wrong key",
         [] {
             auto enc = CryptoMgr::EncryptStr("hello", kKey16);
             // A wrong key almost always breaks the padding.
             return enc && !CryptoMgr::DecryptStr(*enc, "fedcba9876543210");
         }},
        {"key of 15 bytes", [] { return !CryptoMgr::AesEncrypt(Bytes(4), "0123456789abcde"); }},
        {"key of 17 bytes", [] { return !CryptoMgr::EncryptStr("x", "0123456789abcdefg"); }},
        {"key of 16 chars but 18 UTF-8 bytes",
         [] { return !CryptoMgr::AesDecrypt(Bytes(16), "密0123456789abcd"); }},
        {"empty key", [] { return !CryptoMgr::AesEncryptWithNoPadding(Bytes(16), ""); }},
    };
    for (const auto& c : cases) {
        engine::ScopedLogCapture capture;
        EXPECT_TRUE(c.failed()) << c.name;
        auto errors = capture->Texts(engine::LogType::Error);
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(errors[0].rfind("<color=#db4259>[Quarn Error]</color> ", 0), 0u) << c.name;
    }
}

}  // namespace
