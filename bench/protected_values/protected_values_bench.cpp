// Protected arithmetic and text against the plain-number baselines they stand in for (the ratio
// shows how many times slower the protected form is; the aim for an add is 3 ns).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/support/ratio.h"
#include "platform/runtime/culture.h"
#include "protected_values/QnValue.h"

namespace {

using Quarn::AntiCheat::QnDecimal;
using Quarn::AntiCheat::QnInt;

void PlainIntAdd(benchmark::State& state) {
    int32_t sum = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sum = sum + 3);
    }
}
BENCHMARK(PlainIntAdd);

void QnIntAdd(benchmark::State& state) {
    QnInt sum = 0;
    for (auto _ : state) {
        sum = sum + 3;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(QnIntAdd);

void QnIntRead(benchmark::State& state) {
    QnInt value = 12345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        int32_t v = value;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(QnIntRead);
QUARN_BENCH_RATIO("QnIntAdd", "PlainIntAdd");

void QnDecimalAdd(benchmark::State& state) {
    QnDecimal sum = 0;
    QnDecimal step = runtime::Parse<runtime::Decimal>("0.25");
    for (auto _ : state) {
        sum = sum + step;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(QnDecimalAdd);

void SnprintfG15(benchmark::State& state) {
    char buf[64];
    double v = 1.0 / 3.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.15g", v));
        v += 1e-3;
    }
}
BENCHMARK(SnprintfG15);

void FormatGeneral15(benchmark::State& state) {
    const auto& culture = runtime::CultureInfo::InvariantCulture();
    double v = 1.0 / 3.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(runtime::FormatGeneral(v, 15, culture));
        v += 1e-3;
    }
}
BENCHMARK(FormatGeneral15);
QUARN_BENCH_RATIO("FormatGeneral15", "SnprintfG15");

}  // namespace
