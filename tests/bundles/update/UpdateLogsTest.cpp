// Reading of the version file and the CRC log, and the escaping of download addresses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "bundles/DeleteHelper.h"
#include "bundles/UrlEscape.h"
#include "bundles/VersionLogs.h"
#include "platform/engine/debug.h"

namespace Tarqo {
namespace {

TEST(UpdateUrlEscape, EscapesAsTheServerSeesIt) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"abc.bundle", "abc.bundle"},          {"a b", "a+b"},
        {"A-Z_a~(x)*.", "A-Z_a~(x)*."},        {"a+b,c/d`e", "a%2bb%2cc%2fd%60e"},
        {"!\"#$%&'", "%21%22%23%24%25%26%27"}, {":;<=>?@", "%3a%3b%3c%3d%3e%3f%40"},
        {"[\\]^{|}", "%5b%5c%5d%5e%7b%7c%7d"}, {"\x01\x7f", "%01%7f"},
        {"\xe4\xb8\xad", "%e4%b8%ad"},  // UTF-8 bytes, lower-case hex
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEscape(c.in), c.out) << c.in;
}

TEST(UpdateUrlEscape, BuildsPackageFileAddresses) {
    EXPECT_EQ(BundleFileUrl("http://h/BundleData/", "Main", "a b.bundle"),
              "http://h/BundleData/Main/a+b.bundle");
    EXPECT_EQ(BundleFileUrl("http://h/BundleData", "Main", "ui\\sub dir\\x+y"),
              "http://h/BundleData/Main/ui/sub+dir/x%2by");
}

TEST(UpdateVersionLog, ReadsHeaderAndFiles) {
    std::string error;
    auto log = ParseVersionLog(
        "2027-01-01 10:00| 7 |true\n\na\\b.bundle|12|4294967295|extra\n"
        "  \nc|0|0\n",
        3, &error);
    ASSERT_TRUE(log) << error;
    EXPECT_EQ(log->time, "2027-01-01 10:00");
    EXPECT_EQ(log->version, 7);
    EXPECT_EQ(log->type, BundlePackageType::Encrypt);
    ASSERT_EQ(log->files.size(), 2u);
    EXPECT_EQ(log->files[0].file, "a\\b.bundle");
    EXPECT_EQ(log->files[0].size, 12);
    EXPECT_EQ(log->files[0].crc, 4294967295u);
    EXPECT_EQ(log->files[1].file, "c");
}

TEST(UpdateVersionLog, PackageTypes) {
    struct Case {
        const char* text;
        BundlePackageType type;
    } cases[] = {{"origin", BundlePackageType::Origin}, {"origin\r", BundlePackageType::Normal},
                 {"TRUE", BundlePackageType::Encrypt},  {" true\r", BundlePackageType::Encrypt},
                 {"false", BundlePackageType::Normal},  {"yes", BundlePackageType::Normal},
                 {"Origin", BundlePackageType::Normal}};
    for (const auto& c : cases) EXPECT_EQ(ParsePackageType(c.text), c.type) << c.text;
}

