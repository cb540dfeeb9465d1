// Whole files read and written in one go, as bytes or as text; writing makes the folders first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();  // in one go: a byte-wise copy crawls under the sanitizers
    return std::move(text).str();
}
inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::string text = ReadText(p);
    return std::vector<uint8_t>(text.begin(), text.end());
}
inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}
inline void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    WriteText(p, std::string(bytes.begin(), bytes.end()));
}

}  // namespace testsupport
