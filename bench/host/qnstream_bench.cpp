// The decrypting assembly stream against one whole-buffer EVP decryption of the same bytes (the
// anchor):
// whole reads of a small and a large image, and an image read in chunks of 4, 64 and 4096 bytes,
// the way an assembly loader reads. Each run makes the stream the way the start-up does, from
// bytes it hands over.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <vector>

#include "bench/support/ratio.h"
#include "host/core/CryptoMgr.h"
#include "host/core/QnStream.h"
#include "platform/crypto/crypto.h"

namespace {

constexpr const char* kKey = "0123456789abcdef";
constexpr int64_t kSmall = 512 * 1024;
constexpr int64_t kLarge = 32 * 1024 * 1024;

// The encrypted image of a plain image of `size` bytes.
const std::vector<uint8_t>& Encrypted(int64_t size) {
    static std::map<int64_t, std::vector<uint8_t>> images;
    auto& bytes = images[size];
    if (bytes.empty()) {
        std::vector<uint8_t> plain(static_cast<size_t>(size));
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31 + 7);
        bytes = *Quarn::Core::CryptoMgr::AesEncrypt(plain, kKey);
    }
    return bytes;
}

// range(0): plain image bytes; range(1): bytes per read, 0 for one read of everything.
void BM_QnStreamRead(benchmark::State& state) {
    const auto& encrypted = Encrypted(state.range(0));
    const auto chunk = static_cast<int32_t>(state.range(1) ? state.range(1) : encrypted.size());
    std::vector<uint8_t> buf(static_cast<size_t>(chunk));
    // The start-up keeps its stream: the last one goes outside the timed part.
    std::optional<Quarn::Core::QnStream> s;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        std::vector<uint8_t> bytes = encrypted;  // what the start-up read from the package
        state.ResumeTiming();
        s.emplace(std::move(bytes), kKey);
        int64_t total = 0;
        while (int32_t n = s->Read(buf, 0, chunk)) total += n;
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(encrypted.size()));
}
BENCHMARK(BM_QnStreamRead)
    ->Args({kSmall, 0})
    ->Args({kLarge, 0})
    ->Args({kSmall, 4})
    ->Args({kSmall, 64})
    ->Args({kSmall, 4096});

// The anchor: one decryption of everything into a buffer that is already there.
void BM_WholeBufferDecrypt(benchmark::State& state) {
    const auto& encrypted = Encrypted(state.range(0));
    std::vector<uint8_t> plain(encrypted.size());
    for (auto _ : state) {
        crypto::AesEcbBlocks aes(crypto::AsBytes(kKey), false);
        aes.Transform(encrypted.data(), plain.data(), encrypted.size() / 16);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(encrypted.size()));
}
BENCHMARK(BM_WholeBufferDecrypt)->Arg(kSmall)->Arg(kLarge);

QUARN_BENCH_RATIO("BM_QnStreamRead/524288/0", "BM_WholeBufferDecrypt/524288");
QUARN_BENCH_RATIO("BM_QnStreamRead/33554432/0", "BM_WholeBufferDecrypt/33554432");
QUARN_BENCH_RATIO("BM_QnStreamRead/524288/4", "BM_WholeBufferDecrypt/524288");
QUARN_BENCH_RATIO("BM_QnStreamRead/524288/64", "BM_WholeBufferDecrypt/524288");
QUARN_BENCH_RATIO("BM_QnStreamRead/524288/4096", "BM_WholeBufferDecrypt/524288");

}  // namespace
