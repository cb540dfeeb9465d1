// A self-signed certificate for the TLS tests: its own trust anchor, for one subject alternative
// name, written as PEM files into a folder of its own that goes with the object.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

struct Certificate {
    // altName as the extension writes it: "IP:127.0.0.1", "DNS:example.invalid".
    explicit Certificate(const std::string& altName);
    ~Certificate();
    Certificate(const Certificate&) = delete;
    Certificate& operator=(const Certificate&) = delete;

    std::filesystem::path dir, cert, key;
};

}  // namespace testsupport
