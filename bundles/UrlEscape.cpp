#include "bundles/UrlEscape.h"

namespace Tarqo {

namespace {

bool StaysPlain(unsigned char b) {
    if (b < 0x20 || b > 0x7E) return false;
    if (b >= 0x21 && b <= 0x27) return false;
    if (b >= 0x3A && b <= 0x40) return false;
    if (b >= 0x5B && b <= 0x5E) return false;
    if (b >= 0x7B && b <= 0x7D) return false;
    return b != 0x2B && b != 0x2C && b != 0x2F && b != 0x60;
}

}  // namespace

std::string UrlEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b == ' ') {
            out.push_back('+');
        } else if (StaysPlain(b)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string PathJoin(std::string_view first, std::string_view second) {
    std::string out(first);
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(second);
    return out;
}

std::string BundleFileUrl(std::string_view serverUrl, std::string_view packageName,
                          std::string_view fileName) {
    std::string path;
    std::size_t start = 0;
    while (true) {
        std::size_t end = fileName.find('\\', start);
        if (!path.empty() || start > 0) path.push_back('/');
        path +=
            UrlEscape(fileName.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return PathJoin(PathJoin(serverUrl, packageName), path);
}

}  // namespace Tarqo
