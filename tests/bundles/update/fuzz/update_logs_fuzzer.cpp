// Outside input of the update check: server and local version files and the CRC log. Nothing
// crashes; every accepted file name is a safe bundle name, listed once; an accepted version file
// written back out reads the same again.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "bundles/VersionLogs.h"
#include "tests/support/fuzz_check.h"

using testsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int headerFields : {2, 3}) {
        auto log = Tarqo::ParseVersionLog(text, headerFields);
        if (!log) continue;
        std::set<std::string> names;
        std::string again = log->time + "|" + std::to_string(log->version) + "|" +
                            (log->type == Tarqo::BundlePackageType::Origin    ? "origin"
                             : log->type == Tarqo::BundlePackageType::Encrypt ? "true"
                                                                              : "false");
        for (const auto& e : log->files) {
            Check(Tarqo::IsBundleFileName(e.file));
            Check(e.size >= 0);
            Check(names.emplace(e.file).second);
            again += "\n" + std::string(e.file) + "|" + std::to_string(e.size) + "|" +
                     std::to_string(e.crc);
        }
        if (log->time.find_first_of("|\n") == std::string::npos) {
            auto reread = Tarqo::ParseVersionLog(again, 3);
            Check(reread && reread->version == log->version && reread->type == log->type &&
                  reread->files.size() == log->files.size());
        }
    }
    for (const auto& [name, crc] : Tarqo::ParseCrcLog(text)) {
        Check(name.find('\n') == std::string::npos);
        (void)crc;
    }
    return 0;
}
