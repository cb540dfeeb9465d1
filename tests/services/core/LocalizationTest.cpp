// Localised texts read from a real package built for each test: the table format, the language
// fallback and its persistence, malformed tables, and the text components refreshed after their
// wait.
#include "services/core/Localization.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "apps/pack/PackageBuilder.h"
#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/AssetMgr.h"
#include "host/core/Log.h"
#include "platform/engine/asset_bundle.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/settings_store.h"
#include "platform/runtime/culture.h"
#include "platform/runtime/exception.h"
#include "services/core/LocalizedText.h"
#include "tests/support/bundle_folders.h"
#include "tests/support/frame_pump.h"

namespace {

namespace fs = std::filesystem;
using Quarn::Core::Localization;
using Quarn::Core::LocalizedText;

constexpr const char* kTwoLanguages =
    "key,zh-CN,en-US\n"
    "hello,你好,Hello\n"
    "quoted,\"a, b\",\"say \"\"hi\"\"\"\n"
    "empty,,\"\"\n";

class LocalizationTest : public testsupport::BundleFoldersTest {
protected:
    LocalizationTest() : BundleFoldersTest("quarn_localization") {}

    void SetUp() override {
        BundleFoldersTest::SetUp();
        Quarn::Core::AssetMgr::ForgetForTests();
        Localization::ResetForTests();
        fs::create_directories(root_ / "src");
        engine::SettingsStore::SetFilePath(root_ / "prefs.json");
        engine::SettingsStore::Reload();
        culture_ = runtime::CultureInfo::CurrentCulture().name;
        runtime::CultureInfo::SetCurrentCulture("en-US");
    }
    void TearDown() override {
        runtime::CultureInfo::SetCurrentCulture(culture_);
        Localization::ResetForTests();
        Quarn::Core::AssetMgr::ForgetForTests();
        BundleFoldersTest::TearDown();
        engine::SettingsStore::SetFilePath({});
    }

    // Builds the default package with the table as its only asset and registers it.
    void Table(const std::string& csv) {
        std::ofstream(root_ / "src" / "Localization.csv", std::ios::binary) << csv;
        std::ofstream(root_ / "main.pack")
            << "package|Main\nbundle|text.ab\n"
            << "asset|" << Localization::CsvLoc << "|Localization.csv|text\n"
            << "file|" << Localization::CsvLoc << "|text.ab\n";
        ASSERT_EQ(pack::BuildPackage(root_ / "main.pack", root_ / "src", root_ / "hotfix"), "");
        auto init = Tarqo::AssetComponent::Initialize("Main", std::nullopt);
        Until([&] { return init.IsCompleted(); });
        ASSERT_TRUE(init.IsCompleted());
        ASSERT_TRUE(init.GetResult());
    }
    // Runs frames until done answers true, waiting between them for work the readers post.
    static void Until(const std::function<bool()>& done) {
        (void)testsupport::PumpUntil(
            [] {
                engine::Engine::Tick(0.0f);
                Tarqo::AssetComponent::Update();
            },
            done, [] { return Tarqo::TimeAwaitHelper::RunningCount() > 0; });
    }
    static std::string Stored() {
        return engine::SettingsStore::GetString(Localization::kLanguageKey, "<none>");
    }
    static std::string ErrorLine(const std::string& message) {
        return std::string(Quarn::Core::Log::kErrorPrefix) + message;
    }

    std::string culture_;
};

TEST_F(LocalizationTest, ReadsTheCellsOfTheCurrentLanguage) {
    Table(kTwoLanguages);
    Localization::ChangeLanguage("en-US");
    struct Case {
        const char* key;
        const char* text;
    };
    for (const Case& k : std::vector<Case>{{"hello", "Hello"},
                                           {"quoted", "say \"hi\""},
                                           {"empty", ""},
                                           {"missing", "[invalid key: missing]"}}) {
        EXPECT_EQ(Localization::GetString(k.key), k.text) << k.key;
    }
    Localization::ChangeLanguage("ZH-CN");
    EXPECT_EQ(Localization::CurrentLanguage(), "zh-cn");
    EXPECT_EQ(Stored(), "zh-cn");
    EXPECT_EQ(Localization::GetString("hello"), "你好");
    EXPECT_EQ(Localization::GetString("quoted"), "a, b");
    EXPECT_EQ(Localization::GetString("empty"), "");
}

TEST_F(LocalizationTest, SplitsAtCommasOutsideQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> cells;
    };
    const std::vector<Case> cases = {
        {"a,b,c", {"a", "b", "c"}},
        {"k,\"x, y\",z", {"k", "x, y", "z"}},
        {"k,\"\"\"quoted\"\"\"", {"k", "\"quoted\""}},
        {"k,\"\",", {"k", "", ""}},
        {" k , v ", {" k ", " v "}},  // nothing trimmed
        {"k,\"", {"k,\""}},           // an unpaired quote after a comma keeps it from splitting
        {"\",\"", {","}},             // a quoted comma alone is one cell
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Localization::SplitLine(k.line), k.cells) << k.line;
    }
}

TEST_F(LocalizationTest, AStoredLanguageTheTableLacksIsReplacedByOneOfItsFamily) {
    Table(kTwoLanguages);
    engine::SettingsStore::SetString(Localization::kLanguageKey, "en-GB");
    engine::ScopedLogCapture log;
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
    EXPECT_EQ(Localization::CurrentLanguage(), "en-us");
    EXPECT_EQ(Stored(), "en-us");
    EXPECT_EQ(log->Texts(engine::LogType::Error),
              std::vector<std::string>{ErrorLine("不存在语言en-gb，自动替换为en-us")});
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
    EXPECT_EQ(log->Texts(engine::LogType::Error).size(), 1u);  // replaced once
}

