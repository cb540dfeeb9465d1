// The package builder writes what the runtime reads: bundle files, manifests, the shader bundle
// and the version file with sizes and CRC-32s of the stored bytes.
#include "apps/pack/PackageBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bundles/Crc32.h"
#include "bundles/ManifestReader.h"
#include "bundles/VerifyHelper.h"
#include "platform/engine/asset_bundle_format.h"
#include "tests/support/files.h"
#include "tests/support/recording_file_layer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadText;

class PackageBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "src");
        std::ofstream(dir_ / "src" / "a.txt") << "alpha";
        std::ofstream(dir_ / "src" / "s.shader") << "shader";
    }
    std::string Build(const std::string& description, const fs::path& out = {}) {
        std::ofstream(dir_ / "d.pack") << description;
        return pack::BuildPackage(dir_ / "d.pack", dir_ / "src", out.empty() ? dir_ / "out" : out);
    }
    testsupport::TempFolder folder_{"quarn_pack"};
    fs::path dir_ = folder_.path();
};

TEST_F(PackageBuilderTest, VersionFileListsEachBundleWithItsStoredSizeAndCrc) {
    ASSERT_EQ(
        Build("package|Pkg\nkey|xy\nversion|7\ntime|T\nbundle|sub\\a.ab\nasset|Assets/a.txt|a.txt\n"
              "shader\nasset|Assets/s.shader|s.shader\nfile|Assets/a.txt|sub\\a.ab|dep\n"
              "depend|dep|sub\\a.ab\n"),
        "");
    const fs::path pkg = dir_ / "out" / "Pkg";
    std::istringstream version(ReadText(pkg / "VersionLogs.txt"));
    std::string line;
    std::getline(version, line);
    EXPECT_EQ(line, "T|7|true");
    int lines = 0;
    while (std::getline(version, line)) {
        auto f = Tarqo::ManifestReader::SplitFields(line);
        ASSERT_EQ(f.size(), 3u) << line;
        std::string local(f[0]);
        for (char& c : local)
            if (c == '\\') c = '/';
        auto stored = testsupport::ReadFile(pkg / local);
        EXPECT_EQ(std::to_string(stored.size()), f[1]);
        EXPECT_EQ(std::to_string(Tarqo::VerifyHelper::GetCRC32(stored)), f[2]);
        // Scrambled with the key: descrambled it is a bundle.
        EXPECT_FALSE(engine::BundleFormat::Read(stored));
        Tarqo::XorScramble(stored, u"xy");
        EXPECT_TRUE(engine::BundleFormat::Read(stored));
        ++lines;
    }
    EXPECT_EQ(lines, 2);  // sub\a.ab and shader_pkg
    EXPECT_TRUE(fs::exists(pkg / "shader_pkg"));
    EXPECT_EQ(ReadText(pkg / "FileLogs.txt"), "<Assets/a.txt|sub\\a.ab|dep>\n");
    EXPECT_EQ(ReadText(pkg / "DependLogs.txt"), "<dep|sub\\a.ab>\n");
    EXPECT_EQ(ReadText(pkg / "GroupLogs.txt"), "");
}

TEST_F(PackageBuilderTest, RefusesDescriptionsThatTheRuntimeCouldNotReadSafely) {
    const std::pair<std::string, std::string> cases[] = {
        {"bundle|a.ab\n", "names no package"},
        {"package|../up\n", "plain folder name"},
        {"package|P\nbundle|../a.ab\n", "unsafe bundle name"},
        {"package|P\nbundle|a.ab\nasset|x|../../etc/passwd\n", "unsafe source file"},
        {"package|P\nfile|x|nobundle.ab\n", "undeclared bundle"},
        {"package|P\nbundle|a.ab\nfile|x>y|a.ab\n", "may not hold"},
        {"package|P\nbundle|a.ab\nasset|x|missing.txt\n", "cannot read"},
        {"package|P\nfrobnicate\n", "unknown or incomplete statement"},
    };
    for (const auto& [description, reason] : cases) {
        std::string error = Build(description);
        EXPECT_NE(error.find(reason), std::string::npos) << description << " -> " << error;
    }
}

TEST_F(PackageBuilderTest, FileSystemFailuresAreOneMessageNamingThePath) {
    fs::create_directories(dir_ / "src" / "folder");
    std::ofstream(dir_ / "taken") << "a file where the output folder should be";
    const std::string simple = "package|P\nbundle|a.ab\nasset|Assets/a.txt|a.txt\n";
    // An asset line naming a folder.
    std::string error = Build("package|P\nbundle|a.ab\nasset|Assets/f|folder\n");
    EXPECT_NE(error.find((dir_ / "src" / "folder").string()), std::string::npos) << error;
    // An output folder that cannot be made.
    error = Build(simple, dir_ / "taken");
    EXPECT_NE(error.find((dir_ / "taken" / "P").string()), std::string::npos) << error;
    // A write that fails: the message names the file; nothing half-written is left.
    {
        testsupport::RecordingFileLayer layer([](const auto& call, std::size_t) {
            return call.op == "rename" && call.to.ends_with("VersionLogs.txt");
        });
        runtime::ScopedFileLayer installed(layer);
        error = Build(simple);
        EXPECT_NE(error.find((dir_ / "out" / "P" / "VersionLogs.txt").string()), std::string::npos)
            << error;
        // Each file was written and synced before its rename.
        for (std::size_t rename : layer.Find("rename")) {
            const auto calls = layer.Calls();
            auto sync = std::find_if(calls.begin(), calls.end(), [&](const auto& c) {
                return c.op == "sync" && c.path == calls[rename].path;
            });
            ASSERT_NE(sync, calls.end());
            EXPECT_LT(static_cast<std::size_t>(sync - calls.begin()), rename);
        }
    }
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "out"))
        EXPECT_FALSE(runtime::IsTemporaryFileName(e.path().filename().string())) << e.path();
    EXPECT_FALSE(fs::exists(dir_ / "out" / "P" / "VersionLogs.txt"));
    EXPECT_EQ(Build(simple), "");
}

}  // namespace
