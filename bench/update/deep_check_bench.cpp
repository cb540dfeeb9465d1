// The deep update check (the CRC-32 of every local bundle file, read five at a time) against
// cksum over the same files, per file: 10,000 downloaded bundle files of 4 KiB whose CRCs all
// match the server's version file, so nothing is scheduled. The aim is at most twice cksum's
// time per file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "bench/support/ratio.h"
#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/Crc32.h"
#include "bundles/UpdateBundleDataInfo.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "tests/support/content_server.h"

// Times a full check of a package whose files are all present and matching, then one cksum process
// given the same paths. Both benchmarks share a fixture, built on first use, that writes the
// files, puts the same version text on the server and local sides, and starts the server. The
// check is a task driven by engine ticks from the benchmark's own thread, while cksum is spawned
// and waited for. Both count kFiles items per iteration, so their ratio compares files per second.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr std::size_t kFileBytes = 4096;
constexpr const char* kPackage = "Deep";

struct DeepFixture {
    fs::path root;
    std::vector<std::string> paths;
    std::unique_ptr<testsupport::ContentServer> server;

    DeepFixture() {
        root = fs::temp_directory_path() / ("quarn_bench_deep_" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path local = root / "hotfix" / kPackage;
        fs::create_directories(local);
        fs::create_directories(root / "server" / kPackage);
        // The fixed seed gives the same file contents on every run.
        std::mt19937_64 rng(3);
        std::string versions = "now|2|false\n";
        std::vector<uint8_t> data(kFileBytes);
        for (int i = 0; i < kFiles; ++i) {
            // Fills eight bytes at a time, which needs kFileBytes to be a multiple of 8 (4096 is
            // 512 steps); otherwise the last memcpy would run past the end.
            for (std::size_t k = 0; k < data.size(); k += 8) {
                uint64_t v = rng();
                std::memcpy(data.data() + k, &v, 8);
            }
            const std::string name = "b" + std::to_string(i) + ".bundle";
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything reads it.
            std::ofstream(local / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()),
                       static_cast<std::streamsize>(data.size()));
            paths.push_back((local / name).string());
            versions += name + "|" + std::to_string(kFileBytes) + "|" +
                        std::to_string(Tarqo::Crc32Update(0xFFFFFFFFu, data.data(), data.size())) +
                        "\n";
        }
        std::ofstream(root / "server" / kPackage / "VersionLogs.txt") << versions;
        std::ofstream(local / "VersionLogs.txt") << versions;
        server = std::make_unique<testsupport::ContentServer>(root / "server");
    }
    ~DeepFixture() {
        // The server goes first, so it is not left serving a folder that is being deleted.
        server.reset();
        fs::remove_all(root);
    }
};

DeepFixture& Deep() {
    static DeepFixture fixture;
    return fixture;
}

void BM_DeepCheck(benchmark::State& state) {
    auto& f = Deep();
    engine::ScopedLogCapture quiet;
    Tarqo::AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Build;
    Tarqo::AssetComponentConfig::BundleServerUrl = f.server->BaseUrl();
    Tarqo::AssetComponentConfig::HotfixPath() = (f.root / "hotfix").string();
    // The fixture never creates this folder, so the files can only be found under hotfix.
    Tarqo::AssetComponentConfig::LocalBundlePath() = (f.root / "shipped").string();
    for (auto _ : state) {
        auto check = Tarqo::AssetComponent::CheckAllBundlePackageUpdate({{kPackage, true}});
        while (!check.IsCompleted()) {
            engine::Engine::Tick(0.001f);
            std::this_thread::yield();  // leave the core to the reading threads between frames
        }
        auto info = check.GetResult();
        // A file to fetch would mean the run measured something other than a clean match. The
        // error also makes RatioReporter drop the run, so it can't enter a ratio.
        if (info->NeedUpdate) state.SkipWithError("the check found files to fetch");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
// Wall time is needed because the reading is done on other threads, which the benchmark thread's
// CPU time would miss; the same holds for the cksum child process.
BENCHMARK(BM_DeepCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: one cksum process over the same files.
void BM_Cksum(benchmark::State& state) {
    auto& f = Deep();
    // The pointers refer to strings owned by the static fixture, so they stay valid for every
    // spawn; the closing null ends the list.
    std::vector<char*> argv{const_cast<char*>("cksum")};
    for (auto& p : f.paths) argv.push_back(p.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "cksum", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start cksum");
            // Leaves the loop but still reaches the destroy call below.
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("cksum failed");
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Cksum)->Unit(benchmark::kMillisecond)->UseRealTime();
QUARN_BENCH_RATIO("BM_DeepCheck", "BM_Cksum");

}  // namespace
