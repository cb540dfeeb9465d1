// Test-fixture tool: writes a file encrypted with AES-ECB and PKCS7 padding under the UTF-8 bytes
// of a key text (the shipped form of the hot-update assembly).
//   quarn_test_encrypt <in> <out> <key>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "platform/crypto/crypto.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: quarn_test_encrypt <in> <out> <key>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<uint8_t> plain((std::istreambuf_iterator<char>(in)), {});
    try {
        auto cipher =
            crypto::AesEcbEncrypt(plain, crypto::AsBytes(argv[3]), crypto::Padding::PKCS7);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(cipher.data()),
                  static_cast<std::streamsize>(cipher.size()));
        if (!out) {
            std::cerr << "cannot write " << argv[2] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
