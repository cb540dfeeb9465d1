// Outside input of the bundle manager: manifest texts and bundle containers. The manifest scanner
// is checked against the record expression itself (a lazy "<([^\n]+?)>"), the container reader
// against its writer, and every name that a reader accepts against the name validator's rules.
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "bundles/ManifestReader.h"
#include "bundles/NameValidator.h"
#include "platform/engine/asset_bundle_format.h"
#include "tests/support/fuzz_check.h"

using testsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto records = Tarqo::ManifestReader::Records(text);
    if (size <= 2048) {
        static const std::regex expression("<([^\\n]+?)>");
        std::vector<std::string> expected;
        std::string s(text);
        for (auto it = std::sregex_iterator(s.begin(), s.end(), expression);
             it != std::sregex_iterator(); ++it)
            expected.push_back((*it)[1].str());
        Check(expected.size() == records.size());
        for (size_t i = 0; i < records.size(); ++i) Check(expected[i] == records[i]);
    }
    for (auto r : records) {
        auto fields = Tarqo::ManifestReader::SplitFields(r);
        std::string joined;
        for (size_t i = 0; i < fields.size(); ++i)
            joined += (i ? "|" : "") + std::string(fields[i]);
        Check(joined == r);
        for (auto f : fields) {
            if (!Tarqo::NameValidator::IsSafeRelativeName(f)) continue;
            Check(!f.empty() && f.find('\0') == std::string_view::npos && f[0] != '/' &&
                  f[0] != '\\');
            size_t start = 0;
            while (start <= f.size()) {
                size_t end = f.find_first_of("/\\", start);
                auto part = f.substr(start, end == std::string_view::npos ? end : end - start);
                Check(!part.empty() && part != "." && part != "..");
                if (end == std::string_view::npos) break;
                start = end + 1;
            }
        }
    }

    if (auto entries = engine::BundleFormat::Read(std::span<const uint8_t>(data, size))) {
        auto again = engine::BundleFormat::Write(*entries);
        Check(again.size() == size && std::equal(again.begin(), again.end(), data));
    }
    return 0;
}
