// Length of a key text as the runtime counts characters (UTF-16 code units of the UTF-8 text),
// shared by the checks that demand a 16-character key.
#pragma once

#include <cstddef>
#include <string_view>

namespace Quarn::Core::detail {

inline size_t KeyTextLength(std::string_view utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if ((b & 0xC0) == 0x80) continue;  // continuation byte
        units += (b >= 0xF0) ? 2 : 1;      // four-byte forms are surrogate pairs
    }
    return units;
}

}  // namespace Quarn::Core::detail
