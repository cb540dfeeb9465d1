#include "host/core/FileMgr.h"

#include <filesystem>
#include <fstream>

#include "platform/engine/debug.h"
#include "platform/runtime/durable_file.h"
#include "platform/runtime/exception.h"

namespace Quarn::Core {

namespace fs = std::filesystem;

namespace {
void LogFailure() {
    engine::Debug::LogException(runtime::FromCurrentException());
}
}  // namespace

bool FileMgr::HasFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void FileMgr::Delete(const std::string& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec) || fs::is_symlink(path, ec)) fs::remove(path, ec);
    if (fs::is_directory(path, ec)) fs::remove_all(path, ec);
}

std::optional<std::vector<uint8_t>> FileMgr::FileToByte(const std::string& fileUrl) {
    try {
        std::ifstream in(fileUrl, std::ios::binary | std::ios::ate);
        if (!in) {
            runtime::Throw(
                HasFile(fileUrl) ? "System.IO.IOException" : "System.IO.FileNotFoundException",
                "Could not find file \"" + fileUrl + "\"");
        }
        auto size = static_cast<std::streamoff>(in.tellg());
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
            runtime::Throw("System.IO.IOException", "Could not read file \"" + fileUrl + "\"");
        }
        return bytes;
    } catch (...) {
        LogFailure();
        return std::nullopt;
    }
}

bool FileMgr::ByteToFile(std::span<const uint8_t> byteArray, const std::string& fileName) {
    try {
        std::string error;
        if (!runtime::ReplaceFile(fileName, byteArray, &error)) {
            runtime::Throw("System.IO.IOException", error);
        }
        return true;
    } catch (...) {
        LogFailure();
        return false;
    }
}

}  // namespace Quarn::Core
