/*
 * Runs the WebSocket client against a peer process, a silent listener and a closed port, covering
 * opening, sending, closing from either side, deadlines, argument checks and TLS. The client
 * raises its events on a thread of its own, so a Recorder gathers them as strings under a lock and
 * tests wait for an event by its prefix before they look at the list. The peer reports what it saw
 * as JSON events, which lets a test confirm the other end as well.
 */
#include "platform/websocket/web_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>

#include "platform/runtime/exception.h"
#include "tests/support/certificate.h"
#include "tests/support/node_peer.h"

namespace {

using namespace std::chrono_literals;
using testpeer::ClosedPort;
using testpeer::NodePeer;
using websocket::WebSocket;

// Everything the client raised, and on which threads.
struct Recorder {
    // Create it before Connect, or the open event can be missed. Each callback becomes one string
    // that starts with its kind, such as "close:1000:clean" or "text:hello", and WaitFor matches
    // on that start. The callbacks capture this, so the Recorder has to stay where it is.
    explicit Recorder(WebSocket& ws) {
        ws.OnOpen([this] { Add("open"); });
        ws.OnError([this](const websocket::ErrorEventArgs& e) { Add("error:" + e.Message); });
        ws.OnClose([this](const websocket::CloseEventArgs& e) {
            Add("close:" + std::to_string(e.Code) + (e.WasClean ? ":clean" : ":lost"));
        });
        ws.OnMessage([this](const websocket::MessageEventArgs& m) {
            Add(std::string(m.IsText ? "text:" : "binary:") + m.Data);
        });
    }
    void Add(std::string e) {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back(std::move(e));
        threads.insert(std::this_thread::get_id());
        changed.notify_all();
    }
    // Waits until n events starting with prefix were recorded.
    bool WaitFor(const std::string& prefix, std::chrono::milliseconds timeout = 5s, size_t n = 1) {
        std::unique_lock<std::mutex> hold(lock);
        // Counts from the start of the recording: an event that came before the call satisfies the
        // wait at once, and n = 3 means the third in total, not three new ones.
        return changed.wait_for(hold, timeout, [&] {
            size_t found = 0;
            for (const auto& e : events) {
                // Searching backwards from position 0 can match only at the start, which makes
                // this a prefix test.
                if (e.rfind(prefix, 0) == 0) ++found;
            }
            return found >= n;
        });
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> hold(lock);
        // A copy made under the lock, since the client's thread may still be adding events.
        return events;
    }
    std::set<std::thread::id> Threads() {
        std::lock_guard<std::mutex> hold(lock);
        return threads;
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::set<std::thread::id> threads;
};

bool HasFrame(NodePeer& peer, const std::string& data) {
    return peer
        .WaitFor([&](const json::JSONObject& l) {
            // The kind is tested first because other events need not have a data member.
            return l.Member("ev")->str() == "frame" && l.Member("data")->str() == data;
        })
        .has_value();
}

TEST(WebSocket, OpensSendsReceivesAndClosesOnItsOwnThread) {
    NodePeer peer({"raw", "--on-connect", "hello", "--reply", "ping=pong"});
    WebSocket ws(peer.url("/socket.io/?EIO=3&transport=websocket"));
    Recorder rec(ws);
    ws.SetHeader("X-Quarn-Test", "one");
    ws.SetHeader("x-quarn-test", "two");  // replaces, names compare without case

    ASSERT_TRUE(ws.Connect());
    EXPECT_TRUE(ws.IsConnected());
    ASSERT_TRUE(rec.WaitFor("text:hello"));
    auto conn = peer.WaitForEvent("connection");
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->Member("url")->str(), "/socket.io/?EIO=3&transport=websocket");
    EXPECT_EQ(conn->Member("headers")->Member("x-quarn-test")->str(), "two");

