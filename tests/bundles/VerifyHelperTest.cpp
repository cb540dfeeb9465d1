// Reads of package files through web requests, descrambling, and the small file helpers.
#include "bundles/VerifyHelper.h"

#include <fstream>

#include "bundles/AssetLogHelper.h"
#include "bundles/Crc32.h"
#include "platform/engine/debug.h"
#include "tests/bundles/BundleTestFixture.h"

namespace Tarqo::testing {
namespace {

class VerifyHelperTest : public BundleTest {
protected:
    fs::path WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path p = root_ / name;
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return p;
    }
};

TEST_F(VerifyHelperTest, ReadsDescrambleWithTheKeyAndFailedReadsGiveNothing) {
    const std::vector<uint8_t> plain = {'b', 'u', 'n', 'd', 'l', 'e'};
    auto scrambled = plain;
    XorScramble(scrambled, u"key");
    const std::string url = "file://" + WriteFile("s.ab", scrambled).string();
    const std::u16string key = u"key";
    EXPECT_EQ(VerifyHelper::GetDecryptData(url, &key), plain);
    EXPECT_EQ(VerifyHelper::GetDecryptData(url, nullptr), scrambled);
    auto progress = std::make_shared<WebLoadProgress>();
    EXPECT_EQ(progress->GetWebProgress(), 1.0f);
    auto async = VerifyHelper::GetDecryptDataAsync(url, progress, key);
    EXPECT_TRUE(progress->WeqOperation);
    EXPECT_EQ(Await(async), plain);
    EXPECT_EQ(progress->GetWebProgress(), 1.0f);
    // An empty file read with a key is empty, not missing.
    const std::string empty = "file://" + WriteFile("empty.ab", {}).string();
    auto emptyBytes = VerifyHelper::GetDecryptData(empty, &key);
    ASSERT_TRUE(emptyBytes);
    EXPECT_TRUE(emptyBytes->empty());

    const std::string missing = "file://" + (root_ / "missing.ab").string();
    EXPECT_FALSE(VerifyHelper::GetDecryptData(missing, &key));
    EXPECT_FALSE(Await(VerifyHelper::GetDecryptDataAsync(missing, nullptr, key)));
    EXPECT_EQ(Await(VerifyHelper::GetFileCRC32(missing)), 0u);
    // The file CRC is that of the stored bytes.
    EXPECT_EQ(Await(VerifyHelper::GetFileCRC32(url)), VerifyHelper::GetCRC32(scrambled));
}

// The file CRC reads local files itself: every form of local location gives the CRC of the bytes
// as stored, whatever their size, and what cannot be read as a file gives 0.
TEST_F(VerifyHelperTest, FileCrcOfEveryLocalLocation) {
    std::vector<uint8_t> big(600 * 1024 + 5);  // more than one piece of the reader
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    const std::string bigPath = WriteFile("big.ab", big).string();
    const std::string small = WriteFile("small.ab", {9, 8, 7}).string();
    const std::string none = (root_ / "none.ab").string();
    struct Case {
        std::string location;
        uint32_t crc;
    };
    const Case cases[] = {
        {"file://" + bigPath, VerifyHelper::GetCRC32(big)},
        {bigPath, VerifyHelper::GetCRC32(big)},
        {"FILE://" + small, VerifyHelper::GetCRC32(std::vector<uint8_t>{9, 8, 7})},
        {"file://" + WriteFile("empty.ab", {}).string(), 0xFFFFFFFFu},
        {"file://" + none, 0u},
        {none, 0u},
        {"file://" + root_.string(), 0u},  // a folder
        {"file://relative/b.ab", 0u},      // no absolute path: refused like any bad address
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Await(VerifyHelper::GetFileCRC32(c.location)), c.crc) << c.location;
    }
}

TEST_F(VerifyHelperTest, FileHelpers) {
    const std::vector<uint8_t> plain = {1, 2, 3, 4, 5};
    const fs::path p = WriteFile("plain.bin", plain);
    auto scrambled = VerifyHelper::CreateEncryptData(p.string(), "ab");
    ASSERT_EQ(scrambled.size(), plain.size());
    XorScramble(scrambled, VerifyHelper::KeyCharacters("ab"));
    EXPECT_EQ(scrambled, plain);
    EXPECT_EQ(VerifyHelper::GetFileLength(p.string()), 5);
    EXPECT_THROW(VerifyHelper::GetFileLength((root_ / "none").string()), runtime::ManagedError);
    EXPECT_EQ(VerifyHelper::GetMd5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(VerifyHelper::GetMd5Hash(p.string()), VerifyHelper::GetMd5Hash(p.string()));
    EXPECT_EQ(VerifyHelper::KeyCharacters("a\xC5\x81"), u"a\u0141");
}

TEST(AssetLogHelper, ExceptionsWithAStackTraceEntryPutItFirst) {
    engine::ScopedLogCapture log;
    auto e = runtime::MakeException("System.Exception", "boom");
    e->Data()["StackTrace"] = runtime::Box("at Hot.Code()");
    AssetLogHelper::LogError(e);
    auto plain = runtime::MakeException("System.Exception", "plain");
    AssetLogHelper::LogError(plain);
    auto errors = log->Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "at Hot.Code()\n" + e->ToString());
    EXPECT_EQ(errors[1], plain->ToString());
}

}  // namespace
}  // namespace Tarqo::testing
