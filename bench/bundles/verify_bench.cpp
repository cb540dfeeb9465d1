// CRC-32 and XOR descrambling of bundle data against their limits, on 64 MiB (beyond the caches):
// GetCRC32 against reading the memory once (wide loads, nothing else), the XOR descrambling
// against memcpy (each reads and writes every byte once). Shown beside them: each CRC form the
// CPU may lack, the byte-at-a-time table loop, and zlib's crc32 (the reflected CRC-32, a
// different bit order but the same work per byte).
#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/support/ratio.h"
#include "bundles/Crc32.h"
#include "bundles/VerifyHelper.h"

namespace {

constexpr size_t kSize = 64u << 20;

const std::vector<uint8_t>& Data() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(kSize);
        std::mt19937_64 rng(1);
        for (size_t i = 0; i < kSize; i += 8) {
            uint64_t v = rng();
            std::memcpy(d.data() + i, &v, 8);
        }
        return d;
    }();
    return data;
}

void BM_GetCRC32(benchmark::State& state) {
    const auto& d = Data();
    for (auto _ : state) benchmark::DoNotOptimize(Tarqo::VerifyHelper::GetCRC32(d));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_GetCRC32)->Unit(benchmark::kMillisecond);

// The anchor: every byte read once, 32 bytes a load, four loads in flight.
__attribute__((target("avx2"))) uint64_t ReadAll(const uint8_t* p, size_t n) {
    __m256i a = _mm256_setzero_si256(), b = a, c = a, d = a;
    for (size_t i = 0; i + 128 <= n; i += 128) {
        a = _mm256_or_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
        b = _mm256_or_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)));
        c = _mm256_or_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64)));
        d = _mm256_or_si256(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96)));
    }
    __m256i all = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    return static_cast<uint64_t>(_mm256_extract_epi64(all, 0) | _mm256_extract_epi64(all, 3));
}

void BM_MemoryRead(benchmark::State& state) {
    const auto& d = Data();
    if (!__builtin_cpu_supports("avx2")) state.SkipWithError("no AVX2 for the wide loads");
    for (auto _ : state) benchmark::DoNotOptimize(ReadAll(d.data(), d.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_MemoryRead)->Unit(benchmark::kMillisecond);
QUARN_BENCH_RATIO("BM_GetCRC32", "BM_MemoryRead");

void BM_Crc32Path(benchmark::State& state) {
    const auto path = static_cast<Tarqo::Crc32Path>(state.range(0));
    if (!Tarqo::Crc32PathAvailable(path)) state.SkipWithError("the CPU lacks this form");
    const auto& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(Tarqo::Crc32With(path, 0xFFFFFFFFu, d.data(), d.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
// 1: carry-less multiplication 64 bytes a step; 2: the wide form, 256 bytes a step.
BENCHMARK(BM_Crc32Path)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The table form used where carry-less multiplication is missing.
void BM_Crc32Sliced(benchmark::State& state) {
    const auto& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(Tarqo::Crc32Sliced(0xFFFFFFFFu, d.data(), d.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Crc32Sliced)->Unit(benchmark::kMillisecond);

void BM_Crc32ByteLoop(benchmark::State& state) {
    const auto& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(Tarqo::Crc32Bytewise(0xFFFFFFFFu, d.data(), d.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Crc32ByteLoop)->Unit(benchmark::kMillisecond);

void BM_ZlibCrc32(benchmark::State& state) {
    const auto& d = Data();
    for (auto _ : state) benchmark::DoNotOptimize(crc32_z(0, d.data(), d.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond);

void BM_XorDescramble(benchmark::State& state) {
    std::vector<uint8_t> buf = Data();
    const std::u16string key = u"package-key-16ch";
    for (auto _ : state) {
        Tarqo::XorScramble(buf, key);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_XorDescramble)->Unit(benchmark::kMillisecond);

// In place XOR reads and writes each byte once, like a copy from one buffer to another.
void BM_Memcpy(benchmark::State& state) {
    const auto& src = Data();
    std::vector<uint8_t> dst(kSize);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
QUARN_BENCH_RATIO("BM_XorDescramble", "BM_Memcpy");

}  // namespace
