// quarn_pack <description> <source folder> <output folder>: builds a bundle package (the
// description format is in PackageBuilder.h). Exit status: 0 built, 1 not built (one message
// naming the path or the description line), 64 usage.
#include <cstdio>
#include <cstring>

#include "apps/pack/PackageBuilder.h"

namespace {

constexpr int kUsageStatus = 64;  // as the player's
constexpr const char* kUsage =
    "usage: %s <description> <source folder> <output folder>\n"
    "builds the package the description names into <output folder>/<package>/\n"
    "exit status: 0 built, 1 not built, 64 usage\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(kUsage, argv[0]);
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, kUsage, argv[0]);
        return kUsageStatus;
    }
    std::string error = pack::BuildPackage(argv[1], argv[2], argv[3]);
    if (!error.empty()) {
        std::fprintf(stderr, "quarn_pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
