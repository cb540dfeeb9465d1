#include "host/core/DllMgr.h"

#include <gtest/gtest.h>

#include "HostTestFixture.h"
#include "host/core/CryptoMgr.h"

namespace {

using hosttest::ThrownType;
using Quarn::Core::CryptoMgr;
using Quarn::Core::DllMgr;
namespace fs = std::filesystem;

TEST(DllMgrPaths, SuffixesAreAddedOnlyWhenMissing) {
    struct Case {
        std::string (*get)(std::string_view);
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {DllMgr::GetDllInEditorPath, "HotUpdateScripts",
         "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll"},
        {DllMgr::GetDllInEditorPath, "HotUpdateScripts.dll",
         "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll"},
        {DllMgr::GetDllInRuntimePath, "HotUpdateScripts",
         "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes"},
        {DllMgr::GetDllInRuntimePath, "HotUpdateScripts.bytes",
         "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes"},
        {DllMgr::GetPdbInEditorPath, "HotUpdateScripts",
         "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.pdb"},
        {DllMgr::GetPdbInEditorPath, "HotUpdateScripts.pdb",
         "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.pdb"},
        {DllMgr::GetPdbInRuntimePath, "HotUpdateScripts",
         "Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes"},
        // The two suffixes are tested one after the other.
        {DllMgr::GetPdbInRuntimePath, "HotUpdateScripts.pdb",
         "Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes"},
        {DllMgr::GetPdbInRuntimePath, "HotUpdateScripts.bytes",
         "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes.pdb.bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.get(c.name), c.expected) << c.name;
}

TEST(DllMgrEncryption, SixteenCharacterKeyGivesTheEncryptedAssemblyFormat) {
    std::vector<uint8_t> plain(33, 7);
    auto bytes = plain;
    DllMgr::SimulateEncryption(bytes, "0123456789abcdef");
    EXPECT_EQ(bytes.size(), (33u / 16 + 1) * 16);
    EXPECT_EQ(CryptoMgr::AesDecrypt(bytes, "0123456789abcdef"), plain);
}

TEST(DllMgrEncryption, KeysOfOtherLengthsAreRefusedAndLeaveTheBytes) {
    for (const char* key : {"", "0123456789abcde", "0123456789abcdefg"}) {
        std::vector<uint8_t> bytes = {1, 2, 3};
        std::string message;
        EXPECT_EQ(ThrownType([&] { DllMgr::SimulateEncryption(bytes, key); }, &message),
                  "System.InvalidOperationException")
            << key;
        EXPECT_EQ(message, "key to encrypt has to be length of 16");
        EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    }
}

TEST(DllMgrEncryption, SixteenCharactersThatAreNoAesKeyFailInsteadOfPassingBytesOn) {
    // 16 characters, 17 UTF-8 bytes.
    std::vector<uint8_t> bytes = {1, 2, 3};
    engine::ScopedLogCapture capture;
    EXPECT_EQ(ThrownType([&] { DllMgr::SimulateEncryption(bytes, "é123456789abcdef"); }),
              "System.InvalidOperationException");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

class DllMgrFiles : public hosttest::HostTest {};

TEST_F(DllMgrFiles, EditorReadsThePlainFilesOfTheProject) {
    InstallEditorAssembly(true);
    EXPECT_EQ(DllMgr::GetDllBytes("HotUpdateScripts", true), hosttest::ReadFile(EditorDll()));
    EXPECT_EQ(DllMgr::GetPdbBytes("HotUpdateScripts", true), hosttest::ReadFile(EditorPdb()));
}

TEST_F(DllMgrFiles, EditorMissingAssemblyNamesThePath) {
    std::string message;
    EXPECT_EQ(ThrownType([] { (void)DllMgr::GetDllBytes("HotUpdateScripts", true); }, &message),
              "System.IO.FileNotFoundException");
    EXPECT_EQ(message,
              "DLL not found in: Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll");
}

TEST_F(DllMgrFiles, EditorSymbolFileMustBeFreshAndPresent) {
    struct Case {
        const char* what;
        bool dll;
        bool pdb;
        int secondsApart;
        bool valid;
    };
    const Case cases[] = {
        {"written together", true, true, 0, true}, {"30 s apart", true, true, 30, true},
        {"31 s older", true, true, -31, false},    {"31 s newer", true, true, 31, false},
        {"no symbol file", true, false, 0, false}, {"no assembly", false, true, 0, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(EditorDll().parent_path());
        fs::create_directories(EditorDll().parent_path());
        auto now = fs::file_time_type::clock::now();
        if (c.dll) {
            hosttest::WriteFile(EditorDll(), {1});
            fs::last_write_time(EditorDll(), now);
        }
        if (c.pdb) {
            hosttest::WriteFile(EditorPdb(), {2});
            fs::last_write_time(EditorPdb(), now + std::chrono::seconds(c.secondsApart));
        }
        std::string message;
        auto type =
            ThrownType([] { (void)DllMgr::GetPdbBytes("HotUpdateScripts", true); }, &message);
        if (c.valid) {
            EXPECT_EQ(type, "") << c.what;
        } else {
            EXPECT_EQ(type, "System.InvalidOperationException") << c.what;
            EXPECT_EQ(message, "Pdb is invalid") << c.what;
        }
    }
}

TEST_F(DllMgrFiles, RuntimeReadsTheTextAssetsOfTheDefaultPackage) {
    InstallPackage("Main");
    auto encrypted = DllMgr::GetDllBytes("HotUpdateScripts", false);
    EXPECT_EQ(CryptoMgr::AesDecrypt(encrypted, QUARN_TEST_ASSEMBLY_KEY),
              hosttest::ReadFile(hosttest::FixtureDll()));
    EXPECT_EQ(DllMgr::GetPdbBytes("HotUpdateScripts", false),
              hosttest::ReadFile(hosttest::FixtureDll().string() + ".mdb"));
}

TEST_F(DllMgrFiles, RuntimeMissingAssetsNameThePath) {
    Tarqo::AssetComponentConfig::DefaultBundlePackageName = "Bare";
    InstallPackage("Bare");
    engine::ScopedLogCapture capture;
    std::string message;
    EXPECT_EQ(ThrownType([] { (void)DllMgr::GetPdbBytes("HotUpdateScripts", false); }, &message),
              "System.IO.FileNotFoundException");
    EXPECT_EQ(message,
              "Pdb not found in: Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes");
    // Not even a package: the assembly is missing too.
    Tarqo::AssetComponentConfig::DefaultBundlePackageName = "Nowhere";
    EXPECT_EQ(ThrownType([] { (void)DllMgr::GetDllBytes("HotUpdateScripts", false); }, &message),
              "System.IO.FileNotFoundException");
    EXPECT_EQ(message, "DLL not found in: Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes");
}

}  // namespace
