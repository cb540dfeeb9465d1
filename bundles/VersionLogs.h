// Reading of the package version file "VersionLogs.txt" and the log of downloaded files
// "CRCLog.txt", and the guard on bundle names that come from them. Pure; callable from any thread.
//
// "VersionLogs.txt": a header "time|version|type", then one "file|size|crc" line per bundle file;
// blank lines are skipped, fields after the third ignored, subfolders in names separated by "\".
// "CRCLog.txt": "file|crc|updateTime" lines, appended; the last line of a name wins.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tarqo {

// The package type of a version header; numbered as stored.
enum class BundlePackageType : int { Normal = 0, Encrypt = 1, Origin = 2 };

struct VersionEntry {
    std::string_view file;  // as listed, "\" between subfolders; a view into VersionLog::text
    int64_t size = 0;
    uint32_t crc = 0;
};

// A parsed version file. The names are not copied: the entries view the text, which the log (and
// every copy of it) keeps alive.
struct VersionLog {
    std::string time;
    int32_t version = 0;
    BundlePackageType type = BundlePackageType::Normal;
    std::shared_ptr<const std::string> text;
    std::vector<VersionEntry> files;  // in file order
};

// The text that stands for a copy that cannot be read: version 0, no files.
inline constexpr std::string_view kInitVersionLog = "INIT|0";

// Reads a version file. Nothing of a malformed file is used: a header with fewer than
// `headerFields` fields or a version that does not parse, a file line with fewer than three
// fields, a size or CRC that does not parse, a negative size, a name listed twice or a name that
// is not a safe bundle name (IsBundleFileName) all give nullopt, with the reason in `error`.
[[nodiscard]] std::optional<VersionLog> ParseVersionLog(std::string_view text, int headerFields,
                                                        std::string* error = nullptr);
// The same, keeping the given text instead of a copy of it.
[[nodiscard]] std::optional<VersionLog> ParseVersionLog(std::shared_ptr<const std::string> text,
                                                        int headerFields,
                                                        std::string* error = nullptr);

// Entries of a CRC log by its reading rules: lines of exactly three fields whose second field is
// an unsigned 32-bit number; other lines are ignored; a later line replaces an earlier one.
std::unordered_map<std::string, uint32_t> ParseCrcLog(std::string_view text);
// The same entries one by one, in file order (a later one replaces an earlier one of its name).
void ForEachCrcLogEntry(std::string_view text,
                        const std::function<void(std::string_view file, uint32_t crc)>& visit);

// "origin" exactly gives Origin; a boolean text gives Encrypt (true) or Normal (false); anything
// else Normal.
BundlePackageType ParsePackageType(std::string_view text);

// Number fields: surrounding white space and a leading sign are accepted.
[[nodiscard]] bool ParseInt32(std::string_view text, int32_t& out);
[[nodiscard]] bool ParseInt64(std::string_view text, int64_t& out);
[[nodiscard]] bool ParseUInt32(std::string_view text, uint32_t& out);

// True for a name that may be written inside a package folder: a safe relative name (no empty,
// "." or ".." part, no absolute or drive prefix, no NUL) that is not one of the package's own
// files at its top ("VersionLogs.txt", "CRCLog.txt" and the three manifests, in any letter case)
// and whose last part is not shaped like a durable write's temporary file.
bool IsBundleFileName(std::string_view file);

// The local form of a listed name: every "\" becomes "/".
std::string LocalBundleName(std::string_view file);

// Splits at `sep`, keeping empty fields.
std::vector<std::string_view> SplitFields(std::string_view text, char sep);

}  // namespace Tarqo
