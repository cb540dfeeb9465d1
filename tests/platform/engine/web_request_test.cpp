// Web requests against a real loopback HTTP server and real files.
#include "platform/engine/web_request.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/engine/engine.h"
#include "tests/support/certificate.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Serves fixed answers on a loopback port from its own thread. Handlers run on the library's
// threads, so the stop flag they share with the destructor is guarded by the mutex.
class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            // The error answer carries a body too, because the client is expected to hand it over
            // along with the status.
            res.status = 404;
            res.set_content("no such file", "text/plain");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Longer than the one-second limit used against the held address, so a request with
            // limit 0 has to outlast that.
            std::this_thread::sleep_for(1500ms);
            res.set_content("late", "text/plain");
        });
        // Answers only once the server stops: later than any limit, on any machine.
        server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock hold(lock_);
            // The wait gives up the lock while it sleeps. The predicate covers a stop that came
            // before the handler got here, and the 60 s bound lets the thread end in any case.
            stopping_.wait_for(hold, 60s, [this] { return stopped_; });
            res.set_content("late", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3 << 20, 'b'), "application/octet-stream");
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // One request per connection, so that stopping does not wait for idle keep-alives.
        server_.set_keep_alive_max_count(1);
        // Binding on the constructing thread, before the listener starts, means the port is known
        // when the constructor returns. Routes are registered earlier still, so no request can
        // meet a half-filled table.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // Held handlers are released before the server is stopped and joined. In the other order the
    // join could wait up to 60 s for a handler nobody has woken.
    ~LoopbackServer() {
        {
            // Setting the flag under the handler's mutex closes the gap between its predicate
            // check and its sleep, where a notification would otherwise be lost.
            std::lock_guard hold(lock_);
            stopped_ = true;
        }
        stopping_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    // Started in the constructor body, when the members below exist as well, and joined in the
    // destructor body, before any of them is destroyed.
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable stopping_;
    bool stopped_ = false;
};

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        fs::create_directories(dir_ / "with space");
    }
    void TearDown() override { Engine::Reset(); }
    // Ticks frames until the request's completion event was raised.
    static void RunUntilCompleted(const std::shared_ptr<WebRequestAsyncOperation>& op,
                                  bool& raised) {
        // The callback keeps a reference to the caller's flag, so that flag must live until the
        // event is raised. If the event has already been raised, the callback runs at once and the
        // loop below is skipped.
        op->completed([&raised](WebRequestAsyncOperation&) { raised = true; });
        // Completions are posted to the main thread; the deadline only bounds a failure.
        auto deadline = std::chrono::steady_clock::now() + 60s;
        // Each wait blocks until something is posted or the remaining time is used up. It loops
        // because the posted work may belong to another request, in which case the tick leaves
        // this flag unset.
        while (!raised && Engine::mainThreadContext()->WaitForPosted(
                              deadline - std::chrono::steady_clock::now())) {
            Engine::Tick(0.016f);
        }
        // A fatal assertion leaves only this helper; the calling test continues with its own
        // checks.
        ASSERT_TRUE(raised);
    }
    // Sends a GET and runs frames until its event is raised. The timeout is in seconds, and 0 sets
    // no limit. The ticks may also deliver events of other requests in flight.
    std::shared_ptr<WebRequest> Fetch(const std::string& url, int timeout = 0) {
        auto r = WebRequest::Get(url);
        r->timeout = timeout;
        bool raised = false;
        RunUntilCompleted(r->SendWebRequest(), raised);
        return r;
    }
    testsupport::TempFolder dir_{"quarn_web"};
};

TEST_F(WebRequestTest, OutcomesOfHttpAddresses) {
    LoopbackServer server;
    struct Case {
        std::string url;
        WebRequestResult result;
        long status;
        std::string body;
    };
    const Case cases[] = {
        {server.Url("/hello"), WebRequestResult::Success, 200, "hello"},
        {server.Url("/moved"), WebRequestResult::Success, 200, "hello"},
        {server.Url("/missing"), WebRequestResult::ProtocolError, 404, "no such file"},
        // Nothing listens on port 1.
        {"http://127.0.0.1:1/x", WebRequestResult::ConnectionError, 0, ""},
        {"gopher://127.0.0.1/x", WebRequestResult::ConnectionError, 0, ""},
    };
    // A status of 0 goes with requests that got no HTTP answer, whereas a 404 is an answer and
    // keeps its code and body. The redirect must be followed, so the moved address reports the
    // final 200 and not the redirect's own status.
    for (const auto& c : cases) {
        auto r = Fetch(c.url);
        EXPECT_TRUE(r->isDone()) << c.url;
        EXPECT_EQ(r->result(), c.result) << c.url;
        EXPECT_EQ(r->responseCode(), c.status) << c.url;
        EXPECT_EQ(r->text(), c.body) << c.url;
        // Comparing two booleans checks both directions: success has no error text, and each
        // failure has some.
        EXPECT_EQ(r->error().empty(), c.result == WebRequestResult::Success) << c.url << r->error();
    }
}

