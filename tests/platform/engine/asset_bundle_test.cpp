#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/asset_bundle_format.h"

namespace engine {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(BundleFormat, WriteThenReadGivesTheEntriesBack) {
    std::vector<BundleAssetEntry> in = {
        {BundleAssetKind::Text, "Assets/a.txt", Bytes("hello")},
        {BundleAssetKind::Bytes, "Assets/b.bytes", {0, 1, 2, 255}},
        {BundleAssetKind::Scene, "Assets/Scenes/S.unity", Bytes("{}")},
        {BundleAssetKind::Texture, "Assets/t.png", {}},
    };
    auto out = BundleFormat::Read(BundleFormat::Write(in));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ((*out)[i].kind, in[i].kind);
        EXPECT_EQ((*out)[i].name, in[i].name);
        EXPECT_EQ((*out)[i].data, in[i].data);
    }
}

TEST(BundleFormat, RejectsDamagedContainers) {
    auto good = BundleFormat::Write(
        {{BundleAssetKind::Text, "a", Bytes("xyz")}, {BundleAssetKind::Text, "b", Bytes("q")}});
    // Every truncation fails.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(BundleFormat::Read(cut)) << n;
    }
    auto trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(BundleFormat::Read(trailing));
    auto badMagic = good;
    badMagic[0] = 'X';
    EXPECT_FALSE(BundleFormat::Read(badMagic));
    auto badKind = good;
    badKind[12] = 9;
    std::string why;
    EXPECT_FALSE(BundleFormat::Read(badKind, &why));
    EXPECT_EQ(why, "unknown asset kind");
    auto dup =
        BundleFormat::Write({{BundleAssetKind::Text, "a", {}}, {BundleAssetKind::Text, "a", {}}});
    EXPECT_FALSE(BundleFormat::Read(dup, &why));
    EXPECT_EQ(why, "duplicate asset name");
    // A forged count far beyond the data is refused before anything is reserved.
    auto forged = good;
    forged[8] = forged[9] = forged[10] = forged[11] = 0xFF;
    EXPECT_FALSE(BundleFormat::Read(forged));
}

}  // namespace
}  // namespace engine
