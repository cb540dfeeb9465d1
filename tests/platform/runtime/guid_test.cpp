#include "platform/runtime/guid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Guid, TextFormIsTheRuntimesByteOrder) {
    runtime::Guid g({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc,
                     0xdd, 0xee, 0xff});
    EXPECT_EQ(g.ToString(), "33221100-5544-7766-8899-aabbccddeeff");
    EXPECT_EQ(runtime::Guid().ToString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Guid, NewGuidsAreVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        auto text = runtime::Guid::NewGuid().ToString();
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Guid, BoxesCompareByValue) {
    auto g = runtime::Guid::NewGuid();
    EXPECT_TRUE(runtime::Equals(runtime::Box(g), runtime::Box(g)));
    EXPECT_FALSE(runtime::Equals(runtime::Box(g), runtime::Box(runtime::Guid::NewGuid())));
    EXPECT_EQ(runtime::UnboxGuid(runtime::Box(g)), g);
    EXPECT_EQ(runtime::UnboxGuid(runtime::Box(1)), std::nullopt);
    EXPECT_EQ(runtime::Box(g)->TypeName(), "System.Guid");
}

}  // namespace
