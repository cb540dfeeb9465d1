// Localised texts: turns text keys into texts of the current language. The texts come from one
// comma-separated table, a text asset of the default bundle package read once per process on
// first use; the current language is kept in the engine's settings store and starts as the
// device's culture. Registered LocalizedText components are refreshed when the language changes.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/object.h"

namespace Quarn::Core {

class LocalizedText;

class Localization {
public:
    // The table's asset path in the default package.
    static constexpr const char* CsvLoc = "Assets/HotUpdateResources/TextAsset/Localization.csv";
    // The settings-store key of the persisted language.
    static constexpr const char* kLanguageKey = "Quarn.Core.Localization.language";

    // The current language code (lower case); none until the first change.
    static const std::optional<std::string>& CurrentLanguage() { return _language; }
    // Sets and persists the language (lower-cased, not checked against the table) and, once the
    // table has been read, refreshes every registered text.
    static void ChangeLanguage(std::string_view lang);
    static void AddText(const std::shared_ptr<LocalizedText>& lt);
    // The key's text in the current language; reads the table on the first call. A language the
    // table lacks is replaced once (same prefix, else "zh-cn"), with an error line. Unknown keys
    // give "[invalid key: <key>]", a missing language "[invalid language: <code>]". A malformed
    // table (no line, a short or blank line, a repeated key or language) fails the call that
    // reads it; the languages read before the fault are kept and the table is not read again.
    static std::string GetString(const std::string& key);

    // Splits one table line into its cells: at every comma followed by an even number of double
    // quotes up to the end of the line; each cell unquoted.
    static std::vector<std::string> SplitLine(std::string_view line);

    // Forgets the table, the language and the registered texts (a new process, for tests).
    static void ResetForTests();

private:
    using Phrases = std::map<std::string, std::string>;
    static void Init();
    static const Phrases* Language(const std::string& code);

    static inline std::optional<std::vector<engine::Ref<LocalizedText>>> _texts;
    // Languages in the table's column order (the fallback takes the first match).
    static inline std::optional<std::vector<std::pair<std::string, Phrases>>> _phrases;
    static inline std::optional<std::string> _language;
};

}  // namespace Quarn::Core
