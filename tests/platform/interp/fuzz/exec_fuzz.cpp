// Runs mutated method bodies: the input becomes the body of ExecShapes.Bodies.Patch in a copy of
// the compiled fixture, which is loaded and called under a step limit. A managed exception is an
// accepted outcome; a crash, a sanitizer report, another C++ exception or a hang is a finding.
//
// The input's form is in exec_fuzz_input.h; the seeds are the fixture's own bodies in that form,
// written during the build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/interp/domain/executor.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"
#include "tests/platform/interp/fuzz/exec_fuzz_input.h"

namespace {

using interp::exectest::Body;
using interp::exectest::PatchableImage;

struct Fixture {
    PatchableImage image{interp::exectest::ReadFileBytes(QUARN_EXEC_SHAPES)};
    const interp::metadata::MethodInfo& patch = image.Method("ExecShapes.Bodies", "Patch");
    interp::exectest::FuzzInput form{image.Module()};
};

const Fixture& Shapes() {
    static const Fixture f;
    return f;
}

constexpr int64_t kSteps = 20000;

}  // namespace

// libFuzzer reads its flags after this: the dictionary of the image's tokens joins them unless
// one is given, so that mutations write calls, field accesses and casts the image can resolve.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-dict=", 6) == 0) return 0;
    }
    static std::string flag = std::string("-dict=") + QUARN_EXEC_DICT;
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, flag.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!data) return 0;
    const Fixture& f = Shapes();
    std::optional<Body> decoded = f.form.Decode(data, size);
    if (!decoded) return 0;
    Body& body = *decoded;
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
    } catch (const runtime::ManagedError& e) {
        if (std::getenv("QUARN_FUZZ_VERBOSE"))  // what an input ends in, when triaging
            std::fprintf(stderr, "%s: %s\n", e.exception()->TypeName().c_str(),
                         e.exception()->Message().c_str());
    }
    interp::SetStepLimitForTesting(-1);
    return 0;
}
