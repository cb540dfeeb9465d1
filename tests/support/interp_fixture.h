// The interpreter fixture: a domain with an assembly of the fixtures (or a test's own) loaded.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/interp/interp.h"
#include "platform/runtime/stream.h"
#include "tests/support/files.h"

namespace testsupport {

inline void LoadAssemblyFile(interp::AppDomain& domain, const std::filesystem::path& assembly) {
    runtime::MemoryStream s(ReadFile(assembly), false);
    domain.LoadAssembly(s);
}

// A fresh domain with the assembly loaded.
inline std::shared_ptr<interp::AppDomain> DomainWith(const std::filesystem::path& assembly) {
    auto domain = interp::AppDomain::Create();
    LoadAssemblyFile(*domain, assembly);
    return domain;
}

}  // namespace testsupport