TEST_F(WebRequestTest, ReadsFilesByFileAddressAndPlainPath) {
    // A space and a '#' are special in addresses, where '#' would start a fragment. The name has
    // to reach the file system whole.
    const fs::path file = dir_ / "with space" / "data #1.bin";
    {
        std::ofstream out(file, std::ios::binary);
        // The explicit length is needed because the first byte is zero; without it the string
        // would end there and the file would be empty.
        out << std::string("\x00\x01\xff", 3);
    }
    for (const std::string& url : {"file://" + file.string(), file.string()}) {
        auto r = Fetch(url);
        ASSERT_EQ(r->result(), WebRequestResult::Success) << url << " " << r->error();
        EXPECT_EQ(r->data(), (std::vector<uint8_t>{0, 1, 255}));
        // Files have no HTTP status, so 0 accompanies success here and the result alone tells
        // success from failure.
        EXPECT_EQ(r->responseCode(), 0);
        EXPECT_EQ(r->downloadProgress(), 1.0f);
    }
    auto missing = Fetch("file://" + (dir_ / "nope.bin").string());
    EXPECT_EQ(missing->result(), WebRequestResult::ConnectionError);
    EXPECT_TRUE(missing->data().empty());
}

TEST_F(WebRequestTest, FileAddressesAreBuiltFromAbsolutePaths) {
    const fs::path cwd = fs::current_path();
    EXPECT_EQ(WebRequest::FileUrl("rel/a.bin"), "file://" + (cwd / "rel" / "a.bin").string());
    // The "." goes, "y/.." cancels out, and "/x/z" remains; its leading slash is the third one
    // after "file:".
    EXPECT_EQ(WebRequest::FileUrl("/x/./y/../z"), "file:///x/z");
    EXPECT_EQ(WebRequest::FileUrl("/x/y/"), "file:///x/y/");
    // A relative folder reads back through its address.
    std::ofstream(dir_ / "rel.bin") << "r";
    // The working folder belongs to the whole process, so it is changed just for this fetch.
    // FileUrl must run after the change, as it resolves the relative name against the current
    // folder.
    fs::current_path(dir_.path());
    auto r = Fetch(WebRequest::FileUrl("rel.bin"));
    // Restored before the assertion, which could leave the test early with the process still
    // inside a temporary folder.
    fs::current_path(cwd);
    ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
    EXPECT_EQ(r->text(), "r");
}

