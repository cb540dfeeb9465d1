// The interpreter running compiled C# (bench/interp/Bench.cs), each case invoked through the
// domain in-process, beside Mono's interpreter on the same compiled program in the same run.
// Counters: mono_ns is Mono's time per call of the case, ratio is ours over Mono's (below 1 is
// faster). Without Mono the ratio is reported as unavailable in the label.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "apps/cil/CilRunner.h"
#include "platform/runtime/exception.h"

namespace {

struct Program {
    std::shared_ptr<interp::AppDomain> domain;
    interp::ITypePtr cases;
    std::string error;
};

Program& Loaded() {
    static Program program = [] {
        Program p;
        try {
            p.domain = cil::CreateDomain();
            cil::LoadFile(*p.domain, QUARN_BENCH_PROGRAM);
            p.cases = p.domain->GetType("Bench.Cases");
            if (!p.cases) p.error = "Bench.Cases not found";
        } catch (const runtime::ManagedError& e) {
            p.error = e.exception()->TypeName() + ": " + e.exception()->Message();
        }
        return p;
    }();
    return program;
}

struct MonoTime {
    double nsPerCall = 0;
    std::string unavailable;  // why there is no time
};

// Runs "mono --interpreter Bench.exe CASE ITERATIONS" once per case and keeps its answer.
const MonoTime& MonoTimeOf(const std::string& name, int iterations) {
    static std::map<std::string, MonoTime> times;
    if (auto it = times.find(name); it != times.end()) return it->second;
    MonoTime t;
    const std::string mono = QUARN_MONO;
    if (mono.empty() || access(mono.c_str(), X_OK) != 0) {
        t.unavailable = "mono not found";
    } else {
        const std::string command = mono + " --interpreter " + QUARN_BENCH_PROGRAM + " " + name +
                                    " " + std::to_string(iterations) + " 2>/dev/null";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
            const int status = pclose(pipe);
            std::istringstream line(output);
            std::string caseName;
            double ns = 0;
            if (status == 0 && (line >> caseName >> ns) && caseName == name && ns > 0)
                t.nsPerCall = ns;
            else
                t.unavailable = "mono gave no time (status " + std::to_string(status) + ")";
        } else {
            t.unavailable = "cannot start mono";
        }
    }
    return times.emplace(name, t).first->second;
}

void BM_Interp(benchmark::State& state, const char* name, int monoIterations) {
    Program& p = Loaded();
    if (!p.error.empty()) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    interp::IMethodPtr method = p.cases->GetMethod(name, 0);
    if (!method) {
        state.SkipWithError("case not found");
        return;
    }
    try {
        p.domain->Invoke(*method, nullptr, {});  // warms up and shows that the case runs
    } catch (const runtime::ManagedError& e) {
        // Mono's time still shows what the case costs there.
        const MonoTime& mono = MonoTimeOf(name, monoIterations);
        char monoText[64];
        std::snprintf(monoText, sizeof monoText, "; mono takes %.3f ms", mono.nsPerCall / 1e6);
        const std::string why = e.exception()->TypeName() + ": " + e.exception()->Message() +
                                (mono.unavailable.empty() ? monoText : "; " + mono.unavailable);
        state.SkipWithError(why.c_str());
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        runtime::Object result = p.domain->Invoke(*method, nullptr, {});
        benchmark::DoNotOptimize(result);
    }
    const double ours =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    const MonoTime& mono = MonoTimeOf(name, monoIterations);
    if (mono.unavailable.empty()) {
        state.counters["mono_ns"] = mono.nsPerCall;
        state.counters["ratio"] = ours / mono.nsPerCall;
    } else {
        state.SetLabel("ratio unavailable: " + mono.unavailable);
    }
}

// The Mono iteration counts keep each Mono run near a third of a second.
BENCHMARK_CAPTURE(BM_Interp, Fib27, "Fib27", 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interp, GameLoop, "GameLoop", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interp, VectorMath, "VectorMath", 60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interp, Closures, "Closures", 150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interp, Allocation, "Allocation", 60)->Unit(benchmark::kMillisecond);

}  // namespace
