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
        fs::path p = tmp_ / name;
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

    const std::string missing = "file://" + (tmp_ / "missing.ab").string();
    EXPECT_FALSE(VerifyHelper::GetDecryptData(missing, &key));
    EXPECT_FALSE(Await(VerifyHelper::GetDecryptDataAsync(missing, nullptr, key)));
    EXPECT_EQ(Await(VerifyHelper::GetFileCRC32(missing)), 0u);
    // The file CRC is that of the stored bytes.
    EXPECT_EQ(Await(VerifyHelper::GetFileCRC32(url)), VerifyHelper::GetCRC32(scrambled));
}

TEST_F(VerifyHelperTest, FileHelpers) {
    const std::vector<uint8_t> plain = {1, 2, 3, 4, 5};
    const fs::path p = WriteFile("plain.bin", plain);
    auto scrambled = VerifyHelper::CreateEncryptData(p.string(), "ab");
    ASSERT_EQ(scrambled.size(), plain.size());
    XorScramble(scrambled, VerifyHelper::KeyCharacters("ab"));
    EXPECT_EQ(scrambled, plain);
    EXPECT_EQ(VerifyHelper::GetFileLength(p.string()), 5);
    EXPECT_THROW(VerifyHelper::GetFileLength((tmp_ / "none").string()), runtime::ManagedError);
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
