#include "bundles/NameValidator.h"

namespace Tarqo {

bool NameValidator::IsSafeRelativeName(std::string_view name) {
    if (name.empty()) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    // "C:" or "C:x" would leave the folder on a system that reads drive letters.
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    while (true) {
        size_t end = name.find_first_of("/\\", start);
        std::string_view part = name.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace Tarqo