    EXPECT_TRUE(ws.Send("ping"));
    ASSERT_TRUE(rec.WaitFor("text:pong"));
    std::promise<std::thread::id> completedOn;
    // The quotes need escaping in the peer's JSON report and the last three bytes are one UTF-8
    // character, so a match below shows that the text arrives unaltered.
    ws.SendAsync("\"quoted\" \xE4\xB8\xAD", [&](bool ok) {
        EXPECT_TRUE(ok);
        completedOn.set_value(std::this_thread::get_id());
    });
    // Taking the future after the send loses nothing: a promise keeps a value that was set before
    // get_future.
    auto completion = completedOn.get_future();
    ASSERT_EQ(completion.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(HasFrame(peer, "\"quoted\" \xE4\xB8\xAD"));

    ws.Close();
    EXPECT_FALSE(ws.IsConnected());
    ASSERT_TRUE(rec.WaitFor("close:"));
    auto closed = peer.WaitForEvent("close");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->Member("code")->i(), 1000);

    EXPECT_EQ(rec.Events(),
              (std::vector<std::string>{"open", "text:hello", "text:pong", "close:1000:clean"}));
    auto threads = rec.Threads();
    // A single id, different from the test's own, shows that the events came one after another on
    // the client's thread. The send completion must have run there too.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(completion.get(), *threads.begin());
}

TEST(WebSocket, ServerSideEndsAreReportedAsCloses) {
    struct Case {
        const char* name;
        bool kill;  // the server process dies instead of closing
        // Code 1000 is a normal closure; 1006 never travels in a close frame and stands for a
        // connection that ended without one.
        const char* expected;
    } cases[] = {{"close handshake", false, "close:1000:clean"}, {"lost", true, "close:1006:lost"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodePeer peer({"raw"});
        WebSocket ws(peer.url());
        Recorder rec(ws);
        ASSERT_TRUE(ws.Connect());
        // The peer must have the connection before it is told to drop it or is killed, or there
        // would be nothing to end.
        ASSERT_TRUE(peer.WaitForEvent("connection"));
        if (c.kill) {
            peer.Kill();
        } else {
            peer.Command(R"({"cmd":"disconnect"})");
        }
        ASSERT_TRUE(rec.WaitFor("close:"));
        EXPECT_FALSE(ws.IsConnected());
        auto events = rec.Events();
        EXPECT_EQ(events.back(), c.expected);
        if (c.kill) {
            // The order for a lost connection is open, error, close, so the read error sits at
            // index 1.
            EXPECT_EQ(events[1].rfind("error:read: ", 0), 0u) << events[1];
        }
    }
}

TEST(WebSocket, ConnectsAgainAfterAClose) {
    NodePeer peer({"raw"});
    WebSocket ws(peer.url());
    Recorder rec(ws);
    ASSERT_TRUE(ws.Connect());
    ws.Close();
    ASSERT_TRUE(ws.Connect());
    EXPECT_TRUE(ws.Send("second"));
    EXPECT_TRUE(HasFrame(peer, "second"));
    // Two connection events show that the same object opened a second connection.
    EXPECT_EQ(peer.Count("connection"), 2u);
}

TEST(WebSocket, RefusedConnectionIsAnErrorWithoutOpenOrClose) {
    WebSocket ws("ws://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
    Recorder rec(ws);
    EXPECT_FALSE(ws.Connect());
    ASSERT_TRUE(rec.WaitFor("error:"));
    EXPECT_EQ(rec.Events(), (std::vector<std::string>{"error:connect: Connection refused"}));
    EXPECT_EQ(ws.readyState(), websocket::ReadyState::Closed);
}

TEST(WebSocket, SendWithoutAConnectionFails) {
    WebSocket ws("ws://127.0.0.1:1/");
    Recorder rec(ws);
    EXPECT_FALSE(ws.Send("x"));
    std::promise<bool> result;
    ws.SendAsync("y", [&](bool ok) { result.set_value(ok); });
    // Waits without a timeout, so the completion has to be called even when nothing is connected,
    // or the test would hang here.
    EXPECT_FALSE(result.get_future().get());
    ASSERT_TRUE(rec.WaitFor("error:send: the connection is not open"));
}

TEST(WebSocket, ConnectingToASilentServerTimesOut) {
    // A listening socket that never accepts the upgrade: the upgrade phase has its deadline.
    testpeer::SilentListener silent(4);
    websocket::Options o;
    o.connectTimeout = 200ms;
    WebSocket ws("ws://127.0.0.1:" + std::to_string(silent.port()) + "/", o);
    Recorder rec(ws);
    EXPECT_FALSE(ws.Connect());
    // The upgrade prefix shows that the TCP connect had succeeded and that the 200 ms also cover
    // the phase after it.
    ASSERT_TRUE(rec.WaitFor("error:upgrade: "));
}

TEST(WebSocket, DestroyingAnOpenClientEndsItsConnection) {
    NodePeer peer({"raw"});
    {
        // Leaves scope without Close, so the destructor has to end the connection for the peer to
        // see it.
        WebSocket ws(peer.url());
        ASSERT_TRUE(ws.Connect());
        ASSERT_TRUE(peer.WaitForEvent("connection"));
    }
    EXPECT_TRUE(peer.WaitForEvent("close"));
}

TEST(WebSocket, ClosesOnlyTheConnectionMeantAfterWhatWasSentBefore) {
    NodePeer peer({"raw", "--reply", "ping=pong"});
    WebSocket ws(peer.url());
    Recorder rec(ws);
    ASSERT_TRUE(ws.Connect());
    // The number changes with each new connection, so a late CloseAsync for an old one cannot hit
    // its successor.
    const uint64_t first = ws.connection();
    ws.Close();
    ASSERT_TRUE(ws.Connect());
    const uint64_t second = ws.connection();
    EXPECT_NE(first, second);
    ws.CloseAsync(first);  // long gone: the open one stays
    EXPECT_TRUE(ws.Send("ping"));
    ASSERT_TRUE(rec.WaitFor("text:pong"));

    // A null completion is allowed. Both frames are queued ahead of the close and must reach the
    // peer before the connection ends.
    ws.SendAsync("a", nullptr);
    ws.SendAsync("b", nullptr);
    ws.CloseAsync(second);
    ASSERT_TRUE(rec.WaitFor("close:1000:clean"));
    EXPECT_TRUE(HasFrame(peer, "a"));
    EXPECT_TRUE(HasFrame(peer, "b"));

    ASSERT_TRUE(ws.Connect());
    // Final, unlike Close: it ends the open connection cleanly, and a later Connect fails. That
    // brings the clean closes to three, after Close and CloseAsync(second).
    ws.Shutdown();
    EXPECT_FALSE(ws.Connect());
    EXPECT_TRUE(rec.WaitFor("close:1000:clean", 5s, 3));
}

// Sends chunks until one is not written within wait: the peer's and the kernel's buffers are
// full then. False when a write failed or nothing stalled.
bool FillUntilStalled(WebSocket& ws, std::chrono::milliseconds wait = 1s) {
    // 1024 chunks of 256 KiB are 256 MiB, which bounds the loop when the peer keeps reading.
    const std::string chunk(256 * 1024, 'x');
    for (int i = 0; i < 1024; ++i) {
        // Shared with the callback because a stalled write completes after this function has
        // returned.
        auto written = std::make_shared<std::promise<bool>>();
        ws.SendAsync(chunk, [written](bool ok) { written->set_value(ok); });
        auto done = written->get_future();
        if (done.wait_for(wait) != std::future_status::ready) return true;
        if (!done.get()) return false;
    }
    return false;
}

TEST(WebSocket, WritesToAPeerThatStopsReadingHaveDeadlines) {
    NodePeer peer({"raw"});
    {
        // A send that waits behind a stalled write is withdrawn; the connection goes on.
        WebSocket ws(peer.url());
        Recorder rec(ws);
        ASSERT_TRUE(ws.Connect());
        ASSERT_TRUE(peer.Apply(R"({"cmd":"pause"})"));
        ASSERT_TRUE(FillUntilStalled(ws));
        // The 100 ms run out while this frame still waits behind the stalled chunk. None of it has
        // been written, so it can be taken out without breaking the stream.
        EXPECT_FALSE(ws.Send("withdrawn", 100ms));
        ASSERT_TRUE(rec.WaitFor("error:send: not written within 100 ms"));
        EXPECT_TRUE(ws.IsConnected());
        ASSERT_TRUE(peer.Apply(R"({"cmd":"resume"})"));
        EXPECT_TRUE(ws.Send("after"));
        EXPECT_TRUE(HasFrame(peer, "after"));
        // Frames arrive in the order they were sent, and "after" is already there, so a
        // "withdrawn" that had gone out would show up in these lines.
        for (const auto& l : peer.Lines()) {
            auto data = l.Member("data");
            EXPECT_FALSE(data && data->str() == "withdrawn");
        }
    }
    {
        // A write that does not finish in time ends the connection.
        websocket::Options o;
        o.writeTimeout = 300ms;
        WebSocket ws(peer.url(), o);
        Recorder rec(ws);
        ASSERT_TRUE(ws.Connect());
        ASSERT_TRUE(peer.Apply(R"({"cmd":"pause"})"));
        // The write deadline of 300 ms is far below the 10 s allowed per chunk, so the stuck write
        // completes as failed and the helper returns false; it does not count as a stall.
        EXPECT_FALSE(FillUntilStalled(ws, 10s));  // the stalled one fails at its deadline
        ASSERT_TRUE(rec.WaitFor("close:1006:lost"));
        EXPECT_TRUE(rec.WaitFor("error:write: timed out"));
        EXPECT_FALSE(ws.IsConnected());
    }
}

TEST(WebSocket, RejectsBadUrlsAndHeaders) {
    // Each URL breaks one part: the scheme, a missing host, port 0, a port above 65535, a port
    // that is no number, user info, a space, and an IPv6 bracket left open.
    for (const char* url : {"http://h/", "ws://", "ws://h:0/", "ws://h:99999/", "ws://h:x/",
                            "ws://u@h/", "ws://h /", "ws://[::1/"}) {
        EXPECT_THROW(WebSocket{url}, runtime::ManagedError) << url;
    }
    // Must be accepted: the scheme is matched without case, a bracketed IPv6 host can carry a
    // port, and a query may follow with no slash before it.
    WebSocket ws("WS://[::1]:8080?q=1");
    EXPECT_THROW(ws.SetHeader("Bad Name", "v"), runtime::ManagedError);
    EXPECT_THROW(ws.SetHeader("", "v"), runtime::ManagedError);
    // A line break in a value would end the header early and turn the rest into a header of its
    // own.
    EXPECT_THROW(ws.SetHeader("X-A", "v\r\nInjected: 1"), runtime::ManagedError);
}

TEST(WebSocket, SecureConnectionsVerifyTheChainAndTheHostName) {
    testsupport::Certificate forLoopback("IP:127.0.0.1");
    testsupport::Certificate forOtherName("DNS:example.invalid");
    struct Case {
        const char* name;
        testsupport::Certificate* served;
        bool trusted;
        bool opens;
    } cases[] = {{"trusted, matching address", &forLoopback, true, true},
                 {"unknown issuer", &forLoopback, false, false},
                 {"trusted, other host name", &forOtherName, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodePeer peer({"raw", "--on-connect", "hi", "--tls", c.served->cert, c.served->key});
        websocket::Options o;
        // The served certificate is its own CA file, so its chain verifies and only the name can
        // still fail.
        if (c.trusted) o.caFile = c.served->cert;
        WebSocket ws("wss://127.0.0.1:" + std::to_string(peer.port()) + "/", o);
        Recorder rec(ws);
        EXPECT_EQ(ws.Connect(), c.opens);
        if (c.opens) {
            EXPECT_TRUE(rec.WaitFor("text:hi"));
            EXPECT_TRUE(ws.Send("over tls"));
            EXPECT_TRUE(HasFrame(peer, "over tls"));
            ws.Close();
            EXPECT_TRUE(rec.WaitFor("close:1000:clean"));
        } else {
            ASSERT_TRUE(rec.WaitFor("error:"));
            // The handshake error is the first event, so no open was raised before the certificate
            // was refused.
            EXPECT_EQ(rec.Events()[0].rfind("error:tls handshake: certificate verify failed", 0),
                      0u)
                << rec.Events()[0];
        }
    }
}

}  // namespace
