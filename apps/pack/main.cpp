// quarn_pack <description> <source folder> <output folder>: builds a bundle package.
// quarn_pack --encrypt <key> <plain file> <output file>: encrypts a hot-update assembly the way
// the start-up decrypts it (AES-ECB, PKCS7, the 16-character key), for packing as bytes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/pack/PackageBuilder.h"
#include "host/DllMgr.h"
#include "platform/runtime/exception.h"

namespace {

int Encrypt(const std::string& key, const std::string& in, const std::string& out) {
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
    std::ofstream target(out, std::ios::binary | std::ios::trunc);
    target.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    if (!target.flush()) {
        std::fprintf(stderr, "quarn_pack: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--encrypt") return Encrypt(argv[2], argv[3], argv[4]);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s <description> <source folder> <output folder>\n"
                     "       %s --encrypt <16-character key> <plain file> <output file>\n",
                     argv[0], argv[0]);
        return 2;
    }
    std::string error = pack::BuildPackage(argv[1], argv[2], argv[3]);
    if (!error.empty()) {
        std::fprintf(stderr, "quarn_pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
