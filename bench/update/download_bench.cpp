// The update download against plain libcurl, in one run: a few hundred bundle files of a few
// hundred KiB, built by the package builder and served by the loopback content server, fetched
// through AssetComponent::DownLoadUpdate (checked, written durably, logged) and by a bare libcurl
// multi loop with the same number of parallel transfers that writes each body durably the same way
// (runtime::ReplaceFile: temporary file, fsync, rename, folder fsync). Compare the two
// bytes_per_second figures; the aim is a ratio of at least 0.9.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "apps/pack/PackageBuilder.h"
#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/UpdateBundleDataInfo.h"
#include "bundles/UrlEscape.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/runtime/durable_file.h"
#include "tests/support/content_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 300;
constexpr std::size_t kFileBytes = 256 * 1024;
constexpr const char* kPackage = "Bench";

struct Fixture {
    fs::path root;
    std::unique_ptr<testsupport::ContentServer> server;
    std::vector<std::string> urls;
    int64_t bytes = 0;

    Fixture() {
        root = fs::temp_directory_path() / ("quarn_bench_update_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        std::mt19937_64 rng(7);
        std::ofstream desc(root / "src" / "package.txt");
        desc << "package|" << kPackage << "\nversion|2\n";
        for (int i = 0; i < kFiles; ++i) {
            std::string name = "b" + std::to_string(i);
            std::vector<char> data(kFileBytes);
            for (std::size_t k = 0; k + 8 <= data.size(); k += 8) {
                uint64_t v = rng();
                std::memcpy(data.data() + k, &v, 8);
            }
            std::ofstream(root / "src" / (name + ".bin"), std::ios::binary)
                .write(data.data(), static_cast<std::streamsize>(data.size()));
            desc << "bundle|" << name << ".bundle\nasset|Assets/" << name << ".bytes|" << name
                 << ".bin\nfile|Assets/" << name << ".bytes|" << name << ".bundle\n";
        }
        desc.close();
        std::string error =
            pack::BuildPackage(root / "src" / "package.txt", root / "src", root / "server");
        if (!error.empty()) throw std::runtime_error(error);
        server = std::make_unique<testsupport::ContentServer>(root / "server");
        for (const auto& e : fs::directory_iterator(root / "server" / kPackage)) {
            if (e.path().extension() != ".bundle") continue;
            urls.push_back(
                Tarqo::BundleFileUrl(server->BaseUrl(), kPackage, e.path().filename().string()));
            bytes += static_cast<int64_t>(fs::file_size(e.path()));
        }
    }
    ~Fixture() {
        server.reset();
        fs::remove_all(root);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Runs frames until the task completes.
template <class T>
T RunFrames(task::Task<T> t) {
    while (!t.IsCompleted()) {
        engine::Engine::Tick(0.001f);
        std::this_thread::yield();  // leave the core to the transfer threads between frames
    }
    return t.GetResult();
}

void BM_DownLoadUpdate(benchmark::State& state) {
    auto& f = Shared();
    engine::ScopedLogCapture quiet;  // keeps per-file messages off the terminal
    Tarqo::AssetComponentConfig::AssetLoadMode = Tarqo::AssetLoadMode::Build;
    Tarqo::AssetComponentConfig::BundleServerUrl = f.server->BaseUrl();
    Tarqo::AssetComponentConfig::LocalBundlePath() = (f.root / "shipped").string();
    Tarqo::AssetComponentConfig::MaxDownLoadCount = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(f.root / "hotfix");
        Tarqo::AssetComponentConfig::HotfixPath() = (f.root / "hotfix").string();
        auto info =
            RunFrames(Tarqo::AssetComponent::CheckAllBundlePackageUpdate({{kPackage, false}}));
        if (info->NeedDownLoadBundleCount != kFiles) state.SkipWithError("check found no update");
        state.ResumeTiming();
        RunFrames(Tarqo::AssetComponent::DownLoadUpdate(info));
        if (!info->FinishUpdate || info->Cancel) state.SkipWithError("download did not finish");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_DownLoadUpdate)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t Keep(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    body->append(data, size * n);
    return size * n;
}

// The baseline: the same URLs, `parallel` transfers at a time on one multi handle.
void BM_PlainCurl(benchmark::State& state) {
    auto& f = Shared();
    const std::size_t parallel = static_cast<std::size_t>(state.range(0));
    // One multi handle for the whole run keeps connections open, as the engine's worker does.
    static CURLM* multi = curl_multi_init();
    const fs::path out = f.root / "plain";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        std::vector<std::string> bodies(f.urls.size());
        std::size_t next = 0, running = 0;
        auto add = [&] {
            CURL* e = curl_easy_init();
            curl_easy_setopt(e, CURLOPT_URL, f.urls[next].c_str());
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Keep);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &bodies[next]);
            curl_easy_setopt(e, CURLOPT_PRIVATE, &bodies[next]);
            curl_multi_add_handle(multi, e);
            ++next;
            ++running;
        };
        while (next < f.urls.size() && running < parallel) add();
        while (running > 0) {
            int still = 0;
            curl_multi_perform(multi, &still);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                std::string* body = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &body);
                const auto index = static_cast<std::size_t>(body - bodies.data());
                if (!runtime::ReplaceFile((out / ("b" + std::to_string(index))).string(), *body))
                    state.SkipWithError("cannot write");
                curl_multi_remove_handle(multi, msg->easy_handle);
                curl_easy_cleanup(msg->easy_handle);
                --running;
                if (next < f.urls.size()) add();
            }
            if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        int64_t got = 0;
        for (const auto& b : bodies) got += static_cast<int64_t>(b.size());
        if (got != f.bytes) state.SkipWithError("short bodies");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_PlainCurl)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
