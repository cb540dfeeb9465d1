// The player's start-up against the loopback content server: how long it waits, and what its exit
// status says about a download or a package that failed.
#include "apps/player/ContentUpdate.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "bundles/AssetComponent.h"
#include "bundles/AssetComponentConfig.h"
#include "bundles/DownloadBundleHelper.h"
#include "host/core/InitQuarn.h"
#include "host/update/Updater.h"
#include "platform/engine/engine.h"
#include "platform/runtime/durable_file.h"
#include "services/core/Loom.h"
#include "services/core/Tools.h"
#include "tests/support/bundle_settings.h"
#include "tests/support/content_server.h"
#include "tests/support/recording_file_layer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Tarqo::AssetComponentConfig;
using Tarqo::DownloadBundleHelper;
using testsupport::Fault;
using testsupport::FaultKind;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(QUARN_SAMPLE_SERVER, root_ / "server", fs::copy_options::recursive);
        server_ = std::make_unique<testsupport::ContentServer>(root_ / "server");
        DownloadBundleHelper::StallTimeoutSeconds = 1;
        options_.startupScene = QUARN_STARTUP_SCENE;
        options_.serverUrl = server_->BaseUrl();
        options_.dataFolder = (root_ / "data").string();
        options_.shippedFolder = (root_ / "none").string();
        options_.patience = std::chrono::milliseconds(300);
    }
    void TearDown() override {
        Restart();
        server_.reset();
        saved_.Restore();
    }
    // A fresh process, as far as the player's state goes.
    void Restart() {
        Tarqo::AssetComponent::ResetForTests();
        Updater::ResetForTests();
        // The previous game's queued work and domain, which a new process would not have.
        Quarn::Core::Loom::ResetForTests();
        Quarn::Core::Tools::ResetForTests();
        InitQuarn::ResetForTests();
        engine::Engine::Reset();
    }
    // One run of the player: its status and what it wrote to the error stream.
    std::pair<int, std::string> Run() {
        Restart();
        ::testing::internal::CaptureStderr();
        int status = player::RunContentUpdate(options_);
        return {status, ::testing::internal::GetCapturedStderr()};
    }

    testsupport::TempFolder folder_{"quarn_player"};
    fs::path root_ = folder_.path();
    std::unique_ptr<testsupport::ContentServer> server_;
    player::Options options_;
    testsupport::SavedBundleSettings saved_;
};