TEST_F(LocalizationTest, WithoutAStoredLanguageTheDeviceCultureIsUsedAndStored) {
    Table("key,en-us,de-de\nhello,Hello,Hallo\n");
    runtime::CultureInfo::SetCurrentCulture("de-DE");
    EXPECT_EQ(Localization::GetString("hello"), "Hallo");
    EXPECT_EQ(Stored(), "de-de");
}

TEST_F(LocalizationTest, ALanguageWithoutFamilyFallsBackToSimplifiedChinese) {
    struct Case {
        const char* table;
        const char* stored;
        const char* text;
        const char* language;
        size_t errors;
    };
    const std::vector<Case> cases = {
        {kTwoLanguages, "fr-fr", "你好", "zh-cn", 1},
        // "en" has no dash: it is not of the en- family.
        {"key,en,zh-cn\nhello,Hi,你好\n", "en-gb", "你好", "zh-cn", 1},
        {"key,en-us\nhello,Hello\n", "fr-fr", "[invalid language: zh-cn]", "zh-cn", 1},
        {"key,en-us\nhello,Hello\n", "zh-cn", "[invalid language: zh-cn]", "zh-cn", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.table) + " / " + k.stored);
        TearDown();
        SetUp();
        Table(k.table);
        engine::SettingsStore::SetString(Localization::kLanguageKey, k.stored);
        engine::ScopedLogCapture log;
        EXPECT_EQ(Localization::GetString("hello"), k.text);
        EXPECT_EQ(Localization::CurrentLanguage(), k.language);
        EXPECT_EQ(Stored(), k.language);
        EXPECT_EQ(Localization::GetString("hello"), k.text);
        EXPECT_EQ(log->Texts(engine::LogType::Error).size(), k.errors);
    }
}

TEST_F(LocalizationTest, WithoutTheTableEveryLookupAnswersInvalidLanguage) {
    engine::ScopedLogCapture log;  // no package is registered
    EXPECT_EQ(Localization::GetString("hello"), "[invalid language: zh-cn]");
    EXPECT_TRUE(log->Contains(ErrorLine("Localization模块无效，因为没有获取到表格文件")));
    EXPECT_TRUE(log->Contains(ErrorLine("不存在语言en-us，自动替换为zh-cn")));
    EXPECT_EQ(Stored(), "zh-cn");
    EXPECT_EQ(Localization::GetString("other"), "[invalid language: zh-cn]");
}

TEST_F(LocalizationTest, AMalformedTableFailsTheLookupThatReadsItAndKeepsWhatWasRead) {
    struct Case {
        const char* what;
        const char* table;
        const char* error;
        const char* laterEnUs;  // what en-us answers afterwards
    };
    const std::vector<Case> cases = {
        {"no line", "", "System.IndexOutOfRangeException", "[invalid language: zh-cn]"},
        {"a blank line", "key,en-us,zh-cn\nhello,Hello,你好\n\nbye,Bye,再见\n",
         "System.IndexOutOfRangeException", "[invalid language: zh-cn]"},
        {"a short line", "key,en-us,zh-cn\nhello,Hello\n", "System.IndexOutOfRangeException",
         "Hello"},
        {"a repeated key", "key,en-us\nhello,Hello\nhello,Again\n", "System.ArgumentException",
         "[invalid language: zh-cn]"},
        {"a repeated language", "key,en-us,EN-US\nhello,Hello,Hi\n", "System.ArgumentException",
         "Hello"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Table(k.table);
        engine::SettingsStore::SetString(Localization::kLanguageKey, "en-us");
        std::string error = "none";
        try {
            Localization::GetString("hello");
        } catch (const runtime::ManagedError& e) {
            error = e.exception()->TypeName();
        }
        EXPECT_EQ(error, k.error);
        engine::ScopedLogCapture log;
        EXPECT_EQ(Localization::GetString("hello"), k.laterEnUs);  // not read again
    }
}

TEST_F(LocalizationTest, ATableEndingWithoutALineBreakReadsItsLastLine) {
    Table("key,en-us\r\nhello,Hello\r\nbye,Bye");
    Localization::ChangeLanguage("en-us");
    EXPECT_EQ(Localization::GetString("bye"), "Bye");
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
}

// A text that starts before the table was read shows its text after its wait, read by its own
// lookup; a language change refreshes it.
TEST_F(LocalizationTest, TextComponentsShowTheirKeyAndFollowLanguageChanges) {
    Table(kTwoLanguages);
    engine::SettingsStore::SetString(Localization::kLanguageKey, "en-us");
    auto go = engine::SceneObject::Create("Title");
    auto label = go->AddComponent<engine::Text>();
    auto lt = go->AddComponent<LocalizedText>();
    lt->key = "hello";
    engine::Engine::Tick(0.0f);  // starts it
    EXPECT_EQ(label->text, "");  // not before the wait
    Until([&] { return label->text == "Hello"; });
    EXPECT_EQ(label->text, "Hello");

    Localization::ChangeLanguage("zh-CN");
    Until([&] { return label->text == "你好"; });
    EXPECT_EQ(label->text, "你好");

    // A destroyed text is not written to.
    auto other = engine::SceneObject::Create("Other");
    auto otherLabel = other->AddComponent<engine::Text>();
    other->AddComponent<LocalizedText>()->key = "quoted";
    engine::Engine::Tick(0.0f);
    Until([&] { return otherLabel->text == "a, b"; });
    engine::Object::DestroyImmediate(other);
    Localization::ChangeLanguage("en-us");
    Until([&] { return label->text == "Hello"; });
    EXPECT_EQ(label->text, "Hello");
    EXPECT_EQ(otherLabel->text, "a, b");
}

}  // namespace
