#include "bundles/VersionLogs.h"

#include "bundles/NameIndex.h"
#include "bundles/NameValidator.h"
#include "platform/runtime/durable_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>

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
    return ParseVersionLog(std::make_shared<const std::string>(text), headerFields, error);
}

namespace {

// The next line of `rest` (without its line feed), taken off `rest`; false at the end.
bool NextLine(std::string_view& rest, bool& more, std::string_view& line) {
    if (!more) return false;
    const std::size_t end = rest.find('\n');
    line = rest.substr(0, end);
    more = end != std::string_view::npos;
    rest = more ? rest.substr(end + 1) : std::string_view();
    return true;
}

// The first three "|" fields of a line; false when it has fewer.
bool FirstThreeFields(std::string_view line, std::string_view (&fields)[3], std::size_t* count) {
    std::size_t n = 0;
    for (;;) {
        const std::size_t end = line.find('|');
        if (n < 3) fields[n] = line.substr(0, end);
        ++n;
        if (end == std::string_view::npos) break;
        line.remove_prefix(end + 1);
    }
    if (count) *count = n;
    return n >= 3;
}

}  // namespace

std::optional<VersionLog> ParseVersionLog(std::shared_ptr<const std::string> text, int headerFields,
                                          std::string* error) {
    VersionLog log;
    std::string_view rest(*text);
    bool more = true;
    std::string_view line;
    (void)NextLine(rest, more, line);
    auto header = SplitFields(line, '|');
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
    log.files.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1);
    NameIndex seen;
    auto nameOf = [&log](uint32_t i) { return log.files[i].file; };
    for (std::size_t number = 2; NextLine(rest, more, line); ++number) {
        if (IsBlank(line)) continue;
        std::string_view fields[3];
        VersionEntry entry;
        if (!FirstThreeFields(line, fields, nullptr)) {
            SetError(error, "line " + std::to_string(number) + " has too few fields");
            return std::nullopt;
        }
        if (!ParseInt64(fields[1], entry.size) || entry.size < 0 ||
            !ParseUInt32(fields[2], entry.crc)) {
            SetError(error, "line " + std::to_string(number) + " has a bad size or CRC");
            return std::nullopt;
        }
        if (!IsBundleFileName(fields[0])) {
            SetError(error, "line " + std::to_string(number) +
                                " names a file outside the package: " + std::string(fields[0]));
            return std::nullopt;
        }
        entry.file = fields[0];
        log.files.push_back(entry);
        const auto at = static_cast<uint32_t>(log.files.size() - 1);
        if (seen.Insert(at, nameOf) != at) {
            SetError(error, "file listed twice: " + std::string(fields[0]));
            return std::nullopt;
        }
    }
    log.text = std::move(text);
    return log;
}

void ForEachCrcLogEntry(std::string_view text,
                        const std::function<void(std::string_view file, uint32_t crc)>& visit) {
    bool more = true;
    std::string_view line;
    while (NextLine(text, more, line)) {
        if (IsBlank(line)) continue;
        std::string_view fields[3];
        std::size_t count = 0;
        uint32_t crc = 0;
        if (!FirstThreeFields(line, fields, &count) || count != 3 || !ParseUInt32(fields[1], crc))
            continue;
        visit(fields[0], crc);
    }
}

std::unordered_map<std::string, uint32_t> ParseCrcLog(std::string_view text) {
    std::unordered_map<std::string, uint32_t> out;
    ForEachCrcLogEntry(text, [&out](std::string_view file, uint32_t crc) {
        out.insert_or_assign(std::string(file), crc);
    });
    return out;
}

}  // namespace Tarqo
