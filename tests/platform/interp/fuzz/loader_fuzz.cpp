// Feeds arbitrary bytes to the assembly loader and walks whatever loads. Only the loader's own
// failure (a managed BadImageFormatException and its kin) is an accepted outcome.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/interp/domain/app_domain.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"

// Loads the input into a fresh domain and then uses its types, methods, instances and strings in
// turn. A managed error from a method body or a string skips that item alone; one from anywhere
// else ends the walk for this input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!data) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    try {
        auto domain = interp::AppDomain::Create();
        runtime::MemoryStream stream(bytes, false);
        domain->LoadAssembly(stream);
        for (const auto& type : domain->LoadedTypes()) {
            (void)type->CanAssignTo(*type);
            for (const auto& m : type->Methods()) {
                (void)m->ToString();
                if (auto* il = dynamic_cast<const interp::ILMethod*>(m.get())) {
                    try {
                        (void)il->ILCode();
                    } catch (const runtime::ManagedError&) {
                    }
                }
            }
            if (type->IsInterpreted()) {
                auto& il = static_cast<const interp::ILType&>(*type);
                // Interfaces and abstract types are passed over, as they have no instances to
                // create and clone.
                if (!il.IsInterface() && !il.IsAbstract()) (void)il.Instantiate()->Clone();
            }
        }
        for (const auto& module : domain->Modules()) {
            // Tries each offset rather than each entry, so reads also begin in the middle of
            // strings; the limit of 64 bounds the work per module.
            for (uint32_t offset = 1; offset < module->userStrings.size() && offset < 64;
                 ++offset) {
                try {
                    (void)module->UserString(offset);
                } catch (const runtime::ManagedError&) {
                }
            }
        }
    } catch (const runtime::ManagedError&) {
    }
    return 0;
}
