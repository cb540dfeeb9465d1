/*
 * Keeps typed key-value settings in memory and mirrors them to a JSON file. Reads and changes go
 * through Locked, which takes the one mutex and loads the file on first use. Each change rewrites
 * the whole file at once, so memory and disk are not left to drift until a later save. Changing
 * the path, reloading and resetting just drop the cached values, and the next access loads them
 * again.
 */
#include "platform/engine/settings_store.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/world.h"
#include "platform/runtime/durable_file.h"

namespace engine {

namespace {

using Value = std::variant<int, float, std::string>;

// The single shared state. Its methods take no lock themselves, so callers must hold lock.
struct Store {
    std::mutex lock;
    std::filesystem::path file;  // empty: the default under the persistent-data folder
    bool loaded = false;
    std::map<std::string, Value, std::less<>> values;

    std::filesystem::path Path() const {
        return file.empty() ? std::filesystem::path(Application::persistentDataFolder()) /
                                  "SettingsStore.json"
                            : file;
    }

    void EnsureLoaded() {
        if (loaded) return;
        // Set before reading, so a missing or unreadable file counts as loaded and empty instead
        // of being tried again on each access.
        loaded = true;
        values.clear();
        auto path = Path();
        std::ifstream in(path, std::ios::binary);
        if (!in) return;
        std::stringstream ss;
        ss << in.rdbuf();
        auto json = nlohmann::json::parse(ss.str(), nullptr, false);
        if (json.is_discarded() || !json.is_object() || !json.contains("values") ||
            !json["values"].is_object()) {
            Debug::LogWarning("The settings store " + path.string() +
                              " could not be read; starting empty.");
            return;
        }
        for (auto it = json["values"].begin(); it != json["values"].end(); ++it) {
            const auto& e = it.value();
            // A malformed entry is skipped alone; the other settings still load.
            if (!e.is_object() || !e.contains("type") || !e.contains("value")) continue;
            const auto& type = e["type"];
            const auto& v = e["value"];
            // The stored type picks the variant alternative and the value must fit it: "float"
            // accepts a plain 2, while "int" skips 2.5.
            if (type == "int" && v.is_number_integer()) {
                values[it.key()] = v.get<int>();
            } else if (type == "float" && v.is_number()) {
                values[it.key()] = v.get<float>();
            } else if (type == "string" && v.is_string()) {
                values[it.key()] = v.get<std::string>();
            }
        }
    }

    // Rebuilds the document from values alone, so the map must be loaded before this is called.
    void Write() {
        nlohmann::json entries = nlohmann::json::object();
        for (const auto& [key, value] : values) {
            nlohmann::json e;
            if (auto* i = std::get_if<int>(&value)) {
                e = {{"type", "int"}, {"value", *i}};
            } else if (auto* f = std::get_if<float>(&value)) {
                e = {{"type", "float"}, {"value", *f}};
            } else {
                e = {{"type", "string"}, {"value", std::get<std::string>(value)}};
            }
            entries[key] = e;
        }
        nlohmann::json doc = {{"version", 1}, {"values", entries}};
        auto path = Path();
        std::error_code ec;
        // The error_code overload keeps a failed directory creation from throwing; the write that
        // follows reports its own error.
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        std::string error;
        // On failure the new values stay in memory and the error is logged; the setter's caller is
        // not told.
        if (!runtime::ReplaceFile(path.string(), doc.dump(2), &error)) {
            Debug::LogError("The settings store could not be written: " + error);
        }
    }
};

Store& S() {
    static Store* s = new Store();
    return *s;
}

// Runs f with the lock held and the values loaded. The mutex is not recursive, so f must work on
// the Store it is given and not call SettingsStore functions.
template <class F>
auto Locked(F f) {
    auto& s = S();
    std::lock_guard l(s.lock);
    s.EnsureLoaded();
    return f(s);
}

template <class T>
T GetAs(std::string_view key, T fallback) {
    return Locked([&](Store& s) {
        auto it = s.values.find(key);
        if (it == s.values.end()) return fallback;
        // Types are not converted: a key stored as the float 2.5 gives GetInt its fallback, as if
        // it were absent.
        if (auto* v = std::get_if<T>(&it->second)) return *v;
        return fallback;
    });
}

void Set(std::string_view key, Value value) {
    Locked([&](Store& s) {
        // Replaces the old value together with its type, so SetString on an int key turns it into
        // a string.
        s.values[std::string(key)] = std::move(value);
        s.Write();
        return 0;
    });
}

}  // namespace

// Also forgets a custom path, which Reload keeps. Nothing is written, and the file stays as it is.
// Locked is avoided because it would first load the values about to be dropped.
void detail::ResetSettingsStore() {
    auto& s = S();
    std::lock_guard l(s.lock);
    s.file.clear();
    s.loaded = false;
    s.values.clear();
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void SettingsStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void SettingsStore::SetString(std::string_view key, std::string_view value) {
    // The explicit std::string is needed because a string_view does not convert implicitly to that
    // alternative of Value.
    Set(key, std::string(value));
}
int SettingsStore::GetInt(std::string_view key, int fallback) {
    return GetAs<int>(key, fallback);
}
float SettingsStore::GetFloat(std::string_view key, float fallback) {
    return GetAs<float>(key, fallback);
}
std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) {
    return GetAs<std::string>(key, std::string(fallback));
}
bool SettingsStore::HasKey(std::string_view key) {
    return Locked([&](Store& s) { return s.values.find(key) != s.values.end(); });
}
void SettingsStore::DeleteKey(std::string_view key) {
    Locked([&](Store& s) {
        auto it = s.values.find(key);
        // Deleting an absent key leaves the file unwritten.
        if (it != s.values.end()) {
            s.values.erase(it);
            s.Write();
        }
        return 0;
    });
}
void SettingsStore::DeleteAll() {
    Locked([&](Store& s) {
        s.values.clear();
        s.Write();
        return 0;
    });
}
// Setters have already written their changes, so this mainly gives a failed write another try.
// Going through Locked loads the file first, so an early Save does not replace it with an empty
// map.
void SettingsStore::Save() {
    Locked([&](Store& s) {
        s.Write();
        return 0;
    });
}
std::filesystem::path SettingsStore::filePath() {
    auto& s = S();
    std::lock_guard l(s.lock);
    return s.Path();
}
// Values from the previous file are not carried over, and the new file is not read until the next
// access. An empty path brings back the default.
void SettingsStore::SetFilePath(std::filesystem::path file) {
    auto& s = S();
    std::lock_guard l(s.lock);
    s.file = std::move(file);
    s.loaded = false;
    s.values.clear();
}
void SettingsStore::Reload() {
    auto& s = S();
    std::lock_guard l(s.lock);
    s.loaded = false;
    s.values.clear();
}

}  // namespace engine
