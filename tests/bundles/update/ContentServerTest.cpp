// The loopback content server: files, fault scripts, records and the concurrency peak.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "tests/support/content_server.h"
#include "tests/support/temp_folder.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Runs a real server on the loopback address and checks each answer twice: as the client receives
// it and as the server records it. The tests share one 100000-byte file under a temporary root, a
// server on that root and a client on its port. Faults are set per file path before a request and
// used up as requests arrive, so the order of the calls decides every answer.
class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "Main" / "sub dir");
        body_.resize(100000);
        // Since 7 and 256 share no factor, all 256 byte values appear before the pattern repeats,
        // zeros and line breaks included. At i = 37 the product is 259, stored as 3.
        for (std::size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>(i * 7);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the server starts.
        std::ofstream(root_ / "Main" / "sub dir" / "a+b.bundle", std::ios::binary) << body_;
        server_ = std::make_unique<ContentServer>(root_);
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        client_->set_read_timeout(std::chrono::seconds(5));
        client_->set_url_encode(false);  // send targets exactly as written
    }
    void TearDown() override {
        client_.reset();
        // Does nothing when a test has already reset the server itself, as the stall test does.
        server_.reset();
    }
    // The two names mean the same file: in the target "+" stands for a space and "%2b" for a plus
    // sign. Requests use this form, while faults and counts are keyed by the decoded kPath, which
    // has no leading slash.
    static constexpr const char* kTarget = "/Main/sub+dir/a%2bb.bundle";
    static constexpr const char* kPath = "Main/sub dir/a+b.bundle";

    // Declared ahead of root_, which reads it during construction, and destroyed after the server
    // and client that are declared below.
    TempFolder folder_{"quarn_cs"};
    fs::path root_ = folder_.path();
    std::string body_;
    std::unique_ptr<ContentServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(ContentServerTest, ServesFilesByEscapedPath) {
    auto res = client_->Get(kTarget);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two 100000-byte strings.
    EXPECT_TRUE(res->body == body_);
    auto missing = client_->Get("/Main/none");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // "%2e%2e" decodes to "..", and two of them after Main would climb above the root. The answer
    // has to be the same 404 as for a file that does not exist.
    auto outside = client_->Get("/Main/%2e%2e/%2e%2e/etc/passwd");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 404);

    auto served = server_->Served();
    // Failed lookups are recorded as well, so three requests give three records.
    ASSERT_EQ(served.size(), 3u);
    EXPECT_EQ(served[0].path, kPath);
    EXPECT_EQ(served[0].target, kTarget);
    EXPECT_EQ(served[0].bodyBytes, body_.size());
    EXPECT_EQ(server_->RequestCount(kPath), 1u);
}

TEST_F(ContentServerTest, EachFaultAsTheClientSeesIt) {
    // One row per fault. WrongBody keeps the full length, so only its content gives it away;
    // ShortBody is half the file yet still a complete response, whereas DropMidBody leaves the
    // client with no response at all.
    struct Case {
        FaultKind kind;
        bool answered;  // the client got a complete response
        int status;
        std::size_t bodySize;
        bool bodyIsFile;
    } cases[] = {
        {FaultKind::Status404, true, 404, 9, false},
        {FaultKind::Status500, true, 500, 14, false},
        {FaultKind::DropMidBody, false, 0, 0, false},
        {FaultKind::WrongBody, true, 200, 100000, false},
        {FaultKind::ShortBody, true, 200, 50000, false},
        {FaultKind::Slow, true, 200, 100000, true},
        {FaultKind::Redirect, true, 302, 0, false},
        {FaultKind::None, true, 200, 100000, true},
    };
    for (const auto& c : cases) {
        Fault f(c.kind);
        // The Slow case sends 100000 bytes as five chunks, and 1 ms pauses keep it far below the 5
        // s read timeout.
        f.chunkBytes = 20000;
        f.chunkDelay = std::chrono::milliseconds(1);
        // httplib does not follow redirects unless told to, so the 302 itself comes back and this
        // location is not visited.
        f.location = "file:///etc/passwd";
        server_->AddFault(kPath, f);
        auto res = client_->Get(kTarget);
        ASSERT_EQ(static_cast<bool>(res), c.answered) << FaultKindName(c.kind);
        if (!res) continue;
        EXPECT_EQ(res->status, c.status) << FaultKindName(c.kind);
        EXPECT_EQ(res->body.size(), c.bodySize) << FaultKindName(c.kind);
        EXPECT_EQ(res->body == body_, c.bodyIsFile) << FaultKindName(c.kind);
    }
    // Each scripted step was used once, in order.
    auto served = server_->Served();
    // An assertion that stops the test, because the loop below uses the same index for both lists.
    ASSERT_EQ(served.size(), std::size(cases));
    for (std::size_t i = 0; i < served.size(); ++i) EXPECT_EQ(served[i].fault, cases[i].kind);
    EXPECT_EQ(served[2].bodyBytes, body_.size() / 2);  // dropped half-way
}