TEST(UpdateVersionLog, MalformedFilesAreRefusedWhole) {
    const char* cases[] = {
        "",                                     // no header fields
        "<html><body>Not Found</body></html>",  // an error page
        "t|x|true\n",                           // version not a number
        "t|1\n",                                // server header needs three fields
        "t|1|true\na|1\n",                      // too few fields
        "t|1|true\na|big|1\n",                  // size not a number
        "t|1|true\na|-1|1\n",                   // negative size
        "t|1|true\na|1|4294967296\n",           // CRC above 32 bits
        "t|1|true\na|1|1\na|2|2\n",             // listed twice
        "t|1|true\n..\\evil|1|1\n",             // leaves the package folder
        "t|1|true\n/etc/passwd|1|1\n",          // absolute
        "t|1|true\nVersionLogs.txt|1|1\n",      // over the package's own files
        "t|1|true\ncrclog.TXT|1|1\n",
        "t|1|true\nFileLogs.txt|1|1\n",
        "t|1|true\nsub\\\\x|1|1\n",  // empty part
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(ParseVersionLog(text, 3, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // A subfolder file of the same name as a package file is an ordinary bundle.
    EXPECT_TRUE(ParseVersionLog("t|1|true\nsub\\FileLogs.txt|1|1\n", 3));
    // Local copies only need time and version.
    EXPECT_TRUE(ParseVersionLog(std::string(kInitVersionLog), 2));
}

TEST(UpdateVersionLog, Numbers) {
    int32_t i = 0;
    EXPECT_TRUE(ParseInt32(" -12 ", i));
    EXPECT_EQ(i, -12);
    EXPECT_TRUE(ParseInt32("+2147483647", i));
    EXPECT_FALSE(ParseInt32("2147483648", i));
    EXPECT_TRUE(ParseInt32("-2147483648", i));
    EXPECT_EQ(i, INT32_MIN);
    uint32_t u = 0;
    EXPECT_FALSE(ParseUInt32("-1", u));
    EXPECT_FALSE(ParseUInt32("1 2", u));
    EXPECT_FALSE(ParseUInt32("", u));
    EXPECT_TRUE(ParseUInt32("7\r", u));
    EXPECT_EQ(u, 7u);
}

// Names are kept as views of the parsed text: every one of a long listing survives the parse
// (and a copy of the log outliving the original), and a name listed again far down is found.
TEST(UpdateVersionLog, LongListingKeepsEveryNameAndFindsLateDuplicates) {
    constexpr int kFiles = 20000;
    auto name = [](int i) { return "folder\\bundle number " + std::to_string(i) + ".bundle"; };
    std::string text = "t|3|false\n";
    for (int i = 0; i < kFiles; ++i)
        text += name(i) + "|" + std::to_string(i) + "|" + std::to_string(4294967295u - i) + "\n";
    std::optional<VersionLog> copy;
    {
        auto log = ParseVersionLog(text, 3);
        ASSERT_TRUE(log);
        copy = *log;
    }
    ASSERT_EQ(copy->files.size(), static_cast<std::size_t>(kFiles));
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_EQ(copy->files[i].file, name(i));
        ASSERT_EQ(copy->files[i].size, i);
        ASSERT_EQ(copy->files[i].crc, 4294967295u - i);
    }
    std::string error;
    EXPECT_FALSE(ParseVersionLog(text + name(7) + "|1|1\n", 3, &error));
    EXPECT_EQ(error, "file listed twice: " + name(7));
}

TEST(UpdateCrcLog, LastLineWinsAndBadLinesAreIgnored) {
    auto log = ParseCrcLog(
        "\n"
        "a|1|t0\n"
        "b|2|t0\n"
        "a|3|t1\n"
        "c|x|t1\n"       // CRC not a number
        "d|4\n"          // two fields
        "e|5|t|extra\n"  // four fields
        "  \n"
        "f| 6 |t2");  // no final line feed
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(log["a"], 3u);
    EXPECT_EQ(log["b"], 2u);
    EXPECT_EQ(log["f"], 6u);
}

}  // namespace
}  // namespace Tarqo

namespace Tarqo {
namespace {

TEST(UpdateDeleteHelper, EmptiesTheFolderAndKeepsIt) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quarn_delete_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub" / "deeper");
    std::ofstream(dir / "a.txt") << "a";
    std::ofstream(dir / "sub" / "deeper" / "b.txt") << "b";
    DeleteHelper::DeleteDir(dir.string());
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
    engine::ScopedLogCapture log;
    EXPECT_THROW(DeleteHelper::DeleteDir(dir.string()), fs::filesystem_error);
    EXPECT_EQ(log->Texts(engine::LogType::Error).size(), 1u);
    EXPECT_EQ(ValueHelper::GetMinValue(2, 1), 1);
    EXPECT_EQ(ValueHelper::GetMinValue(1, 2), 1);
}

}  // namespace
}  // namespace Tarqo
