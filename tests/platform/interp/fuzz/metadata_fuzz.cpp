// Feeds arbitrary bytes to the metadata reader and reads every method body, every mapped field's
// data and the first user strings of whatever loads. Only BadImageFormatException (a managed
// error) is an accepted failure; the work per input is bounded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/interp/metadata/metadata.h"
#include "platform/runtime/exception.h"

namespace {

template <typename Fn>
void Tolerate(Fn&& fn) {
    try {
        fn();
    } catch (const runtime::ManagedError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!data) return 0;
    using namespace interp::metadata;
    Tolerate([&] {
        const ModuleInfo m = ReadModule(std::vector<uint8_t>(data, data + size));
        size_t budget = 4096;
        for (const TypeInfo& t : m.types) {
            for (const MethodInfo& method : t.methods) {
                if (budget-- == 0) return;
                Tolerate([&] {
                    MethodBodyInfo body = m.ReadMethodBody(method.rva);
                    for (const ExceptionClause& e : body.clauses) {
                        (void)body.code.at(e.handlerOffset + e.handlerLength - 1);
                    }
                });
            }
            for (const FieldInfo& f : t.fields) {
                if (f.rva == 0 || budget-- == 0) continue;
                size_t want = 16;
                if (f.type.typeDefIndex >= 0 &&
                    static_cast<size_t>(f.type.typeDefIndex) < m.types.size()) {
                    want = std::min<size_t>(m.types[f.type.typeDefIndex].classSize, 1 << 16);
                }
                Tolerate([&] { (void)m.FieldData(f.rva, want); });
            }
        }
        for (uint32_t offset = 1; offset < m.userStrings.size() && offset < 64; ++offset) {
            Tolerate([&] { (void)m.UserString16(offset); });
        }
    });
    return 0;
}
