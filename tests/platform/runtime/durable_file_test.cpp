// Durable replacements and appends: the order of the file-system calls, and what each failing
// call leaves behind.
#include "platform/runtime/durable_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/support/files.h"
#include "tests/support/recording_file_layer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RecordingFileLayer;

std::string Read(const fs::path& p) {
    return testsupport::ReadText(p);
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class DurableFileTest : public testsupport::FolderTest {
protected:
    DurableFileTest() : FolderTest("quarn_durable") {}
};

TEST_F(DurableFileTest, WritesSyncsRenamesThenSyncsTheFolder) {
    RecordingFileLayer layer;
    runtime::ScopedFileLayer installed(layer);
    std::string error;
    ASSERT_TRUE(runtime::ReplaceFile(Path("a.bin"), std::string_view("new bytes"), &error))
        << error;
    EXPECT_EQ(Read(Path("a.bin")), "new bytes");

    auto calls = layer.Calls();
    std::vector<std::string> ops;
    for (const auto& c : calls) ops.push_back(c.op);
    EXPECT_EQ(ops,
              (std::vector<std::string>{"open", "write", "sync", "close", "rename", "syncfolder"}));
    const std::string temp = calls[0].path;
    EXPECT_TRUE(runtime::IsTemporaryFileName(fs::path(temp).filename().string())) << temp;
    EXPECT_EQ(fs::path(temp).parent_path(), dir_);  // beside the target: the rename is atomic
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(calls[i].path, temp);
    EXPECT_EQ(calls[4].to, Path("a.bin"));
    EXPECT_EQ(calls[5].path, dir_.string());
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"a.bin"}));
}

TEST_F(DurableFileTest, AFailingCallLeavesTheOldFileWholeAndNoTemporary) {
    // Each call of a replacement fails in turn.
    for (std::size_t failing = 0; failing < 5; ++failing) {
        ASSERT_TRUE(runtime::ReplaceFile(Path("keep"), std::string_view("old")));
        RecordingFileLayer layer(
            [failing](const RecordingFileLayer::Call&, std::size_t i) { return i == failing; });
        runtime::ScopedFileLayer installed(layer);
        std::string error;
        EXPECT_FALSE(runtime::ReplaceFile(Path("keep"), std::string_view("new, longer"), &error))
            << failing;
        EXPECT_NE(error.find(Path("keep")), std::string::npos) << error;
        EXPECT_EQ(Read(Path("keep")), "old") << failing;
        EXPECT_EQ(Names(dir_), (std::vector<std::string>{"keep"})) << failing;
    }
}

TEST_F(DurableFileTest, ACommitIsOnlyMadeAfterAWriteAndDroppedWhenNotAskedFor) {
    {
        runtime::FileReplacement never(Path("never"));
        ASSERT_TRUE(never.Write(std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(Names(dir_).size(), 1u);  // the temporary file
    }
    EXPECT_TRUE(Names(dir_).empty());
    runtime::FileReplacement unwritten(Path("x"));
    EXPECT_FALSE(unwritten.Commit());
    EXPECT_FALSE(fs::exists(Path("x")));
}

// A process id that no process has now: a child's, once it has ended and been reaped.
pid_t GonePid() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(DurableFileTest, LeftoverTemporariesAreFoundBelowTheFolderAndNothingElse) {
    const std::string gone = std::to_string(GonePid());
    const std::string running = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    // One of this process's temporaries that its replacement still owns.
    runtime::FileReplacement owned(Path("owned.ab"));
    ASSERT_TRUE(owned.Write(std::span<const uint8_t>()));
    struct Case {
        std::string name;
        bool temporary;  // by its name
        bool removed;
    } cases[] = {
        {"a.bundle.tmp-" + gone + "-3", true, true},
        {"sub/b b.ab.tmp-" + gone + "-1", true, true},
        {"c.ab.tmp-" + self + "-999999", true, true},  // this process's, owned by nobody
        {"d.ab.tmp-" + running + "-1", true, false},   // a running process's
        {"a.bundle", false, false},
        {"a.tmp-12", false, false},
        {"a.tmp-x-3", false, false},
        {".tmp-1-2", false, false},
        {"a.bundle.tmp-12-", false, false},
        {"a.tmp-12-3.bak", false, false},
        {"CRCLog.txt", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runtime::IsTemporaryFileName(fs::path(c.name).filename().string()), c.temporary)
            << c.name;
        fs::create_directories((dir_ / c.name).parent_path());
        std::ofstream(dir_ / c.name) << "x";
    }
    EXPECT_EQ(runtime::RemoveLeftoverTemporaries(dir_.string()), 3u);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
    // The owned one is still there to commit.
    EXPECT_TRUE(owned.Commit());
    EXPECT_TRUE(fs::exists(Path("owned.ab")));
    EXPECT_EQ(runtime::RemoveLeftoverTemporaries(Path("missing")), 0u);
}

TEST_F(DurableFileTest, AppendedTextGoesOutInOneWriteWhenFlushed) {
    std::ofstream(Path("log.txt")) << "first\n";
    RecordingFileLayer layer;
    runtime::ScopedFileLayer installed(layer);
    {
        runtime::AppendFile log(Path("log.txt"));
        ASSERT_TRUE(log.IsOpen());
        log.Append("a|1|t");
        log.Append("\n");
        EXPECT_EQ(Read(Path("log.txt")), "first\n");  // kept until flushed
        EXPECT_TRUE(log.Flush());
        EXPECT_EQ(Read(Path("log.txt")), "first\na|1|t\n");
        EXPECT_EQ(layer.Find("write").size(), 1u);
        log.Append("b|2|t\n");
    }  // closing flushes
    EXPECT_EQ(Read(Path("log.txt")), "first\na|1|t\nb|2|t\n");
    EXPECT_TRUE(layer.Find("sync").empty());
    EXPECT_FALSE(runtime::AppendFile(Path("no/such/folder/log.txt")).IsOpen());
}

}  // namespace
