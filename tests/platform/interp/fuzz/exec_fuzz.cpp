// Runs mutated method bodies: the input becomes the body of ExecShapes.Bodies.Patch in a copy of
// the compiled fixture, which is loaded and called under a step limit. A managed exception is an
// accepted outcome; a crash, a sanitizer report, another C++ exception or a hang is a finding.
//
// Input: max stack, the locals signature (0: none, else one of the module's), flags (bit 0
// init-locals, bits 1-2 the number of exception clauses), six bytes per clause (kind, try offset
// and length, handler offset and length, the caught type or the filter's offset), then the code.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/interp/executor.h"
#include "platform/interp/interp.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"
#include "tests/platform/interp/exec_image.h"

namespace {

using interp::exectest::Body;
using interp::exectest::PatchableImage;
namespace metadata = interp::metadata;

struct Fixture {
    PatchableImage image{interp::exectest::ReadFileBytes(QUARN_EXEC_SHAPES)};
    const metadata::MethodInfo& patch = image.Method("ExecShapes.Bodies", "Patch");
    std::vector<uint32_t> locals;      // StandAloneSig tokens of local signatures
    std::vector<uint32_t> typeTokens;  // TypeDef and TypeRef tokens

    Fixture() {
        const metadata::ModuleInfo& m = image.Module();
        for (size_t r = 0; r < m.standAloneKinds.size(); ++r) {
            if (m.standAloneKinds[r] == 0x07)
                locals.push_back(0x11000000u | static_cast<uint32_t>(r + 1));
        }
        for (size_t r = 1; r <= m.types.size(); ++r)
            typeTokens.push_back(0x02000000u | static_cast<uint32_t>(r));
        for (size_t r = 1; r <= m.typeReferences.size(); ++r)
            typeTokens.push_back(0x01000000u | static_cast<uint32_t>(r));
    }
};

const Fixture& Shapes() {
    static const Fixture f;
    return f;
}

constexpr int64_t kSteps = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!data || size < 3) return 0;
    const Fixture& f = Shapes();
    Body body;
    body.maxStack = data[0];
    body.localsToken =
        data[1] % (f.locals.size() + 1) == 0 ? 0 : f.locals[data[1] % (f.locals.size() + 1) - 1];
    body.initLocals = data[2] & 1;
    size_t at = 3;
    const unsigned clauses = (data[2] >> 1) & 3;
    for (unsigned k = 0; k < clauses && at + 6 <= size; ++k, at += 6) {
        const uint8_t* c = data + at;
        static const uint32_t kinds[] = {
            metadata::ExceptionClause::Catch, metadata::ExceptionClause::Filter,
            metadata::ExceptionClause::Finally, metadata::ExceptionClause::Fault};
        metadata::ExceptionClause e;
        e.kind = kinds[c[0] & 3];
        e.tryOffset = c[1];
        e.tryLength = c[2];
        e.handlerOffset = c[3];
        e.handlerLength = c[4];
        e.classToken = f.typeTokens[c[5] % f.typeTokens.size()];
        e.filterOffset = c[5];
        body.clauses.push_back(e);
    }
    body.code.assign(data + at, data + size);
    while (!body.code.empty() && PatchableImage::Size(f.patch.rva, body) > f.image.Room(f.patch))
        body.code.pop_back();
    std::vector<uint8_t> image = f.image.WithBody(f.patch, body);

    auto domain = interp::AppDomain::Create();
    try {
        runtime::MemoryStream s(image, false);
        domain->LoadAssembly(s);
    } catch (const runtime::ManagedError&) {
        return 0;  // the clause table did not pass the reader
    }
    interp::SetStepLimitForTesting(kSteps);
    try {
        interp::ITypePtr pair = domain->GetType("ExecShapes.Pair");
        runtime::Object node = domain->Instantiate("ExecShapes.Node");
        auto ints = std::make_shared<interp::ManagedArray>(std::string("System.Int32"), 3);
        domain->Invoke(
            "ExecShapes.Bodies", "Patch", nullptr,
            {runtime::Box(int32_t{1}), runtime::Box(int64_t{2}), runtime::Box(3.0),
             runtime::Box(std::string("s")), node, domain->CreateDefaultInstance(*pair), ints});
    } catch (const runtime::ManagedError&) {
    }
    interp::SetStepLimitForTesting(-1);
    return 0;
}
