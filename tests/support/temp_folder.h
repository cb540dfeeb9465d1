// A fresh folder of one test's own under the temporary folder, removed again with the object; and
// a test fixture over one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
public:
    // Named after the prefix, the process and the running test, so that tests run side by side
    // never share one; a folder left by an earlier run of the same name is cleared first.
    explicit TempFolder(const std::string& prefix) {
        static int counter = 0;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        if (test) name += std::string("_") + test->name();
        for (char& c : name) {
            if (c == '/') c = '_';  // a parameterised test's name
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

// A test with a fresh folder dir_ of its own; Path(name) is a file's in it.
class FolderTest : public ::testing::Test {
protected:
    explicit FolderTest(const std::string& prefix) : folder_(prefix), dir_(folder_.path()) {}
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    TempFolder folder_;
    std::filesystem::path dir_;
};

}  // namespace testsupport
