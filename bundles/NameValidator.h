// The one guard for every file name that comes from outside text (manifests, version files, CRC
// logs, package names) before it becomes part of a path. Pure; callable from any thread.
#pragma once

#include <string_view>

namespace Tarqo {

class NameValidator {
public:
    // True for a relative name whose parts, split at "/" and "\", are all non-empty and neither
    // "." nor "..", with no NUL anywhere, no leading separator and no drive prefix ("C:").
    static bool IsSafeRelativeName(std::string_view name);
};

}  // namespace Tarqo
