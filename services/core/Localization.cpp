/*
 * Serves translated phrases from a comma-separated table that is loaded on the first GetString
 * call. Init picks the language from the stored setting or the system culture, then builds one
 * phrase map per language column, with codes in lower case. GetString looks a key up in the
 * current language and first switches to a replacement if the table lacks that language.
 * ChangeLanguage stores the choice and refreshes the texts registered through AddText.
 */
#include "services/core/Localization.h"

#include <cctype>

#include "bundles/AssetMgr.h"
#include "host/core/Log.h"
#include "platform/engine/asset_bundle.h"
#include "platform/engine/settings_store.h"
#include "platform/runtime/culture.h"
#include "platform/runtime/exception.h"
#include "services/core/LocalizedText.h"

namespace Quarn::Core {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Drops one pair of enclosing quotes, then turns doubled quotes into single ones: "say ""hi"""
// becomes say "hi". Doubled quotes are also merged in a cell without enclosing quotes.
std::string Unquote(std::string_view cell) {
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
        cell = cell.substr(1, cell.size() - 2);
    }
    std::string out;
    out.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        out += cell[i];
        if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"') ++i;
    }
    return out;
}

// Lines end at "\n", "\r" or "\r\n"; a terminator at the very end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        // Blank lines are kept as empty entries. The views point into the caller's text, which has
        // to outlive them.
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::vector<std::string> Localization::SplitLine(std::string_view line) {
    // A comma splits when the quotes after it pair up: count them from the end.
    std::vector<bool> evenAfter(line.size() + 1, true);
    for (size_t i = line.size(); i-- > 0;) {
        // Entry i tells whether the text from i on holds an even number of quotes. In a,"b,c" two
        // quotes follow the first comma, which splits, and one follows the second, which stays in
        // its cell.
        evenAfter[i] = line[i] == '"' ? !evenAfter[i + 1] : evenAfter[i + 1];
    }
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',' && evenAfter[i + 1]) {
            cells.push_back(Unquote(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The rest is always a cell, so an empty line gives one empty cell and a trailing comma adds
    // one.
    cells.push_back(Unquote(line.substr(start)));
    return cells;
}

void Localization::ChangeLanguage(std::string_view lang) {
    _language = Lower(lang);
    engine::SettingsStore::SetString(kLanguageKey, *_language);
    if (!_phrases || !_texts) return;
    // Iterates over a copy, since a text may register another while it is refreshed, which could
    // invalidate the loop's iterators.
    auto texts = *_texts;
    for (auto& ref : texts) {
        if (auto lt = ref.get()) lt->SetText();
    }
}

void Localization::AddText(const std::shared_ptr<LocalizedText>& lt) {
    if (!_texts) _texts.emplace();
    _texts->push_back(lt);
}

// The pointer leads into the table itself, so it must not be kept across a change to it. The code
// must already be in lower case.
const Localization::Phrases* Localization::Language(const std::string& code) {
    if (!_phrases) return nullptr;
    for (const auto& [name, phrases] : *_phrases) {
        if (name == code) return &phrases;
    }
    return nullptr;
}

void Localization::Init() {
    _phrases.emplace();
    std::string stored = engine::SettingsStore::GetString(kLanguageKey);
    ChangeLanguage(stored.empty() ? runtime::CultureInfo::CurrentCulture().name : stored);

    // The cast gives null both for a failed load and for an asset of another type. The table then
    // stays empty but counts as initialised, so GetString does not load again.
    auto asset = std::dynamic_pointer_cast<engine::TextAsset>(AssetMgr::Load(CsvLoc));
    if (!asset) {
        Log::PrintError("Localization模块无效，因为没有获取到表格文件");
        return;
    }
    std::string text = asset->text();
    // Lines are cut before quotes are looked at, so a quoted cell cannot contain a line break.
    auto lines = SplitLines(text);
    if (lines.empty()) {
        runtime::Throw("System.IndexOutOfRangeException",
                       std::string("the localisation table ") + CsvLoc + " has no line");
    }
    auto header = SplitLine(lines[0]);
    // Column 0 holds the keys. With a header of three cells, columns 1 and 2 each become a
    // language.
    for (size_t i = 1; i < header.size(); ++i) {
        Phrases phrases;
        for (size_t n = 1; n < lines.size(); ++n) {
            auto cells = SplitLine(lines[n]);
            // Also rejects blank lines, which have a single cell. Cells beyond the header's width
            // are ignored.
            if (cells.size() <= i) {
                runtime::Throw("System.IndexOutOfRangeException",
                               "line " + std::to_string(n + 1) +
                                   " of the localisation table has fewer cells than its header");
            }
            if (!phrases.emplace(cells[0], cells[i]).second) {
                runtime::Throw("System.ArgumentException",
                               "the localisation table repeats the key \"" + cells[0] + "\"");
            }
        }
        std::string code = Lower(header[i]);
        // Compared in lower case, so zh-CN and zh-cn are the same language here.
        if (Language(code)) {
            runtime::Throw("System.ArgumentException",
                           "the localisation table repeats the language \"" + code + "\"");
        }
        _phrases->emplace_back(std::move(code), std::move(phrases));
    }
}

std::string Localization::GetString(const std::string& key) {
    if (!_phrases) Init();
    std::string language = _language.value_or("");
    if (!Language(language)) {
        // Looks for another region of the same language: en-gb gives the prefix en-, which matches
        // en-us but not a column named just en. The first match in column order wins.
        std::string prefix = language.substr(0, language.find('-')) + "-";
        std::string candidate;
        for (const auto& entry : *_phrases) {
            if (entry.first.rfind(prefix, 0) == 0) {
                candidate = entry.first;
                break;
            }
        }
        if (candidate.empty()) {
            // zh-cn is itself the last resort, so when it is missing there is nothing left to
            // switch to.
            if (language == "zh-cn") return "[invalid language: " + language + "]";
            candidate = "zh-cn";
        }
        Log::PrintError("不存在语言" + language + "，自动替换为" + candidate);
        // The replacement becomes the stored language, so later calls find it directly and do not
        // log again.
        ChangeLanguage(candidate);
        language = *_language;
    }
    const Phrases* phrases = Language(language);
    // Still null when the last resort is not in the table either.
    if (!phrases) return "[invalid language: " + language + "]";
    auto it = phrases->find(key);
    return it == phrases->end() ? "[invalid key: " + key + "]" : it->second;
}

// The stored language setting is kept, so the next GetString loads the table again and starts from
// that setting.
void Localization::ResetForTests() {
    _texts.reset();
    _phrases.reset();
    _language.reset();
}

}  // namespace Quarn::Core