// Each case: what the server does, and the status and message the player ends with.
struct Case {
    const char* name;
    std::vector<std::pair<std::string, Fault>> faults;
    int attempts;
    int status;
    const char* message;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

Fault Dribble() {
    // One byte every 30 ms: some 3 s for the bundle, ten times the player's patience, and never a
    // pause near the stall limit.
    Fault f(FaultKind::Slow);
    f.chunkBytes = 1;
    f.chunkDelay = std::chrono::milliseconds(30);
    return f;
}

class PlayerCases : public PlayerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PlayerCases, EndsWithTheStatusThatTellsWhatHappened) {
    const Case& c = GetParam();
    AssetComponentConfig::ReDownLoadCount = c.attempts;
    for (const auto& [path, fault] : c.faults) server_->AddFault(path, fault);
    auto [status, err] = Run();
    EXPECT_EQ(status, c.status) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Player, PlayerCases,
    ::testing::Values(
        // The player waits as long as bytes arrive: only the stall limit ends a transfer.
        Case{"SlowButMovingDownloadOutlastsThePatience",
             {{"Main/texts.ab", Dribble()}},
             3,
             player::kLoaded,
             ""},
        Case{"StalledTransferIsEndedByTheStallLimitNotThePlayer",
             {{"Main/texts.ab", {FaultKind::Stall, 2}}},
             2,
             player::kDownloadFailed,
             "failed; run again"},
        // The closing question to the server goes unanswered: the failure is still said.
        Case{"FailedDownloadIsSaidWhateverTheServerSaysAfter",
             {{"Main/texts.ab", {FaultKind::Status404, 3}},
              {"Main/VersionLogs.txt", {FaultKind::None, 1}},
              {"Main/VersionLogs.txt", {FaultKind::Status404, 100}}},
             3,
             player::kDownloadFailed,
             "failed; run again"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PlayerTest, AnUnreadableBundleIsNotALoadedScene) {
    ASSERT_EQ(Run().first, player::kLoaded);
    // Emptied behind the CRC log's back: the fast check trusts the log.
    std::ofstream(root_ / "data" / "Main" / "texts.ab", std::ios::trunc).close();
    auto [status, err] = Run();
    EXPECT_EQ(status, player::kNotLoaded);
    EXPECT_NE(err.find("cannot be read (texts.ab)"), std::string::npos) << err;
    // The deep check finds it and fetches it again.
    options_.deep = true;
    EXPECT_EQ(Run().first, player::kLoaded);
}

// A data folder that exists but cannot be written is found before anything is fetched: status
// 5, naming the folder and the system's reason.
class DataFolderLayer final : public runtime::FileLayer {
public:
    DataFolderLayer(std::string folder, std::string op, int error)
        : folder_(std::move(folder)), op_(std::move(op)), error_(error) {}
    int Open(const std::string& path, int flags, int mode) override {
        if (op_ == "open" && path.starts_with(folder_)) return Refuse();
        return FileLayer::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        if (op_ == "write") return Refuse();
        return FileLayer::Write(fd, data, size);
    }

private:
    int Refuse() {
        errno = error_;
        return -1;
    }
    std::string folder_, op_;
    int error_;
};

TEST_F(PlayerTest, AnUnwritableDataFolderIsSaidBeforeAnyDownload) {
    const struct {
        const char* op;
        int error;
    } cases[] = {{"open", EROFS}, {"open", ENOSPC}, {"write", ENOSPC}, {"open", EACCES}};
    fs::create_directories(options_.dataFolder);
    for (const auto& c : cases) {
        DataFolderLayer layer(options_.dataFolder, c.op, c.error);
        runtime::ScopedFileLayer use(layer);
        server_->ResetRecords();
        auto [status, err] = Run();
        EXPECT_EQ(status, player::kBadDataFolder) << err;
        const std::string said = "the data folder " + options_.dataFolder +
                                 " cannot be written: " + std::strerror(c.error);
        EXPECT_NE(err.find(said), std::string::npos) << err;
        EXPECT_TRUE(server_->Served().empty());
    }
}

// Each line of a text file that does not hold `text`.
void DropLines(const fs::path& file, const std::string& text) {
    std::ifstream in(file);
    std::string kept, line;
    while (std::getline(in, line))
        if (line.find(text) == std::string::npos) kept += line + "\n";
    in.close();
    std::ofstream(file, std::ios::trunc) << kept;
}

TEST_F(PlayerTest, APackageWithoutTheGameAssemblyExits6) {
    const fs::path main = root_ / "server" / "Main";
    DropLines(main / "FileLogs.txt", "dll.ab");
    DropLines(main / "VersionLogs.txt", "dll.ab");
    fs::remove(main / "dll.ab");
    auto [status, err] = Run();
    EXPECT_EQ(status, player::kNoAssembly) << err;
    EXPECT_NE(err.find("the package holds no game assembly"), std::string::npos) << err;
}

// A file that cannot be written is said as that file and the system's reason, not as a failed
// transfer from the server.
TEST_F(PlayerTest, ALocalWriteFailureNamesTheFileAndTheReason) {
    testsupport::RecordingFileLayer layer([](const auto& call, std::size_t) {
        return call.op == "write" && call.path.find("texts.ab") != std::string::npos;
    });
    runtime::ScopedFileLayer use(layer);
    auto [status, err] = Run();
    EXPECT_EQ(status, player::kDownloadFailed) << err;
    const std::string file = (fs::path(options_.dataFolder) / "Main" / "texts.ab").string();
    EXPECT_NE(err.find("could not be saved: cannot write " + file + ": " + std::strerror(EIO)),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("the download from"), std::string::npos) << err;
}

// A server whose listen queue is full: it never answers a connect. A listener with a backlog of
// 0 takes one connection into its queue; once one is established, further connects go unanswered.
class FullListenQueue {
public:
    FullListenQueue() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        EXPECT_EQ(::bind(listener_, raw, size), 0);
        EXPECT_EQ(::listen(listener_, 0), 0);
        EXPECT_EQ(::getsockname(listener_, raw, &size), 0);
        port_ = ntohs(address.sin_port);
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        static_cast<void>(::connect(filler_, raw, sizeof address));
        pollfd established{filler_, POLLOUT, 0};
        EXPECT_EQ(::poll(&established, 1, 10000), 1);  // a failure bound only
    }
    ~FullListenQueue() {
        ::close(filler_);
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    int listener_ = -1, filler_ = -1, port_ = 0;
};

TEST_F(PlayerTest, AServerThatNeverAnswersTheConnectIsSaidOnScreenAndRetried) {
    FullListenQueue silent;
    DownloadBundleHelper::ConnectTimeoutMs = 200;
    DownloadBundleHelper::RetryPauseSeconds = 0.05f;
    options_.serverUrl = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    ::testing::internal::CaptureStdout();
    auto [status, err] = Run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    DownloadBundleHelper::ConnectTimeoutMs = 15000;
    DownloadBundleHelper::RetryPauseSeconds = 1.0f;
    EXPECT_EQ(status, player::kNoServer) << err;
    const std::string host = "127.0.0.1:" + std::to_string(silent.port());
    for (const char* attempt : {"(2/3)", "(3/3)"}) {
        EXPECT_NE(out.find("no answer from " + host), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("trying again ") + attempt), std::string::npos) << out;
    }
}

}  // namespace
