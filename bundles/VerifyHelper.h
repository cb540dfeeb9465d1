// Where the bundle manager turns package files into bytes and bytes into checksums: reads through
// engine web requests, XOR descrambling with the package key, and the CRC-32 (CRC-32/MPEG-2) of
// every CRC in the version file, the CRC log and the update check. The reads run on the main
// thread (the synchronous one blocks it); the pure helpers run anywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/web_request.h"
#include "platform/task/task.h"

namespace Tarqo {

// A bundle record's progress holder: the running web request of its read, once sent.
class WebLoadProgress {
public:
    std::shared_ptr<engine::WebRequestAsyncOperation> WeqOperation;
    // The request's progress 0..1, or 1 when none was recorded.
    float GetWebProgress() const;
};

using Bytes = std::vector<uint8_t>;

class VerifyHelper {
public:
    // "123456789" gives 58124007; an empty array gives 4294967295.
    static uint32_t GetCRC32(std::span<const uint8_t> bytes);
    // The CRC of a file read through a web request (no time limit), as stored; 0 when the read
    // fails.
    static task::Task<uint32_t> GetFileCRC32(std::string filePath);
    // The file's bytes, descrambled when secretKey is given; nullopt when the read fails.
    // Blocks the calling (main) thread until the request is done.
    [[nodiscard]] static std::optional<Bytes> GetDecryptData(const std::string& filePath,
                                                             const std::u16string* secretKey);
    // The same without blocking; loadProgress, when given, receives the request's operation.
    static task::Task<std::optional<Bytes>> GetDecryptDataAsync(
        std::string filePath, std::shared_ptr<WebLoadProgress> loadProgress,
        std::optional<std::u16string> secretKey);
    // A local file's bytes scrambled with the key text's characters; throws the file error.
    static Bytes CreateEncryptData(const std::string& filePath, const std::string& secretKey);
    // MD5 of the UTF-8 bytes of the text itself (not of a file), 32 lower-case hex digits.
    static std::string GetMd5Hash(std::string_view text);
    // Length of a local file; throws the file error.
    static int64_t GetFileLength(const std::string& filePath);

    // The UTF-16 characters of a UTF-8 key text (what the scrambling combines with).
    static std::u16string KeyCharacters(std::string_view utf8);
};

// Completes when the web request's completion event is raised (main thread).
task::Task<void> AwaitWebRequest(std::shared_ptr<engine::WebRequestAsyncOperation> operation);

}  // namespace Tarqo
