// The decrypting assembly stream read the way an assembly loader reads (many small reads and
// seeks), against one whole-buffer decryption of the same bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/CryptoMgr.h"
#include "host/QnStream.h"

namespace {

constexpr const char* kKey = "0123456789abcdef";

const std::vector<uint8_t>& Encrypted() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> plain(512 * 1024);
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31 + 7);
        return *Quarn::Core::CryptoMgr::AesEncrypt(plain, kKey);
    }();
    return bytes;
}

// Reads the whole stream in chunks of the given size.
void BM_QnStreamChunkedRead(benchmark::State& state) {
    const auto chunk = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> buf(static_cast<size_t>(chunk));
    for (auto _ : state) {
        Quarn::Core::QnStream s(Encrypted(), kKey);
        int64_t total = 0;
        while (int32_t n = s.Read(buf, 0, chunk)) total += n;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Encrypted().size()));
}
BENCHMARK(BM_QnStreamChunkedRead)->Arg(4)->Arg(64)->Arg(4096);

// The baseline: one decryption of everything.
void BM_WholeBufferDecrypt(benchmark::State& state) {
    for (auto _ : state) {
        auto plain = Quarn::Core::CryptoMgr::AesDecrypt(Encrypted(), kKey);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Encrypted().size()));
}
BENCHMARK(BM_WholeBufferDecrypt);

}  // namespace
