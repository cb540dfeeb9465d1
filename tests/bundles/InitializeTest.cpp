// Package registration from the manifests, file locations and the shader bundle.
#include <fstream>

#include "platform/engine/debug.h"
#include "tests/bundles/BundleTestFixture.h"

namespace Tarqo::testing {
namespace {

void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST_F(BundleTest, RegistersAPackageFromItsManifestsReadThroughFileAddresses) {
    Install("Main");
    EXPECT_EQ(AssetComponent::BundleFileExistPath("Main", "FileLogs.txt"),
              "file://" + (root_ / "hotfix" / "Main" / "FileLogs.txt").string());
    ASSERT_TRUE(Init("Main"));
    auto info = Info("Main");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->Encrypt);
    EXPECT_EQ(info->LoadFileDic.size(), 5u);
    auto title = info->LoadFileDic.at("Assets/Res/UI/Title.txt");
    EXPECT_EQ(title->AssetBundleName, "ui.ab");
    EXPECT_EQ(title->DependFileName, (std::vector<std::string>{"common", "deep"}));
    EXPECT_EQ(title->LoadType, LoadType::File);
    EXPECT_EQ(info->LoadDependDic.at("deep")->AssetBundleName, "sub\\deep.ab");
    EXPECT_EQ(info->LoadGroupDicKey,
              (std::vector<std::string>{"Assets/Res/Group/", "Assets/Res/Group/Sub/"}));
    EXPECT_EQ(info->LoadGroupDic.at("Assets/Res/Group/")->DependFileName,
              (std::vector<std::string>{"common"}));
    ASSERT_TRUE(info->Shader);
    EXPECT_TRUE(AssetComponent::LoadShader("Unlit"));
    EXPECT_EQ(AssetComponent::ShaderBundleName("Main"), "shader_main");
    // ASCII letters only: other characters keep their bytes.
    EXPECT_EQ(AssetComponent::ShaderBundleName("\xC3\x84"
                                               "Bz"),
              "shader_\xC3\x84"
              "bz");
}

TEST_F(BundleTest, FileLocationsFollowTheLoadMode) {
    Install("Main", "local");
    const std::string local = (root_ / "local" / "Main" / "sub/deep.ab").string();
    EXPECT_EQ(AssetComponent::BundleFileExistPath("Main", "sub\\deep.ab"), local);
    Install("Main", "hotfix");
    EXPECT_EQ(AssetComponent::BundleFileExistPath("Main", "sub\\deep.ab"),
              "file://" + (root_ / "hotfix" / "Main" / "sub/deep.ab").string());
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
    EXPECT_EQ(AssetComponent::BundleFileExistPath("Main", "sub\\deep.ab"), local);
    // Names that would leave the package folder give no location at all.
    engine::ScopedLogCapture log;
    for (const char* bad : {"../x", "/etc/passwd", "a\\..\\..\\b", ""})
        EXPECT_EQ(AssetComponent::BundleFileExistPath("Main", bad), "") << bad;
    EXPECT_EQ(AssetComponent::BundleFileExistPath("..", "x"), "");
}

TEST_F(BundleTest, DuplicateAndDevelopInitialisationAnswerFalse) {
    Install("Main");
    ASSERT_TRUE(Init("Main"));
    engine::ScopedLogCapture log;
    EXPECT_FALSE(Init("Main"));
    EXPECT_TRUE(log->Contains("Main 重复初始化"));
    EXPECT_FALSE(Await(AssetComponent::Initialize(std::nullopt)));
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Develop;
    EXPECT_FALSE(Init("Other"));
    EXPECT_TRUE(log->Contains("AssetLoadMode = Develop 不需要初始化Bundle配置文件"));
}

TEST_F(BundleTest, MissingOrMalformedManifestFailsWithALogLineAndCanBeRetried) {
    fs::path pkg = Install("Main");
    const std::string dependLogs = [&] {
        std::ifstream in(pkg / "DependLogs.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        std::string dependText;  // empty: the file is missing
        std::string logged;
    };
    const Case cases[] = {
        {"", "初始化分包未找到DependLogs 分包名: Main"},
        {"<lonely>\n", "record with fewer than two fields"},
        {"<common|../../outside.ab>\n", "unsafe bundle name"},
        {"<common|a.ab>\n<common|b.ab>\n", "dependency key listed twice"},
    };
    for (const auto& c : cases) {
        if (c.dependText.empty()) {
            fs::remove(pkg / "DependLogs.txt");
        } else {
            Write(pkg / "DependLogs.txt", c.dependText);
        }
        engine::ScopedLogCapture log;
        EXPECT_FALSE(Init("Main")) << c.logged;
        EXPECT_TRUE(log->Contains(c.logged)) << c.logged;
        EXPECT_FALSE(Info("Main")) << "a failed package stays unregistered";
    }
    Write(pkg / "DependLogs.txt", dependLogs);
    EXPECT_TRUE(Init("Main"));
}

TEST_F(BundleTest, AnEmptyBundleNameRegistersThePackageAndFailsOnlyItsAsset) {
    fs::path pkg = Install("Main");
    {
        std::ofstream out(pkg / "FileLogs.txt", std::ios::binary | std::ios::app);
        out << "\n<Assets/Res/Nowhere.txt|>\n";
    }
    ASSERT_TRUE(Init("Main"));
    EXPECT_EQ(Info("Main")->LoadFileDic.at("Assets/Res/Nowhere.txt")->AssetBundleName, "");
    {
        engine::ScopedLogCapture log;
        EXPECT_FALSE(AssetComponent::Load("Assets/Res/Nowhere.txt"));
        EXPECT_FALSE(log->Texts(engine::LogType::Error).empty());
    }
    EXPECT_TRUE(AssetComponent::Load("Assets/Res/UI/Title.txt"));
}

TEST_F(BundleTest, ManifestsWithoutRecordsGiveEmptyTables) {
    fs::path pkg = Install("Main");
    Write(pkg / "FileLogs.txt", "");
    Write(pkg / "DependLogs.txt", "\n\n");
    Write(pkg / "GroupLogs.txt", "not a record\n<split\nrecord>\n");
    ASSERT_TRUE(Init("Main"));
    EXPECT_TRUE(Info("Main")->LoadFileDic.empty());
    EXPECT_TRUE(Info("Main")->LoadDependDic.empty());
    EXPECT_TRUE(Info("Main")->LoadGroupDic.empty());
}

TEST_F(BundleTest, KeysMakeAPackageScrambledAndEmptyKeysLeaveItPlain) {
    BundleRuntimeInfo keyed("P", std::string("abc"));
    EXPECT_TRUE(keyed.Encrypt);
    EXPECT_EQ(*keyed.SecretKey, u"abc");
    BundleRuntimeInfo none("P", std::nullopt);
    EXPECT_FALSE(none.Encrypt);
    EXPECT_FALSE(none.SecretKey);
    BundleRuntimeInfo empty("P", std::string(""));
    EXPECT_FALSE(empty.Encrypt);
    EXPECT_EQ(empty.Key(), nullptr);
}

TEST_F(BundleTest, ScrambledPackageLoadsWithItsKey) {
    fs::path pkg = Install("Enc");
    // Stored scrambled: the bytes on disk are not a bundle.
    std::ifstream in(pkg / "ui.ab", std::ios::binary);
    std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(engine::BundleFormat::Read(stored));
    ASSERT_TRUE(Init("Enc", "k3y!"));
    EXPECT_TRUE(Info("Enc")->Shader);
    EXPECT_EQ(Text(AssetComponent::Load("Assets/Res/UI/Title.txt", "Enc")), "title text");
}

}  // namespace
}  // namespace Tarqo::testing
