// The interpreter fixture: a domain with an assembly of the fixtures (or a test's own) loaded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/stream.h"
#include "tests/support/files.h"

namespace testsupport {

// The bytes of an assembly file; the test fails when there is no such file, so that a fixture
// the build did not make is named rather than read as an empty image.
inline std::vector<uint8_t> AssemblyBytes(const std::filesystem::path& assembly) {
    EXPECT_TRUE(std::filesystem::is_regular_file(assembly)) << assembly;
    return ReadFile(assembly);
}

inline void LoadAssemblyFile(interp::AppDomain& domain, const std::filesystem::path& assembly) {
    runtime::MemoryStream s(AssemblyBytes(assembly), false);
    domain.LoadAssembly(s);
}

// A fresh domain with the assembly loaded.
inline std::shared_ptr<interp::AppDomain> DomainWith(const std::filesystem::path& assembly) {
    auto domain = interp::AppDomain::Create();
    LoadAssemblyFile(*domain, assembly);
    return domain;
}

}  // namespace testsupport
