// Whole-file reads and writes, existence and deletion. Failures of reads and writes go to the
// engine's exception log. Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Quarn::Core {

class FileMgr {
public:
    static bool HasFile(const std::string& path);
    // Deletes the file at path when there is one, then the directory at path with everything in
    // it when there is one. A missing path does nothing.
    static void Delete(const std::string& path);
    // The whole file's bytes, or nullopt (logged) when it cannot be read.
    [[nodiscard]] static std::optional<std::vector<uint8_t>> FileToByte(const std::string& fileUrl);
    // Replaces the file with all bytes, durably (runtime::ReplaceFile): a failed write or a crash
    // never leaves a truncated file. False (logged) on failure.
    [[nodiscard]] static bool ByteToFile(std::span<const uint8_t> byteArray,
                                         const std::string& fileName);
};

}  // namespace Quarn::Core