TEST_F(WebRequestTest, CompletionIsRaisedOnTheMainThreadInsideTheFrame) {
    LoopbackServer server;
    auto r = WebRequest::Get(server.Url("/hello"));
    auto op = r->SendWebRequest();
    // Sending twice must return the same operation and not begin a second transfer.
    EXPECT_EQ(r->SendWebRequest(), op);
    int calls = 0;
    bool onMain = false;
    op->completed([&](WebRequestAsyncOperation& o) {
        ++calls;
        onMain = Engine::IsMainThread();
        EXPECT_TRUE(o.isDone());
    });
    // Done on the worker, which has posted the event; the event waits for the frame.
    ASSERT_TRUE(Engine::mainThreadContext()->WaitForPosted(60s));
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(calls, 0);
    // The result is readable as soon as the request is done, even though the event has not been
    // raised yet.
    EXPECT_EQ(r->result(), WebRequestResult::Success);
    Engine::Tick(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    // A subscriber after the event runs at once.
    bool late = false;
    op->completed([&](WebRequestAsyncOperation&) { late = true; });
    EXPECT_TRUE(late);
    // One more frame shows that the event is not raised a second time.
    Engine::Tick(0.016f);
    EXPECT_EQ(calls, 1);
}

TEST_F(WebRequestTest, TheStallLimitCountsTheInstalledClock) {
    LoopbackServer server;
    // This clock moves only through Advance, so a 30-second stall is tested without waiting 30
    // seconds.
    auto clock = std::make_shared<ManualClock>();
    Engine::SetClock(clock);
    auto held = WebRequest::Get(server.Url("/held"));
    held->stallTimeout = 30;
    auto op = held->SendWebRequest();
    // A request sent later completes only after the worker has started the earlier one, and
    // after it has looked at the time once more.
    EXPECT_EQ(Fetch(server.Url("/hello"))->result(), WebRequestResult::Success);
    // Half a second short of the limit, the held request must still be open. The next step makes
    // 29.5 + 0.5 = 30, and both numbers are exact in binary, so the limit is met exactly.
    clock->Advance(29.5);
    EXPECT_EQ(Fetch(server.Url("/hello"))->result(), WebRequestResult::Success);
    EXPECT_FALSE(held->isDone());
    clock->Advance(0.5);
    bool raised = false;
    RunUntilCompleted(op, raised);
    EXPECT_EQ(held->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(held->error(), "No data received for 30 s");
}

TEST_F(WebRequestTest, TimeLimitEndsASlowRequestAndZeroMeansNoLimit) {
    // One server per case, the first stopped (its slow handler ended) before the second starts:
    // the server library's thread hand-off is invisible to the thread sanitizer, which would
    // otherwise report the library's own threads.
    {
        LoopbackServer server;
        // The held address answers only when its server stops, which happens after this call, so
        // the one-second limit has to end the request.
        auto limited = Fetch(server.Url("/held"), 1);
        EXPECT_EQ(limited->result(), WebRequestResult::ConnectionError);
    }
    LoopbackServer server;
    auto unlimited = Fetch(server.Url("/slow"), 0);
    EXPECT_EQ(unlimited->result(), WebRequestResult::Success);
    EXPECT_EQ(unlimited->text(), "late");
}

TEST_F(WebRequestTest, ProgressRisesToOneAndAbortEndsTheTransfer) {
    LoopbackServer server;
    auto big = WebRequest::Get(server.Url("/big"));
    auto op = big->SendWebRequest();
    float last = 0.0f;
    // No frame is ticked here: the worker marks the operation done by itself, and only the event
    // needs the main thread.
    while (!op->isDone()) {
        float p = op->progress();
        EXPECT_GE(p, last);
        EXPECT_LE(p, 1.0f);
        last = p;
    }
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(big->data().size(), size_t{3} << 20);

    auto slow = WebRequest::Get(server.Url("/held"));
    const uint64_t received = WebRequest::TotalReceivedBytes();
    // Later counts are compared with this value and not with zero, so the checks do not depend on
    // what else is in flight.
    const int inFlight = WebRequest::InFlightCount();
    auto slowOp = slow->SendWebRequest();
    EXPECT_EQ(WebRequest::InFlightCount(), inFlight + 1);  // signs of life for a caller that waits
    EXPECT_GE(received, uint64_t{3} << 20);                // the big body counted
    // An aborted request still completes through the usual event, so a caller waiting for it is
    // not left hanging.
    slow->Abort();
    bool raised = false;
    RunUntilCompleted(slowOp, raised);
    EXPECT_EQ(slow->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(slow->error(), "Request aborted");
    EXPECT_EQ(WebRequest::InFlightCount(), inFlight);
}

// Starts and stops like the plain server, but its one handler does not block, so stopping needs no
// flag to release it.
class TlsServer {
public:
    explicit TlsServer(const testsupport::Certificate& c) : server_(c.cert.c_str(), c.key.c_str()) {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure hello", "text/plain");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~TlsServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/hello"; }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(WebRequestTest, HttpsVerifiesTheCertificateChainAndTheHostName) {
    testsupport::Certificate forThisHost("IP:127.0.0.1");
    testsupport::Certificate forAnotherHost("DNS:other.example");
    struct Case {
        const testsupport::Certificate& served;
        bool trusted;
        WebRequestResult result;
        std::string error;
    };
    // Each failing case breaks one condition only: the second has the right host name but no
    // trust, the third is trusted but names another host.
    const Case cases[] = {
        {forThisHost, true, WebRequestResult::Success, ""},
        {forThisHost, false, WebRequestResult::ConnectionError, "certificate problem"},
        {forAnotherHost, true, WebRequestResult::ConnectionError, "subject name"},
    };
    for (const auto& c : cases) {
        TlsServer server(c.served);
        auto r = WebRequest::Get(server.Url());
        // The served certificate acts as its own trust anchor. Where it is not set, the chain
        // check must fail.
        if (c.trusted) r->caFile = c.served.cert.string();
        r->timeout = 10;
        bool raised = false;
        RunUntilCompleted(r->SendWebRequest(), raised);
        EXPECT_EQ(r->result(), c.result) << c.served.cert << " " << r->error();
        EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
        if (c.result == WebRequestResult::Success) {
            EXPECT_EQ(r->text(), "secure hello");
        }
    }
    // A plain HTTP peer cannot complete a TLS handshake: no fall back to clear text.
    LoopbackServer plain;
    std::string url = plain.Url("/hello");
    // Swaps the four characters "http" for "https" and keeps host, port and path, so a TLS client
    // talks to the plain server.
    url.replace(0, 4, "https");
    auto r = WebRequest::Get(url);
    r->timeout = 5;
    bool raised = false;
    RunUntilCompleted(r->SendWebRequest(), raised);
    EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
}

}  // namespace
}  // namespace engine
