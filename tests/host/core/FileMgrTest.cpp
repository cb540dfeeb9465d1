/*
 * Checks whole-file reads, writes and deletes on a real folder, including what is left behind when
 * a step fails. The tests work under the temporary folder of their base class. A failed read or
 * write shows up as an empty or false result plus an exception entry in the engine log, so the
 * failing cases start a log capture first. One test also slides a recording layer under the file
 * calls to make the rename fail.
 */
#include "host/core/FileMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/debug.h"
#include "tests/support/recording_file_layer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Quarn::Core::FileMgr;

class FileMgrTest : public testsupport::FolderTest {
protected:
    FileMgrTest() : FolderTest("quarn_filemgr") {}
};

TEST_F(FileMgrTest, WriteThenReadBack) {
    // Zero bytes in the middle and a 255 show that the content is treated as raw bytes, not as
    // text that ends at a zero.
    std::vector<uint8_t> bytes = {0, 1, 2, 255, 0, 42};
    ASSERT_TRUE(FileMgr::ByteToFile(bytes, Path("a.bin")));
    EXPECT_TRUE(FileMgr::HasFile(Path("a.bin")));
    EXPECT_EQ(FileMgr::FileToByte(Path("a.bin")), bytes);
    // A shorter write truncates.
    ASSERT_TRUE(FileMgr::ByteToFile(std::vector<uint8_t>{9}, Path("a.bin")));
    EXPECT_EQ(FileMgr::FileToByte(Path("a.bin")), std::vector<uint8_t>{9});
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileMgrTest, EmptyFileReadsAsEmpty) {
    ASSERT_TRUE(FileMgr::ByteToFile({}, Path("empty")));
    auto bytes = FileMgr::FileToByte(Path("empty"));
    // An empty file gives a present result of length zero, which is distinct from the absent
    // result of a failed read.
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->empty());
}

TEST_F(FileMgrTest, FailuresGoToTheExceptionLog) {
    engine::ScopedLogCapture capture;
    EXPECT_FALSE(FileMgr::FileToByte(Path("missing")));
    // The parent folders do not exist and the write does not create them.
    EXPECT_FALSE(FileMgr::ByteToFile(std::vector<uint8_t>{1}, Path("no/such/dir/file")));
    auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.type, engine::LogType::Exception);
        ASSERT_TRUE(e.exception);
    }
    // Entries stand in call order, so the first belongs to the missing file.
    EXPECT_TRUE(entries[0].exception->IsA("System.IO.IOException"));
}

TEST_F(FileMgrTest, FailedReplaceKeepsTheOldFile) {
    ASSERT_TRUE(FileMgr::ByteToFile(std::vector<uint8_t>{1, 2, 3}, Path("keep")));
    // The rename into place fails.
    testsupport::RecordingFileLayer layer(
        [](const auto& call, std::size_t) { return call.op == "rename"; });
    // Installed only after the first write, which therefore still reaches its place.
    runtime::ScopedFileLayer installed(layer);
    engine::ScopedLogCapture capture;
    EXPECT_FALSE(FileMgr::ByteToFile(std::vector<uint8_t>{4}, Path("keep")));
    EXPECT_EQ(FileMgr::FileToByte(Path("keep")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    // Written and synced before the rename.
    EXPECT_LT(layer.Find("sync").at(0), layer.Find("rename").at(0));
}

TEST_F(FileMgrTest, DeleteRemovesFilesAndWholeTrees) {
    fs::create_directories(dir_ / "tree/sub");
    std::ofstream(dir_ / "tree/sub/x.txt") << "x";
    std::ofstream(dir_ / "file.txt") << "y";
    FileMgr::Delete(Path("file.txt"));
    FileMgr::Delete(Path("tree"));
    // Deleting a path that does not exist must pass quietly.
    FileMgr::Delete(Path("never-there"));
    EXPECT_FALSE(fs::exists(dir_ / "file.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "tree"));
    EXPECT_FALSE(FileMgr::HasFile(Path("tree")));
}

}  // namespace
