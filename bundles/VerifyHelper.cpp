#include "bundles/VerifyHelper.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "bundles/Crc32.h"
#include "bundles/LocalFileCrc.h"
#include "platform/crypto/crypto.h"
#include "platform/runtime/exception.h"

namespace Tarqo {

float WebLoadProgress::GetWebProgress() const {
    return WeqOperation ? WeqOperation->progress() : 1.0f;
}

uint32_t VerifyHelper::GetCRC32(std::span<const uint8_t> bytes) {
    return Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size());
}

task::Task<void> AwaitWebRequest(std::shared_ptr<engine::WebRequestAsyncOperation> operation) {
    task::CompletionSource<void> done;
    operation->completed(
        [done](engine::WebRequestAsyncOperation&) mutable { done.TrySetResult(); });
    return done.GetTask();
}

task::Task<uint32_t> VerifyHelper::GetFileCRC32(std::string filePath) {
    // Local files are read in pieces off the main thread; anything else through a web request.
    if (auto path = LocalPathOf(filePath)) co_return co_await LocalFileCrc32(std::move(*path));
    auto request = engine::WebRequest::Get(filePath);
    request->timeout = 0;
    co_await AwaitWebRequest(request->SendWebRequest());
    uint32_t crc = 0;
    if (request->result() == engine::WebRequestResult::Success) crc = GetCRC32(request->data());
    request->Dispose();
    co_return crc;
}

std::optional<Bytes> VerifyHelper::GetDecryptData(const std::string& filePath,
                                                  const std::u16string* secretKey) {
    auto request = engine::WebRequest::Get(filePath);
    auto operation = request->SendWebRequest();
    // Loads that must finish at once wait here; the request runs on the web worker meanwhile.
    while (!operation->isDone()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    std::optional<Bytes> bytes;
    if (request->result() == engine::WebRequestResult::Success) {
        bytes = request->data();
        if (secretKey) XorScramble(*bytes, *secretKey);
    }
    request->Dispose();
    return bytes;
}

task::Task<std::optional<Bytes>> VerifyHelper::GetDecryptDataAsync(
    std::string filePath, std::shared_ptr<WebLoadProgress> loadProgress,
    std::optional<std::u16string> secretKey) {
    auto request = engine::WebRequest::Get(filePath);
    auto operation = request->SendWebRequest();
    if (loadProgress) loadProgress->WeqOperation = operation;
    co_await AwaitWebRequest(operation);
    std::optional<Bytes> bytes;
    if (request->result() == engine::WebRequestResult::Success) {
        bytes = request->data();
        if (secretKey) XorScramble(*bytes, *secretKey);
    }
    request->Dispose();
    co_return bytes;
}

Bytes VerifyHelper::CreateEncryptData(const std::string& filePath, const std::string& secretKey) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in)
        runtime::Throw("System.IO.FileNotFoundException",
                       "Could not find file '" + filePath + "'.");
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    XorScramble(data, KeyCharacters(secretKey));
    return data;
}

std::string VerifyHelper::GetMd5Hash(std::string_view text) {
    return crypto::Md5Hex(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

int64_t VerifyHelper::GetFileLength(const std::string& filePath) {
    std::error_code ec;
    auto size = std::filesystem::file_size(filePath, ec);
    if (ec)
        runtime::Throw("System.IO.FileNotFoundException",
                       "Could not find file '" + filePath + "'.");
    return static_cast<int64_t>(size);
}

std::u16string VerifyHelper::KeyCharacters(std::string_view utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0xF0) {
            cp = c & 0x07u;
            len = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0Fu;
            len = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1Fu;
            len = 2;
        }
        for (size_t k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace Tarqo
