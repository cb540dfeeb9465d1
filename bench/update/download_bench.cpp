// The update download against plain libcurl doing the same work, in one run: a few hundred bundle
// files of a few hundred KiB, built by the package builder and served by the loopback content
// server, fetched through AssetComponent::DownLoadUpdate (checked, written durably under temporary
// names, renamed, logged) and by the fair baseline below. The aim is a ratio of at least 0.95.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>

#include "apps/pack/PackageBuilder.h"
#include "bench/support/ratio.h"
#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/Crc32.h"
#include "bundles/UpdateBundleDataInfo.h"
#include "bundles/UrlEscape.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "tests/support/content_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 300;
constexpr std::size_t kFileBytes = 256 * 1024;
constexpr const char* kPackage = "Bench";

struct Fixture {
    fs::path root;
    std::unique_ptr<testsupport::ContentServer> server;
    struct File {
        std::string name;
        std::string url;
        std::size_t size = 0;
        uint32_t crc = 0;
    };
    std::vector<File> files;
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
            File file;
            file.name = e.path().filename().string();
            file.url = Tarqo::BundleFileUrl(server->BaseUrl(), kPackage, file.name);
            std::ifstream in(e.path(), std::ios::binary);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
            file.size = data.size();
            file.crc = Tarqo::Crc32Update(0xFFFFFFFFu, data.data(), data.size());
            bytes += static_cast<int64_t>(file.size);
            files.push_back(std::move(file));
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

// The fair baseline: the same URLs with the same chains, written the same way. A transfer thread
// drives `parallel` transfers on one multi handle, reserves each body by its Content-Length and
// takes its CRC as the bytes arrive; a second thread checks size and CRC, writes the file under a
// temporary name, renames it and appends a flushed log line; a chain starts its next transfer
// only once its file is written. That is the shape of the path measured above (transfer worker
// plus main thread), without its frames, tasks and messages.
struct PlainTransfer {
    const Fixture::File* file = nullptr;
    std::vector<uint8_t> body;
    uint32_t crc = 0xFFFFFFFFu;
    CURL* easy = nullptr;
};

size_t Keep(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<PlainTransfer*>(user);
    const size_t bytes = size * n;
    if (t->body.capacity() == 0) {
        curl_off_t length = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0) t->body.reserve(static_cast<size_t>(length));
    }
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    t->body.insert(t->body.end(), p, p + bytes);
    t->crc = Tarqo::Crc32Update(t->crc, p, bytes);
    return bytes;
}

bool WritePlain(const fs::path& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path.string() + ".part";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ::fsync(fd) == 0 && ok;  // durable, as the system's writes are
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) return false;
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    ok = ::fsync(dir) == 0;
    return ::close(dir) == 0 && ok;
}

void BM_FairCurl(benchmark::State& state) {
    auto& f = Shared();
    const std::size_t parallel = static_cast<std::size_t>(state.range(0));
    // One multi handle for the whole run keeps connections open, as the engine's worker does.
    static CURLM* multi = curl_multi_init();
    const fs::path folder = f.root / "plain";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder);
        state.ResumeTiming();
        std::FILE* log = std::fopen((folder / "CRCLog.txt").c_str(), "a");
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::unique_ptr<PlainTransfer>> received;
        std::size_t written = 0;  // files written since the transfer thread last looked
        bool failed = false;
        std::thread writer([&] {
            for (std::size_t done = 0; done < f.files.size(); ++done) {
                std::unique_ptr<PlainTransfer> t;
                {
                    std::unique_lock g(lock);
                    wake.wait(g, [&] { return !received.empty(); });
                    t = std::move(received.front());
                    received.pop_front();
                }
                bool ok = t->body.size() == t->file->size && t->crc == t->file->crc &&
                          WritePlain(folder / t->file->name, t->body);
                if (ok) {
                    std::fprintf(log, "%s|%u|now\n", t->file->name.c_str(), t->crc);
                    ok = std::fflush(log) == 0;
                }
                {
                    std::lock_guard g(lock);
                    failed = failed || !ok;
                    ++written;
                }
                curl_multi_wakeup(multi);
            }
        });
        std::size_t next = 0, running = 0;
        std::unordered_map<CURL*, std::unique_ptr<PlainTransfer>> active;
        auto add = [&] {
            auto t = std::make_unique<PlainTransfer>();
            t->file = &f.files[next++];
            t->easy = curl_easy_init();
            curl_easy_setopt(t->easy, CURLOPT_URL, t->file->url.c_str());
            curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, &Keep);
            curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, t.get());
            curl_multi_add_handle(multi, t->easy);
            active.emplace(t->easy, std::move(t));
            ++running;
        };
        while (next < f.files.size() && running < parallel) add();
        std::size_t finished = 0;
        while (finished < f.files.size()) {
            int still = 0;
            curl_multi_perform(multi, &still);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                auto t = std::move(it->second);
                active.erase(it);
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                if (msg->data.result != CURLE_OK) t->body.clear();
                std::lock_guard g(lock);
                received.push_back(std::move(t));
                wake.notify_one();
            }
            std::size_t newly = 0;
            {
                std::lock_guard g(lock);
                newly = std::exchange(written, 0);
            }
            finished += newly;
            running -= newly;
            while (next < f.files.size() && running < parallel) add();
            if (finished < f.files.size()) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        writer.join();
        std::fclose(log);
        if (failed) state.SkipWithError("a file was short, damaged or not written");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_FairCurl)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
QUARN_BENCH_RATIO("BM_DownLoadUpdate/8", "BM_FairCurl/8");

}  // namespace
