// Writes the seed inputs of the method-body fuzz target: every body of the compiled fixture, in
// the target's input form, so that the seeds' tokens are those of the image the target rewrites;
// and a dictionary of the image's tokens behind the opcodes that take them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/platform/interp/fuzz/exec_fuzz_input.h"

namespace {
struct metadata_tokens {
    std::vector<std::vector<uint8_t>> opcodes;
    uint8_t table;
    size_t rows;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ASSEMBLY FOLDER DICTIONARY\n", argv[0]);
        return 2;
    }
    const interp::exectest::PatchableImage image(interp::exectest::ReadFileBytes(argv[1]));
    const interp::exectest::FuzzInput form(image.Module());
    std::filesystem::create_directories(argv[2]);
    int n = 0;
    for (const auto& t : image.Module().types) {
        for (const auto& m : t.methods) {
            if (m.rva == 0) continue;
            auto input = form.Encode(image.Module().ReadMethodBody(m.rva));
            if (!input) continue;
            const auto path =
                std::filesystem::path(argv[2]) / ("body-" + std::to_string(m.token & 0xFFFFFF));
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(input->data()),
                       static_cast<std::streamsize>(input->size()));
            ++n;
        }
    }
    // Generated-code inputs from a fixed sequence of choices, with the locals of the method the
    // target rewrites.
    auto write = [&](const std::string& name, const std::vector<uint8_t>& input) {
        std::ofstream(std::filesystem::path(argv[2]) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()),
                   static_cast<std::streamsize>(input.size()));
        ++n;
    };
    const auto patch =
        form.Encode(image.Module().ReadMethodBody(image.Method("ExecShapes.Bodies", "Patch").rva));
    uint32_t x = 12345;
    for (int k = 0; k < 16; ++k) {
        std::vector<uint8_t> input = {8, patch ? (*patch)[1] : uint8_t{0}, 9};
        for (int b = 0; b < 40 + 12 * k; ++b) {
            x = x * 1103515245u + 12345u;
            input.push_back(static_cast<uint8_t>(x >> 16));
        }
        write("generated-" + std::to_string(k), input);
    }

    // Opcodes (one or two bytes) and the token tables they take.
    const metadata_tokens tables[] = {
        {{{0x28}, {0x6F}, {0x73}, {0xFE, 0x06}, {0xFE, 0x07}, {0xD0}},
         0x06,
         image.Module().methodDefOwners.size()},
        {{{0x28}, {0x6F}, {0x73}, {0xFE, 0x06}}, 0x0A, image.Module().memberReferences.size()},
        {{{0x28}}, 0x2B, image.Module().methodSpecs.size()},
        {{{0x7B}, {0x7C}, {0x7D}, {0x7E}, {0x7F}, {0x80}, {0xD0}},
         0x04,
         image.Module().fieldOwners.size()},
        {{{0x8C},
          {0x74},
          {0x75},
          {0x8D},
          {0xA5},
          {0x79},
          {0x71},
          {0x81},
          {0xFE, 0x15},
          {0x8F},
          {0xA3},
          {0xA4}},
         0x02,
         image.Module().types.size()},
        {{{0x8C}, {0x74}, {0x75}, {0x8D}, {0xA5}, {0x71}, {0xFE, 0x15}},
         0x01,
         image.Module().typeReferences.size()},
        {{{0x8C}, {0x74}, {0x75}, {0x8D}, {0xA5}}, 0x1B, image.Module().typeSpecs.size()},
    };
    std::ofstream dict(argv[3]);
    auto entry = [&](std::vector<uint8_t> bytes) {
        dict << '"';
        for (uint8_t b : bytes) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            dict << hex;
        }
        dict << "\"\n";
    };
    for (const auto& t : tables) {
        for (uint32_t row = 1; row <= t.rows; ++row) {
            for (const auto& op : t.opcodes) {
                std::vector<uint8_t> bytes = op;
                for (int k = 0; k < 3; ++k) bytes.push_back(static_cast<uint8_t>(row >> (8 * k)));
                bytes.push_back(t.table);
                entry(bytes);
            }
        }
    }
    const auto& us = image.Module().userStrings;
    for (size_t at = 1; at < us.size();) {  // ldstr of each user string
        entry({0x72, static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8),
               static_cast<uint8_t>(at >> 16), 0x70});
        const size_t len = us[at];
        if (len & 0x80) break;  // long strings: the short ones are enough
        at += 1 + len;
    }
    std::printf("%d seeds\n", n);
    return 0;
}
