#include "bundles/Crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace Tarqo {
namespace {

uint32_t Crc(const std::string& s) {
    return Crc32Update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(Crc32, CheckValuesOfTheMpeg2Variant) {
    EXPECT_EQ(Crc(""), 4294967295u);
    EXPECT_EQ(Crc("123456789"), 58124007u);
    EXPECT_EQ(Crc("123456789"), 0x0376E6E7u);
}

TEST(Crc32, TableEntriesAreThoseOfThePolynomial) {
    EXPECT_EQ(CRCTable()[0], 0u);
    EXPECT_EQ(CRCTable()[1], 0x04C11DB7u);
    EXPECT_EQ(CRCTable()[2], 0x09823B6Eu);
    EXPECT_EQ(CRCTable()[255], 0xB1F740B4u);
}

// The folded and sliced forms must agree with the byte loop for every length and alignment around
// the 16- and 64-byte blocks, and when a CRC is continued over split input.
TEST(Crc32, FastFormsMatchTheByteLoop) {
    std::mt19937 rng(7);
    std::vector<uint8_t> data(3000);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    for (size_t start : {0u, 1u, 3u, 7u}) {
        for (size_t len = 0; len + start <= 700; ++len) {
            ASSERT_EQ(Crc32Update(0x12345678u, data.data() + start, len),
                      Crc32Bytewise(0x12345678u, data.data() + start, len));
            ASSERT_EQ(Crc32Sliced(0xFFFFFFFFu, data.data() + start, len),
                      Crc32Bytewise(0xFFFFFFFFu, data.data() + start, len));
            ASSERT_EQ(Crc32Update(0xFFFFFFFFu, data.data() + start, len),
                      Crc32Bytewise(0xFFFFFFFFu, data.data() + start, len))
                << start << "/" << len;
        }
    }
    uint32_t split =
        Crc32Update(Crc32Update(0xFFFFFFFFu, data.data(), 1333), data.data() + 1333, 1667);
    EXPECT_EQ(split, Crc32Bytewise(0xFFFFFFFFu, data.data(), data.size()));
}

// Every path the CPU has gives the byte loop's CRC on random buffers of many lengths, at every
// alignment within a wide register, from any running register.
TEST(Crc32, EveryPathMatchesTheByteLoop) {
    std::mt19937 rng(11);
    std::vector<uint8_t> data(20000 + 64);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    std::vector<size_t> lengths;
    for (size_t len = 0; len <= 1300; ++len) lengths.push_back(len);
    for (size_t len = 1301; len <= 20000; len += 1 + rng() % 997) lengths.push_back(len);
    for (Crc32Path path : {Crc32Path::Table, Crc32Path::Clmul, Crc32Path::WideClmul}) {
        if (!Crc32PathAvailable(path)) continue;
        for (size_t len : lengths) {
            const size_t start = rng() % 64;
            const uint32_t crc = len % 3 ? static_cast<uint32_t>(rng()) : 0xFFFFFFFFu;
            ASSERT_EQ(Crc32With(path, crc, data.data() + start, len),
                      Crc32Bytewise(crc, data.data() + start, len))
                << static_cast<int>(path) << " " << start << "/" << len;
        }
    }
}

TEST(XorScramble, RoundTripRestoresTheBytes) {
    std::vector<uint8_t> plain(300);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7);
    for (std::u16string key :
         std::vector<std::u16string>{u"k", u"abc", std::u16string(70, u'z') + u"q"}) {
        auto data = plain;
        XorScramble(data, key);
        for (size_t i = 0; i < data.size(); ++i)
            ASSERT_EQ(data[i], plain[i] ^ static_cast<uint8_t>(key[i % key.size()])) << i;
        XorScramble(data, key);
        EXPECT_EQ(data, plain);
    }
}

TEST(XorScramble, OnlyTheLowByteOfEachKeyCharacterCounts) {
    std::vector<uint8_t> a = {1, 2, 3}, b = a;
    XorScramble(a, u"\u0041");
    XorScramble(b, u"\u0141");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, (std::vector<uint8_t>{0x40, 0x43, 0x42}));
}

TEST(XorScramble, KeyLongerThanDataAndEmptyKey) {
    std::vector<uint8_t> d = {0, 0};
    XorScramble(d, u"xyz");
    EXPECT_EQ(d, (std::vector<uint8_t>{'x', 'y'}));
    std::vector<uint8_t> e = {5, 6};
    XorScramble(e, u"");
    EXPECT_EQ(e, (std::vector<uint8_t>{5, 6}));
    std::vector<uint8_t> none;
    XorScramble(none, u"k");
    EXPECT_TRUE(none.empty());
}

TEST(XorScramble, OffsetContinuesTheKeyStream) {
    std::vector<uint8_t> whole(10, 0), first(4, 0), rest(6, 0);
    XorScramble(whole, u"abc");
    XorScramble(first, u"abc", 0);
    XorScramble(rest, u"abc", 4);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, whole);
}

}  // namespace
}  // namespace Tarqo
