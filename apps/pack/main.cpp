// quarn_pack <description> <source folder> <output folder>: builds a bundle package.
#include <cstdio>

#include "apps/pack/PackageBuilder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <description> <source folder> <output folder>\n", argv[0]);
        return 2;
    }
    std::string error = pack::BuildPackage(argv[1], argv[2], argv[3]);
    if (!error.empty()) {
        std::fprintf(stderr, "quarn_pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
