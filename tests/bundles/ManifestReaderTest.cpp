#include "bundles/ManifestReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tarqo {
namespace {

std::vector<std::string> Recs(std::string_view text) {
    std::vector<std::string> out;
    for (auto r : ManifestReader::Records(text)) out.emplace_back(r);
    return out;
}

using V = std::vector<std::string>;

// Each case is what the lazy "<(.+?)>" expression (dot = anything but a line feed) finds.
TEST(ManifestReader, FindsRecordsAsTheLazyExpressionDoes) {
    struct Case {
        std::string text;
        V records;
    };
    const Case cases[] = {
        {"", {}},
        {"\n\n", {}},
        {"<a|b>\n<c|d|e>\n", {"a|b", "c|d|e"}},
        {"junk <a> more<b>", {"a", "b"}},
        {"<>", {}},
        {"<>>", {">"}},
        {"<<>", {"<"}},
        {"<a <b>", {"a <b"}},
        {"<a\nb>", {}},
        {"<a\n<b>", {"b"}},
        {"<split\n over>\n<ok>", {"ok"}},
        {"<a\r>\r\n", {"a\r"}},
        {"<x", {}},
        {"<", {}},
        {"<\n>", {}},
        {"<>\n<y>", {"y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Recs(c.text), c.records) << c.text;
}

TEST(ManifestReader, SplitKeepsEmptyFields) {
    auto f = ManifestReader::SplitFields("a||b|");
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], "a");
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(f[2], "b");
    EXPECT_EQ(f[3], "");
    EXPECT_EQ(ManifestReader::SplitFields("x").size(), 1u);
}

}  // namespace
}  // namespace Tarqo
