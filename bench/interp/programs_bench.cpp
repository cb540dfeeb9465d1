// Whole programs of the kind the benchmark game measures (bench/interp/programs/*.cs), each run
// as its own process by quarn_cil and by `mono --interpreter` on the same compiled assembly, in
// the same run. Each iteration is one process; the time is its wall time, and peak_rss_kib is the
// largest resident set of the runs. A run whose output differs from Mono's is an error, so a
// faster wrong answer cannot pass for speed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ratio.h"

namespace {

struct Run {
    bool ok = false;
    std::string output;
    double seconds = 0;
    long peakKib = 0;
    std::string error;
};

// Runs argv with standard output into a temporary file; the child's own peak RSS comes from
// wait4, so the bench's memory is not counted.
Run RunProcess(const std::vector<std::string>& argv) {
    Run run;
    char path[] = "/tmp/quarn-bench-XXXXXX";
    const int out = mkstemp(path);
    if (out < 0) {
        run.error = "cannot make a temporary file";
        return run;
    }
    unlink(path);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out, STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        close(out);
        run.error = "cannot run " + argv[0];
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKib = usage.ru_maxrss;
    lseek(out, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
    close(out);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) run.error = argv[0] + " failed (status " + std::to_string(status) + ")";
    return run;
}

std::string Program(const char* name) {
    return std::string(QUARN_BENCH_PROGRAMS) + "/" + name + ".exe";
}

// Mono's output of each program, the answer both runners must print.
const std::string& Expected(const char* name, const char* size) {
    static std::map<std::string, std::string> answers;
    auto it = answers.find(name);
    if (it == answers.end()) {
        Run r = RunProcess({QUARN_MONO, Program(name), size});
        it = answers.emplace(name, r.ok ? r.output : std::string()).first;
    }
    return it->second;
}

void BM_Program(benchmark::State& state, const char* runner, const char* name, const char* size) {
    const bool mono = std::string(runner) == "mono";
    if (std::string(QUARN_MONO).empty() || access(QUARN_MONO, X_OK) != 0) {
        state.SkipWithError("mono not found");
        return;
    }
    const std::string& expected = Expected(name, size);
    if (expected.empty()) {
        state.SkipWithError("mono did not run the program");
        return;
    }
    std::vector<std::string> argv =
        mono ? std::vector<std::string>{QUARN_MONO, "--interpreter", Program(name), size}
             : std::vector<std::string>{QUARN_CIL, Program(name), size};
    long peak = 0;
    for (auto _ : state) {
        Run r = RunProcess(argv);
        if (!r.ok || r.output != expected) {
            state.SkipWithError(
                (r.ok ? std::string("output differs from mono's") : r.error).c_str());
            return;
        }
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakKib);
    }
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
}

#define QUARN_PROGRAM(name, size)                                     \
    BENCHMARK_CAPTURE(BM_Program, name##_quarn, "quarn", #name, size) \
        ->UseManualTime()                                             \
        ->Unit(benchmark::kMillisecond)                               \
        ->Iterations(3);                                              \
    BENCHMARK_CAPTURE(BM_Program, name##_mono, "mono", #name, size)   \
        ->UseManualTime()                                             \
        ->Unit(benchmark::kMillisecond)                               \
        ->Iterations(3);                                              \
    QUARN_BENCH_RATIO("BM_Program/" #name "_quarn", "BM_Program/" #name "_mono")

QUARN_PROGRAM(BinaryTrees, "16");
QUARN_PROGRAM(BinaryTreesStruct, "16");
QUARN_PROGRAM(Fannkuch, "10");
QUARN_PROGRAM(NBody, "500000");
QUARN_PROGRAM(SpectralNorm, "500");

}  // namespace
