// The settings store: small named values (int, float, text) kept in one file under the
// persistent-data folder ("SettingsStore.json"), read on first use. Every change is written at
// once, durably (runtime::ReplaceFile), so a crash or a power loss leaves the old or the new
// file, never a torn one. Thread-safe.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
public:
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    // The stored value, or the fallback when the key is absent or holds another kind of value.
    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the file now (changes are written already; kept for callers that ask).
    static void Save();

    // The file in use: "SettingsStore.json" under the persistent-data folder unless set.
    static std::filesystem::path filePath();
    static void SetFilePath(std::filesystem::path file);
    // Forgets what is in memory; the next access reads the file again (a restart, for tests).
    static void Reload();
};

}  // namespace engine
