// Memory of a large listing: heap bytes per version-file entry that the fast update check needs at
// its peak and keeps in its result, and that the download holds once its chains have started.
// The package lists kEntries files; the shipped copy and the CRC log list them all, and half of
// them changed on the server, so half are scheduled. The server's version text per entry is
// reported beside them (the least a check holds while it reads that text).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>

#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/UpdateBundleDataInfo.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "tests/support/content_server.h"

namespace {

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

void* Counted(void* p) {
    if (!p) throw std::bad_alloc();
    const auto size = static_cast<int64_t>(malloc_usable_size(p));
    const int64_t live = gLive.fetch_add(size) + size;
    int64_t peak = gPeak.load(std::memory_order_relaxed);
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return p;
}
void Uncounted(void* p) noexcept {
    if (!p) return;
    gLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}
void* AlignedNew(std::size_t n, std::align_val_t a) {
    const auto al = static_cast<std::size_t>(a);
    return Counted(std::aligned_alloc(al, std::max(al, (n + al - 1) / al * al)));
}

}  // namespace

void* operator new(std::size_t n) {
    return Counted(std::malloc(n ? n : 1));
}
void* operator new[](std::size_t n) {
    return Counted(std::malloc(n ? n : 1));
}
void* operator new(std::size_t n, std::align_val_t a) {
    return AlignedNew(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AlignedNew(n, a);
}
void operator delete(void* p) noexcept {
    Uncounted(p);
}
void operator delete[](void* p) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Uncounted(p);
}

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 200000;
constexpr const char* kPackage = "Large";

// A name shaped like a real bundle path, longer than a short-string buffer.
std::string EntryName(int i) {
    return "assets\\group" + std::to_string(i % 97) + "\\bundle_" + std::to_string(i) + ".bundle";
}

struct ListingFixture {
    fs::path root;
    std::size_t textBytes = 0;
    std::unique_ptr<testsupport::ContentServer> server;

    ListingFixture() {
        root = fs::temp_directory_path() / ("quarn_bench_listing_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "server" / kPackage);
        fs::create_directories(root / "shipped" / kPackage);
        fs::create_directories(root / "hotfix" / kPackage);
        std::string served = "now|2|false\n", shipped = "then|1|false\n", logged;
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = EntryName(i);
            const std::string size = std::to_string(4096 + i % 1000);
            const uint32_t old = 1000u + static_cast<uint32_t>(i);
            const uint32_t now = i % 2 ? old : old + 7;  // every other file changed
            served += name + "|" + size + "|" + std::to_string(now) + "\n";
            shipped += name + "|" + size + "|" + std::to_string(old) + "\n";
            logged += name + "|" + std::to_string(old) + "|01/01/2027 00:00:00\n";
        }
        textBytes = served.size();
        std::ofstream(root / "server" / kPackage / "VersionLogs.txt") << served;
        std::ofstream(root / "shipped" / kPackage / "VersionLogs.txt") << shipped;
        std::ofstream(root / "hotfix" / kPackage / "CRCLog.txt") << logged;
        server = std::make_unique<testsupport::ContentServer>(root / "server");
    }
    ~ListingFixture() {
        server.reset();
        fs::remove_all(root);
    }
};

template <class T>
void Await(const T& t) {
    while (!t.IsCompleted()) {
        engine::Engine::Tick(0.001f);
        Tarqo::AssetComponent::Update();
        std::this_thread::yield();
    }
}

void BM_LargeListingMemory(benchmark::State& state) {
    ListingFixture f;
    engine::ScopedLogCapture quiet;
    Tarqo::AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Build;
    Tarqo::AssetComponentConfig::BundleServerUrl = f.server->BaseUrl();
    Tarqo::AssetComponentConfig::HotfixPath() = (f.root / "hotfix").string();
    Tarqo::AssetComponentConfig::LocalBundlePath() = (f.root / "shipped").string();
    Tarqo::AssetComponentConfig::ReDownLoadCount = 1;
    double peak = 0, kept = 0, download = 0;
    for (auto _ : state) {
        const int64_t base = gLive.load();
        gPeak.store(base);
        auto check = Tarqo::AssetComponent::CheckAllBundlePackageUpdate({{kPackage, false}});
        Await(check);
        auto info = check.GetResult();
        peak = static_cast<double>(gPeak.load() - base);
        kept = static_cast<double>(gLive.load() - base);
        if (info->NeedDownLoadBundleCount != kEntries / 2) {
            state.SkipWithError("the check scheduled the wrong number of files");
            break;
        }
        // The download queues its files and starts its chains inside the call.
        auto run = Tarqo::AssetComponent::DownLoadUpdate(info);
        download = static_cast<double>(gLive.load() - base) - kept;
        info->CancelUpdate();
        Await(run);
        // Chains still ending their attempts let go of the update within a few frames.
        for (int frame = 0; frame < 100000 && info.use_count() > 1; ++frame) {
            engine::Engine::Tick(0.001f);
            Tarqo::AssetComponent::Update();
            std::this_thread::yield();
        }
    }
    state.counters["text_B_per_entry"] = static_cast<double>(f.textBytes) / kEntries;
    state.counters["check_peak_B_per_entry"] = peak / kEntries;
    state.counters["check_kept_B_per_entry"] = kept / kEntries;
    state.counters["download_B_per_file"] = download / (kEntries / 2);
}
BENCHMARK(BM_LargeListingMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
