#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

#include "platform/runtime/exception.h"

namespace {

TEST(Base64, KnownTextsBothWays) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe", "//4="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(crypto::Base64Encode(crypto::AsBytes(plain)), encoded);
        auto decoded = crypto::Base64Decode(encoded);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain);
    }
    auto spaced = crypto::Base64Decode(" Zm9v\r\nYmFy ");
    EXPECT_EQ(std::string(spaced.begin(), spaced.end()), "foobar");
}

TEST(Base64, MalformedTextsFail) {
    for (const char* bad : {"Zm9", "Zm9v!", "Z===", "====", "Zg=a"}) {
        EXPECT_THROW(crypto::Base64Decode(bad), runtime::ManagedError) << bad;
    }
}

TEST(Md5, KnownDigests) {
    EXPECT_EQ(crypto::Md5Hex(crypto::AsBytes("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(crypto::Md5Hex(crypto::AsBytes("The quick brown fox jumps over the lazy dog")),
              "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(AesEcbBlocks, MatchesWholeBufferDecryption) {
    std::string key = "0123456789abcdef";
    std::vector<uint8_t> plain(64);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i);
    auto cipher = crypto::AesEcbEncrypt(plain, crypto::AsBytes(key), crypto::Padding::None);
    crypto::AesEcbBlocks blocks(crypto::AsBytes(key), false);
    std::vector<uint8_t> out(64);
    // Out of order, one block at a time: ECB blocks stand alone.
    for (size_t b : {3u, 0u, 2u, 1u})
        blocks.Transform(cipher.data() + b * 16, out.data() + b * 16, 1);
    EXPECT_EQ(out, plain);
}

}  // namespace
