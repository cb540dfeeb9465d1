// The player's whole first download as a process, beside `curl -Z --parallel-max 8` fetching the
// same files to disk from the same loopback server in the same run: the sample package with extra
// bundle files (45 of 512 KiB, or 2,000 of 2 KiB), into a fresh data folder each time. The player
// also starts up, checks, registers the package and runs one frame of the game; curl only fetches.
// The aim is a ratio of at least 1 / 1.3.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/pack/PackageBuilder.h"
#include "bench/support/ratio.h"
#include "bundles/UrlEscape.h"
#include "tests/support/content_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program to its end with its output dropped; its exit status.
int RunQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The sample package Main with `count` extra bundle files of `bytes` random bytes each.
struct Package {
    fs::path root;
    std::unique_ptr<testsupport::ContentServer> server;
    fs::path curlConfig;  // one url and output pair per file of the package

    Package(int count, std::size_t bytes) {
        root = fs::temp_directory_path() /
               ("quarn_bench_whole_" + std::to_string(::getpid()) + "_" + std::to_string(count));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(QUARN_SAMPLE_STAGE, root / "src", fs::copy_options::recursive);
        std::ifstream sample(QUARN_SAMPLE_DESCRIPTION);
        std::stringstream desc;
        desc << sample.rdbuf();
        std::mt19937_64 rng(11);
        for (int i = 0; i < count; ++i) {
            const std::string name = "extra" + std::to_string(i);
            std::string data(bytes, '\0');
            for (auto& c : data) c = static_cast<char>(rng());
            std::ofstream(root / "src" / (name + ".bin"), std::ios::binary) << data;
            desc << "bundle|extra\\" << name << ".ab\nasset|Assets/Extra/" << name << ".bytes|"
                 << name << ".bin|bytes\nfile|Assets/Extra/" << name << ".bytes|extra\\" << name
                 << ".ab\n";
        }
        std::ofstream(root / "Main.pack") << desc.str();
        std::string error = pack::BuildPackage(root / "Main.pack", root / "src", root / "server");
        if (!error.empty()) throw std::runtime_error(error);
        server = std::make_unique<testsupport::ContentServer>(root / "server");
        curlConfig = root / "curl.txt";
        std::ofstream config(curlConfig);
        for (const auto& e : fs::recursive_directory_iterator(root / "server" / "Main")) {
            if (!e.is_regular_file()) continue;
            const std::string relative = fs::relative(e.path(), root / "server" / "Main").string();
            std::string listed = relative;
            for (auto& c : listed) c = c == '/' ? '\\' : c;
            config << "url = \"" << Tarqo::BundleFileUrl(server->BaseUrl(), "Main", listed)
                   << "\"\noutput = \"" << (root / "curl" / relative).string() << "\"\n";
        }
    }
    ~Package() {
        server.reset();
        fs::remove_all(root);
    }
};

Package& Of(int count) {
    static std::map<int, std::unique_ptr<Package>> packages;
    auto& p = packages[count];
    if (!p) p = std::make_unique<Package>(count, count > 100 ? 2048 : 512 * 1024);
    return *p;
}

void BM_WholeProcess_Player(benchmark::State& state) {
    Package& p = Of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(p.root / "data");
        state.ResumeTiming();
        int status = RunQuietly({QUARN_PLAYER, "--server", p.server->BaseUrl(), "--data",
                                 (p.root / "data").string(), "--shipped",
                                 (p.root / "none").string(), "--frames", "1"});
        if (status != 0) state.SkipWithError(("player exit " + std::to_string(status)).c_str());
    }
}

void BM_WholeProcess_Curl(benchmark::State& state) {
    Package& p = Of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(p.root / "curl");
        state.ResumeTiming();
        int status = RunQuietly({"/usr/bin/curl", "-s", "-Z", "--parallel-max", "8",
                                 "--create-dirs", "-K", p.curlConfig.string()});
        if (status != 0) state.SkipWithError(("curl exit " + std::to_string(status)).c_str());
    }
}

BENCHMARK(BM_WholeProcess_Player)->Arg(45)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeProcess_Curl)->Arg(45)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
QUARN_BENCH_RATIO("BM_WholeProcess_Player/45", "BM_WholeProcess_Curl/45");
QUARN_BENCH_RATIO("BM_WholeProcess_Player/2000", "BM_WholeProcess_Curl/2000");

}  // namespace
