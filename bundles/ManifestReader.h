// Reading of the package manifests ("FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"): a record
// is "<", at least one character, then the first ">" after it, all on one line; everything
// outside records is ignored. Pure; callable from any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tarqo {

class ManifestReader {
public:
    // Calls onRecord with the text between "<" and ">" of every record, in file order.
    static void ForEachRecord(std::string_view text,
                              const std::function<void(std::string_view)>& onRecord);
    // All record texts, in order.
    static std::vector<std::string_view> Records(std::string_view text);
    // Splits at "|", keeping empty fields ("a||" gives "a", "", "").
    static std::vector<std::string_view> SplitFields(std::string_view record);
};

}  // namespace Tarqo
