#include "bundles/VersionLogs.h"

#include "bundles/NameValidator.h"
#include "platform/runtime/durable_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <unordered_set>

namespace Tarqo {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool IsBlank(std::string_view s) {
    return Trim(s).empty();
}

template <class T>
[[nodiscard]] bool ParseInteger(std::string_view text, T& out) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    unsigned long long magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    if (negative) {
        if (magnitude == 0) {
            out = 0;
            return true;
        }
        if constexpr (std::is_unsigned_v<T>) {
            return false;
        } else {
            auto limit = static_cast<unsigned long long>(std::numeric_limits<T>::max()) + 1;
            if (magnitude > limit) return false;
            out = magnitude == limit ? std::numeric_limits<T>::min()
                                     : static_cast<T>(-static_cast<long long>(magnitude));
            return true;
        }
    }
    if (magnitude > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(magnitude);
    return true;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::vector<std::string_view> SplitFields(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(sep, start);
        if (end == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool ParseInt32(std::string_view text, int32_t& out) {
    return ParseInteger(text, out);
}
bool ParseInt64(std::string_view text, int64_t& out) {
    return ParseInteger(text, out);
}
bool ParseUInt32(std::string_view text, uint32_t& out) {
    return ParseInteger(text, out);
}

BundlePackageType ParsePackageType(std::string_view text) {
    if (text == "origin") return BundlePackageType::Origin;
    std::string_view t = Trim(text);
    if (EqualsIgnoreCase(t, "true")) return BundlePackageType::Encrypt;
    return BundlePackageType::Normal;
}

bool IsBundleFileName(std::string_view file) {
    if (!NameValidator::IsSafeRelativeName(file)) return false;
    std::string local = LocalBundleName(file);
    // A name of the durable writes' temporaries would be swept away as a leftover on every run.
    if (runtime::IsTemporaryFileName(std::string_view(local).substr(local.rfind('/') + 1)))
        return false;
    static constexpr std::array<std::string_view, 5> kOwn = {
        "VersionLogs.txt", "CRCLog.txt", "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"};
    return std::none_of(kOwn.begin(), kOwn.end(),
                        [&](std::string_view own) { return EqualsIgnoreCase(local, own); });
}

std::string LocalBundleName(std::string_view file) {
    std::string out(file);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::optional<VersionLog> ParseVersionLog(std::string_view text, int headerFields,
                                          std::string* error) {
    auto lines = SplitFields(text, '\n');
    VersionLog log;
    auto header = SplitFields(lines.front(), '|');
    if (static_cast<int>(header.size()) < headerFields || header.size() < 2) {
        SetError(error, "version header has too few fields");
        return std::nullopt;
    }
    log.time = std::string(header[0]);
    if (!ParseInt32(header[1], log.version)) {
        SetError(error, "version header has no version number");
        return std::nullopt;
    }
    if (header.size() >= 3) log.type = ParsePackageType(header[2]);
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (IsBlank(lines[i])) continue;
        auto fields = SplitFields(lines[i], '|');
        VersionEntry entry;
        if (fields.size() < 3) {
            SetError(error, "line " + std::to_string(i + 1) + " has too few fields");
            return std::nullopt;
        }
        if (!ParseInt64(fields[1], entry.size) || entry.size < 0 ||
            !ParseUInt32(fields[2], entry.crc)) {
            SetError(error, "line " + std::to_string(i + 1) + " has a bad size or CRC");
            return std::nullopt;
        }
        if (!IsBundleFileName(fields[0])) {
            SetError(error, "line " + std::to_string(i + 1) +
                                " names a file outside the package: " + std::string(fields[0]));
            return std::nullopt;
        }
        if (!seen.insert(fields[0]).second) {
            SetError(error, "file listed twice: " + std::string(fields[0]));
            return std::nullopt;
        }
        entry.file = std::string(fields[0]);
        log.files.push_back(std::move(entry));
    }
    return log;
}

std::unordered_map<std::string, uint32_t> ParseCrcLog(std::string_view text) {
    std::unordered_map<std::string, uint32_t> out;
    for (auto line : SplitFields(text, '\n')) {
        if (IsBlank(line)) continue;
        auto fields = SplitFields(line, '|');
        uint32_t crc = 0;
        if (fields.size() != 3 || !ParseUInt32(fields[1], crc)) continue;
        out[std::string(fields[0])] = crc;
    }
    return out;
}

}  // namespace Tarqo