TEST_F(ContentServerTest, ScriptStepsCountDownThenTheDefaultApplies) {
    // The second value is how many requests the step covers: two answers of 500, after which the
    // third request falls through to the default 404.
    server_->AddFault(kPath, {FaultKind::Status500, 2});
    server_->SetDefaultFault({FaultKind::Status404, 1});
    EXPECT_EQ(client_->Get(kTarget)->status, 500);
    EXPECT_EQ(client_->Get(kTarget)->status, 500);
    EXPECT_EQ(client_->Get(kTarget)->status, 404);
    server_->ClearFaults();
    EXPECT_EQ(client_->Get(kTarget)->status, 200);
}

TEST_F(ContentServerTest, StallSendsNothingAndStopReleasesIt) {
    server_->AddFault(kPath, {FaultKind::Stall, 1});
    client_->set_read_timeout(std::chrono::milliseconds(300));
    auto start = std::chrono::steady_clock::now();
    auto res = client_->Get(kTarget);
    EXPECT_FALSE(res);  // read timed out: no status line, no bytes
    // A connection closed at once would also give no result, so the elapsed time shows that the
    // client really waited. The bound sits a little under the 300 ms timeout to allow for timer
    // rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // The stalled worker is still held; stopping the server must not wait for the stall limit.
    auto stopStart = std::chrono::steady_clock::now();
    server_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart, std::chrono::seconds(10));
}

TEST_F(ContentServerTest, AChooserPicksTheFaultsAfterTheScript) {
    server_->AddFault(kPath, {FaultKind::Status500, 1});
    std::vector<std::size_t> asked;
    server_->SetFaultChooser([&asked](const std::string&, std::size_t earlier) {
        asked.push_back(earlier);  // under the server's lock
        // The first request is answered by the script without asking. The second has one request
        // before it, odd, so it gets the file; the third has two, even, so it gets 404.
        return earlier % 2 == 0 ? Fault(FaultKind::Status404) : Fault(FaultKind::None);
    });
    EXPECT_EQ(client_->Get(kTarget)->status, 500);  // the script first
    EXPECT_EQ(client_->Get(kTarget)->status, 200);
    EXPECT_EQ(client_->Get(kTarget)->status, 404);
    EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2}));
    server_->ClearFaults();
    EXPECT_EQ(client_->Get(kTarget)->status, 200);
}

TEST_F(ContentServerTest, PacedTransfersSendAChunkPerRelease) {
    Fault paced(FaultKind::Slow);
    paced.paced = true;
    paced.chunkBytes = 30000;  // 4 chunks: 30000 * 3 + 10000
    server_->AddFault(kPath, paced);
    // Written by the client thread and read only after join(), so it needs no lock.
    std::optional<std::string> got;
    // Get blocks until the whole body is in, so it runs on its own thread while this one releases
    // the chunks.
    std::thread client([&] {
        if (auto res = client_->Get(kTarget)) got = res->body;
    });
    auto waitSent = [&](std::size_t bytes) {
        return server_->WaitBytesSent(bytes, std::chrono::seconds(60));
    };
    for (std::size_t sent : {30000u, 60000u, 90000u}) {
        server_->ReleaseChunks(1);
        // WaitBytesSent returns the count it saw, so equality catches a chunk sent too early as
        // well as one that did not come within the bound.
        EXPECT_EQ(waitSent(sent), sent);  // exactly one more chunk, none ahead of its release
    }
    // The fourth release lets out the remaining 10000 bytes, which completes the response and lets
    // the client thread end.
    server_->ReleaseChunks(1);
    client.join();
    ASSERT_TRUE(got);
    EXPECT_TRUE(*got == body_);
    EXPECT_EQ(server_->BytesSent(), body_.size());
}

TEST_F(ContentServerTest, RecordsThePeakOfParallelRequests) {
    // Each answer waits until all five requests are in, so the five overlap on any machine.
    server_->HoldUntilInFlight(5);
    std::vector<std::thread> threads;
    for (int i = 0; i < 5; ++i) {
        threads.emplace_back([this] {
            // A client per thread gives each request its own connection, so they can overlap. With
            // fewer than five at once, the hold above would not see its number reached.
            httplib::Client c("127.0.0.1", server_->port());
            c.set_url_encode(false);
            auto res = c.Get(kTarget);
            EXPECT_TRUE(res && res->status == 200);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(server_->PeakConcurrent(), 5u);
    EXPECT_EQ(server_->InFlight(), 0u);
    server_->ResetRecords();
    EXPECT_EQ(server_->PeakConcurrent(), 0u);
    EXPECT_TRUE(server_->Served().empty());
}

}  // namespace
}  // namespace testsupport
