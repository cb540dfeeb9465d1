// The main of every bench program: Google Benchmark's usual run and table, then the ratio of each
// declared pair (ratio.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/ratio.h"

namespace benchratio {

namespace {

// Pairs are gathered before main runs, because QUARN_BENCH_RATIO initialises a static int through
// Declare; the list is built on first call, so the order of those initialisers doesn't matter.
// RatioReporter then keeps a Sample per benchmark name and repetition while passing each batch on
// to the console table. PrintRatios joins samples and pairs by name, so it has to come after the
// run.
std::vector<std::pair<std::string, std::string>>& Pairs() {
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
}

struct Sample {
    double items = 0;  // per second, 0 when not counted
    double bytes = 0;
    double seconds = 0;  // per iteration
};

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Aggregate rows such as mean and median are left out, and the zero test protects the
            // division by iterations below.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // Built from function name and arguments alone, so a run shown as
            // "BM_FairCurl/8/real_time" is stored under the declared "BM_FairCurl/8".
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Sample s;
            // What the bench chose to time: real (or manual) time when it asked for it.
            double total = run.run_name.time_type.empty() ? run.cpu_accumulated_time
                                                          : run.real_accumulated_time;
            s.seconds = total / static_cast<double>(run.iterations);
            if (auto it = run.counters.find("items_per_second"); it != run.counters.end())
                s.items = it->second.value;
            if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
                s.bytes = it->second.value;
            samples_[name][std::max<int64_t>(run.repetition_index, 0)] = s;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        for (const auto& [ours, anchor] : Pairs()) {
            auto a = samples_.find(ours);
            auto b = samples_.find(anchor);
            if (a == samples_.end() || b == samples_.end()) continue;  // filtered out or failed
            std::vector<double> ratios;
            // Repetitions are matched by index; one that is absent on either side is dropped, so n
            // can be lower than the number requested.
            for (const auto& [rep, x] : a->second) {
                auto y = b->second.find(rep);
                if (y == b->second.end()) continue;
                ratios.push_back(Ratio(x, y->second));
            }
            if (ratios.empty()) continue;
            std::sort(ratios.begin(), ratios.end());
            const size_t n = ratios.size();
            // With sorted ratios 0.9, 1.0, 1.2, 1.4 this is (1.0 + 1.2) / 2 = 1.1; with an odd
            // count it is the middle one.
            double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
            std::printf("ratio %s to anchor %s: min %.3fx, median %.3fx (%zu run%s)\n",
                        ours.c_str(), anchor.c_str(), ratios.front(), median, n, n == 1 ? "" : "s");
        }
        std::fflush(stdout);
    }

private:
    // A rate is used only when both sides counted it. Times are inverted: anchor 20 ms against
    // ours 10 ms gives 2. A zero time gives 0 instead of a division by zero.
    static double Ratio(const Sample& ours, const Sample& anchor) {
        if (ours.items > 0 && anchor.items > 0) return ours.items / anchor.items;
        if (ours.bytes > 0 && anchor.bytes > 0) return ours.bytes / anchor.bytes;
        return ours.seconds > 0 ? anchor.seconds / ours.seconds : 0;
    }

    // name -> repetition -> sample
    std::map<std::string, std::map<int64_t, Sample>> samples_;
};

}  // namespace

int Declare(std::string ours, std::string anchor) {
    Pairs().emplace_back(std::move(ours), std::move(anchor));
    return static_cast<int>(Pairs().size());
}

}  // namespace benchratio

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so a leftover argument ends the program before
    // anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
