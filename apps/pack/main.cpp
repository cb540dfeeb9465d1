// quarn_pack <description> <source folder> <output folder>: builds a bundle package (the
// description format is in PackageBuilder.h).
// quarn_pack --encrypt <key> <plain file> <output file>: encrypts a hot-update assembly the way
// the start-up decrypts it (AES-ECB, PKCS7, the 16-character key), for packing as bytes.
// Exit status: 0 done, 1 not done (one message naming the path or the description line), 64 usage.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/pack/PackageBuilder.h"
#include "host/core/DllMgr.h"
#include "platform/runtime/durable_file.h"
#include "platform/runtime/exception.h"

namespace {

[[nodiscard]] int Encrypt(const std::string& key, const std::string& in, const std::string& out) {
    std::ifstream source(in, std::ios::binary);
    if (!source) {
        std::fprintf(stderr, "quarn_pack: cannot read %s\n", in.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(source),
                               std::istreambuf_iterator<char>()};
    try {
        Quarn::Core::DllMgr::SimulateEncryption(bytes, key);
    } catch (...) {
        auto error = runtime::FromCurrentException();
        std::fprintf(stderr, "quarn_pack: %s\n", error ? error->Message().c_str() : "bad key");
        return 1;
    }
    if (!runtime::ReplaceFile(out, std::span<const uint8_t>(bytes))) {
        std::fprintf(stderr, "quarn_pack: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

namespace {

constexpr int kUsageStatus = 64;  // as the player's
constexpr const char* kUsage =
    "usage: %s <description> <source folder> <output folder>\n"
    "       %s --encrypt <16-character key> <plain file> <output file>\n"
    "builds the package the description names into <output folder>/<package>/, or encrypts a\n"
    "hot-update assembly for packing\n"
    "exit status: 0 done, 1 not done, 64 usage\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(kUsage, argv[0], argv[0]);
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "--encrypt") return Encrypt(argv[2], argv[3], argv[4]);
    if (argc != 4) {
        std::fprintf(stderr, kUsage, argv[0], argv[0]);
        return kUsageStatus;
    }
    std::string error = pack::BuildPackage(argv[1], argv[2], argv[3]);
    if (!error.empty()) {
        std::fprintf(stderr, "quarn_pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
