// CRC-32 and XOR descrambling of bundle data against their baselines, on 64 MiB: the byte-at-a-time
// table loop and zlib's crc32 (the reflected CRC-32, a different polynomial order but the same
// work per byte), and memcpy of the same buffer.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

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

}  // namespace
