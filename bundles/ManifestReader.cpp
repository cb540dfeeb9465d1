#include "bundles/ManifestReader.h"

namespace Tarqo {

void ManifestReader::ForEachRecord(std::string_view text,
                                   const std::function<void(std::string_view)>& onRecord) {
    // Same matches as a lazy "<(.+?)>" whose "." excludes only the line feed.
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        const size_t open = text.find('<', pos);
        if (open == std::string_view::npos) return;
        // The capture needs at least one character, so the closing ">" is searched from open + 2.
        size_t i = open + 2;
        if (i > n || (open + 1 < n && text[open + 1] == '\n')) {
            pos = open + 1;
            continue;
        }
        while (i < n && text[i] != '>' && text[i] != '\n') ++i;
        if (i < n && text[i] == '>') {
            onRecord(text.substr(open + 1, i - open - 1));
            pos = i + 1;
        } else {
            // Every "<" before this line feed fails the same way; go on after it.
            pos = i < n ? i + 1 : n;
        }
    }
}

std::vector<std::string_view> ManifestReader::Records(std::string_view text) {
    std::vector<std::string_view> out;
    ForEachRecord(text, [&](std::string_view r) { out.push_back(r); });
    return out;
}

std::vector<std::string_view> ManifestReader::SplitFields(std::string_view record) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t bar = record.find('|', start);
        if (bar == std::string_view::npos) {
            out.push_back(record.substr(start));
            return out;
        }
        out.push_back(record.substr(start, bar - start));
        start = bar + 1;
    }
}

}  // namespace Tarqo
