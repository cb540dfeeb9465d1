// URL building of the update download: the engine's escaping of one URL part and the join of
// server base URL, package name and file parts. Pure; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace Tarqo {

// Escapes UTF-8 text as the server sees it: a space becomes "+"; control bytes, bytes above
// 0x7E and the reserved characters become "%" and two lower-case hex digits; letters, digits
// and "(", ")", "*", "-", ".", "_", "~" stay.
std::string UrlEscape(std::string_view text);

// Joins two location parts with "/", unless the first is empty or already ends with "/".
std::string PathJoin(std::string_view first, std::string_view second);

// The server address of a package file whose name separates subfolders with "\": base URL,
// package name, then each name part escaped, joined with "/".
std::string BundleFileUrl(std::string_view serverUrl, std::string_view packageName,
                          std::string_view fileName);

}  // namespace Tarqo
