#include "bundles/NameValidator.h"

#include <gtest/gtest.h>

#include <string>

namespace Tarqo {
namespace {

TEST(NameValidator, AcceptsRelativeNamesAndRejectsEscapes) {
    struct Case {
        std::string name;
        bool ok;
    };
    const Case cases[] = {
        {"ui.bundle", true},
        {"sub\\ui.bundle", true},
        {"a/b/c.ab", true},
        {"..hidden", true},
        {"", false},
        {"..", false},
        {".", false},
        {"../x", false},
        {"a\\..\\..\\x", false},
        {"a/./b", false},
        {"/etc/passwd", false},
        {"\\x", false},
        {"a//b", false},
        {"a/", false},
        {"C:x", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameValidator::IsSafeRelativeName(c.name), c.ok) << c.name;
}

}  // namespace
}  // namespace Tarqo
