#include "socketio/SocketIOComponent.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "tests/support/node_peer.h"

namespace {

using namespace std::chrono_literals;
using json::JSONObject;
using Quarn::Net::QnSocketConfig;
using Quarn::Net::SocketIOComponent;
using Quarn::Net::SocketIOEvent;
using testpeer::ClosedPort;
using testpeer::NodePeer;

// The raw server's opening frames, as a Socket.IO 2.x server sends them.
const char* kOpenFrame =
    R"(0{"sid":"raw-sid","upgrades":[],"pingInterval":25000,"pingTimeout":5000})";

std::vector<std::string> RawArgs(std::vector<std::string> extra = {},
                                 const std::string& open = kOpenFrame) {
    std::vector<std::string> args = {"raw", "--on-connect", open, "--on-connect", "40"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// More bytes than the kernel buffers of a loopback connection can hold between a writer and a
// reader that has stopped reading.
size_t BeyondTheKernelBuffers() {
    size_t total = 0;
    for (const char* name : {"/proc/sys/net/ipv4/tcp_wmem", "/proc/sys/net/ipv4/tcp_rmem"}) {
        std::ifstream in(name);
        size_t low = 0, initial = 0, high = 0;
        total += (in >> low >> initial >> high) ? high : size_t{8} << 20;
    }
    return total * 2 + (size_t{4} << 20);
}

// A real-time duration of a call, for failure bounds only.
template <class F>
std::chrono::milliseconds Took(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

// Threads of the process. The first thread a process starts also starts the sanitizers' own
// helper thread, so one is started and joined before the first count.
size_t ThreadCount() {
    static const bool warmed = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmed;
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Threads of the process once every connection let go so far is closed.
size_t ThreadCountWhenClosed() {
    EXPECT_TRUE(SocketIOComponent::WaitForClosedConnections(30s));
    return ThreadCount();
}

// One client component on a scene object, with everything it raised recorded by name.
class Client {
public:
    explicit Client(const std::string& url, std::shared_ptr<QnSocketConfig> config = nullptr,
                    SocketIOComponent::MessageHandler raw = nullptr) {
        object = engine::SceneObject::Create("socket");
        io = object->AddComponent<SocketIOComponent>();
        io->debugMethod = [this](const std::string& line) {
            {
                std::lock_guard<std::mutex> hold(lock);
                debug.push_back(line);
            }
            changed.notify_all();
        };
        if (!config) config = QnSocketConfig::Default();
        config->debug = true;
        io->Init(url, config, std::move(raw));
        for (const char* name : {"open", "connect", "disconnect", "error", "close"}) {
            io->On(name, [this](const SocketIOEvent& ev) { Record(ev); });
        }
    }
    ~Client() {
        if (object) engine::Object::DestroyImmediate(object);
    }

    // Connects and lets the connection loop open the socket (the application is not paused).
    void Start() {
        io->Connect();
        engine::Engine::SetApplicationPause(false);
    }

    void Record(const SocketIOEvent& ev) {
        {
            std::lock_guard<std::mutex> hold(lock);
            events.push_back(ev.name + (ev.data ? "=" + ev.data->ToString() : std::string()));
            threads[ev.name].insert(std::this_thread::get_id());
        }
        changed.notify_all();
    }
    // Runs a frame each time the component has received something, until pred holds (what it
    // checks must come through the component's frame); the timeout only bounds a failure.
    bool TickUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            engine::Engine::Tick(0.016f);
            if (pred()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms || !io->WaitForReceived(left)) {
                engine::Engine::Tick(0.016f);
                return pred();
            }
        }
    }
    // Waits, without running frames, until pred holds on what the socket thread recorded.
    bool WaitRecorded(const std::function<bool()>& pred, std::chrono::milliseconds t = 10s) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, t, pred);
    }
    void TickFor(std::chrono::milliseconds d) {
        TickUntil([] { return false; }, d);
    }
    size_t Count(const std::string& name) {
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<size_t>(std::count(events.begin(), events.end(), name));
    }
    // Open, close and error are raised on the socket thread; the others come through a frame.
    bool WaitCount(const std::string& name, size_t n, std::chrono::milliseconds t = 5s) {
        for (const char* own : {"open", "close", "error"}) {
            if (name.rfind(own, 0) == 0) {
                return WaitRecorded(
                    [&] {
                        return static_cast<size_t>(
                                   std::count(events.begin(), events.end(), name)) >= n;
                    },
                    t);
            }
        }
        return TickUntil([&] { return Count(name) >= n; }, t);
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> hold(lock);
        return events;
    }
    bool Logged(const std::string& prefix) { return !Logs(prefix).empty(); }
    std::vector<std::string> Logs(const std::string& prefix) {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> found;
        for (const auto& l : debug) {
            if (l.rfind(prefix, 0) == 0) found.push_back(l);
        }
        return found;
    }
    // Waits, without running frames, until n debug lines start with prefix.
    bool WaitLogged(const std::string& prefix, size_t n, std::chrono::milliseconds t = 10s) {
        return WaitRecorded(
            [&] {
                return static_cast<size_t>(std::count_if(debug.begin(), debug.end(), [&](auto& l) {
                           return l.rfind(prefix, 0) == 0;
                       })) >= n;
            },
            t);
    }

    std::shared_ptr<engine::SceneObject> object;
    std::shared_ptr<SocketIOComponent> io;
    std::mutex lock;
    std::condition_variable changed;  // announces every event and debug line
    std::vector<std::string> events;
    std::vector<std::string> debug;
    std::map<std::string, std::set<std::thread::id>> threads;
};

class SocketIOComponentTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override {
        SocketIOComponent::SetDecodeHookForTests(nullptr);
        engine::Engine::Reset();
    }
};

bool ServerGot(NodePeer& peer, const std::string& name, std::chrono::milliseconds t = 5s) {
    return peer
        .WaitFor(
            [&](const JSONObject& l) {
                return l.Member("ev")->str() == "event" && l.Member("name")->str() == name;
            },
            t)
        .has_value();
}

std::optional<JSONObject> RawFrame(NodePeer& peer, const std::string& prefix) {
    return peer.WaitFor([&](const JSONObject& l) {
        return l.Member("ev")->str() == "frame" && l.Member("data")->str().rfind(prefix, 0) == 0;
    });
}

TEST_F(SocketIOComponentTest, ConnectsWithOpenTwiceOnTheSocketThreadAndConnectOnTheMain) {
    NodePeer peer({"socketio"});
    // Paused before the component exists: it starts without being told that the game runs.
    engine::Engine::SetApplicationPause(true);
    Client c(peer.socketIoUrl());
    EXPECT_FALSE(c.io->sid());
    c.io->Connect();
    c.io->SetHeader("X-Quarn-Token", "t-1");
    // No pause notification yet: the socket stays closed.
    c.TickFor(150ms);
    EXPECT_EQ(peer.Count("connection"), 0u);
    EXPECT_TRUE(c.io->IsConnected());

    engine::Engine::SetApplicationPause(false);
    ASSERT_TRUE(c.WaitCount("connect", 1));
    auto conn = peer.WaitForEvent("connection");
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->Member("headers")->Member("x-quarn-token")->str(), "t-1");
    EXPECT_EQ(c.io->sid(), conn->Member("sid")->str());
    EXPECT_EQ(c.Events(), (std::vector<std::string>{"open", "open", "connect"}));
    EXPECT_EQ(c.threads["connect"], std::set{std::this_thread::get_id()});
    ASSERT_EQ(c.threads["open"].size(), 1u);
    EXPECT_NE(*c.threads["open"].begin(), std::this_thread::get_id());
    EXPECT_TRUE(c.Logged("[SocketIO] Socket.IO sid: " + *c.io->sid()));
}

TEST_F(SocketIOComponentTest, EventsTravelBothWaysWithEscapedTexts) {
    NodePeer peer({"socketio"});
    Client c(peer.socketIoUrl());
    std::vector<std::string> echoes;
    c.io->On("echo", [&](const SocketIOEvent& ev) {
        EXPECT_TRUE(engine::Engine::IsMainThread());
        echoes.push_back(ev.data ? ev.data->ToString() : "none");
    });
    c.io->On("news", [&](const SocketIOEvent& ev) { echoes.push_back("news " + ev.data->str()); });
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));

    c.io->Emit("echo", JSONObject::Parse(R"({"n":1,"s":"x"})"));
    c.io->Emit("echo", std::string("say \"hi\"\\"));
    c.io->Emit("na\"me");
    ASSERT_TRUE(c.TickUntil([&] { return echoes.size() >= 2; }));
    ASSERT_TRUE(ServerGot(peer, "na\"me"));
    auto text = peer.WaitFor([](const JSONObject& l) {
        return l.Member("ev")->str() == "event" && l.Member("args")->Count() == 1 &&
               l.Member("args")->operator[](0).kind() == json::Kind::String;
    });
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Member("args")->operator[](0).str(), "say \"hi\"\\");

    peer.Command(R"({"cmd":"emit","name":"news","args":["from server"]})");
    ASSERT_TRUE(c.TickUntil([&] { return echoes.size() >= 3; }));
    EXPECT_EQ(echoes, (std::vector<std::string>{R"({"n":1,"s":"x"})", R"("say \"hi\"\\")",
                                                "news from server"}));
}

TEST_F(SocketIOComponentTest, AcknowledgementsCarryTheirIdsAndAnswers) {
    NodePeer peer({"socketio"});
    Client c(peer.socketIoUrl());
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    std::vector<std::string> answers;
    c.io->Emit("first", [&](const JSONObject& v) { answers.push_back("1:" + v.ToString()); });
    c.io->Emit("second", JSONObject::Parse(R"({"k":2})"),
               [&](const JSONObject& v) { answers.push_back("2:" + v.ToString()); });
    EXPECT_EQ(c.io->PendingAcks(), (std::vector<int>{1, 2}));
    ASSERT_TRUE(c.TickUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"1:[]", R"(2:[{"k":2}])"}));
    EXPECT_TRUE(c.io->PendingAcks().empty());
    EXPECT_TRUE(c.Logged(
        R"([SocketIO] [Packet: enginePacketType=MESSAGE, socketPacketType=EVENT, attachments=0, nsp=/, id=2, json=["second",{"k":2}]])"));
}

TEST_F(SocketIOComponentTest, ExactFramesAndUnansweredAcknowledgementsAgainstARawServer) {
    NodePeer peer(RawArgs({"--reply", "2=3"}));
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Engine::SetClock(clock);
    auto config = QnSocketConfig::Default();
    config->ackExpirationTime = 0.5f;
    Client c(peer.socketIoUrl(), config);
    c.io->Emit("n");  // before Connect: only a debug line
    EXPECT_TRUE(c.Logged("[SocketIO] No socket"));
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    int called = 0;
    c.io->Emit("n");
    c.io->Emit("n", [&](const JSONObject&) { ++called; });
    c.io->Emit("m", JSONObject::Parse("{}"), [&](const JSONObject&) { ++called; });
    EXPECT_TRUE(RawFrame(peer, R"(42["n"])"));
    EXPECT_TRUE(RawFrame(peer, R"(421["n"])"));
    EXPECT_TRUE(RawFrame(peer, R"(422["m",{}])"));

    // An answer for an id that is not pending is only a debug line.
    peer.Command(R"({"cmd":"send","frame":"4377[1]"})");
    ASSERT_TRUE(c.WaitLogged("[SocketIO] Ack received for invalid Action: 77", 1));

    // Expiry on the engine's real-time clock: not a moment early; then the two pending ones go
    // on two frames, one each, and are never called.
    ASSERT_EQ(c.io->PendingAcks(), (std::vector<int>{1, 2}));
    clock->Advance(0.25);
    engine::Engine::Tick(0.016f);
    EXPECT_EQ(c.io->PendingAcks(), (std::vector<int>{1, 2}));
    clock->Advance(0.25);
    engine::Engine::Tick(0.016f);
    EXPECT_EQ(c.io->PendingAcks(), (std::vector<int>{2}));
    engine::Engine::Tick(0.016f);
    EXPECT_TRUE(c.io->PendingAcks().empty());
    peer.Command(R"({"cmd":"send","frame":"432[1]"})");
    ASSERT_TRUE(c.WaitLogged("[SocketIO] Ack received for invalid Action: 2", 1));
    EXPECT_EQ(called, 0);
}

// Handlers added before Init are kept by it.
TEST_F(SocketIOComponentTest, HandlersAddedBeforeInitAreKept) {
    NodePeer peer(RawArgs({"--on-connect", R"(42["hello"])"}));
    auto object = engine::SceneObject::Create("early");
    auto io = object->AddComponent<SocketIOComponent>();
    int hellos = 0;
    io->On("hello", [&](const SocketIOEvent&) { ++hellos; });
    io->Init(peer.socketIoUrl(), QnSocketConfig::Default());
    io->Connect();
    engine::Engine::SetApplicationPause(false);
    // A frame each time something came; the bound only ends a failure.
    for (int frames = 0; hellos == 0 && frames < 100; ++frames) {
        engine::Engine::Tick(0.016f);
        if (hellos == 0 && !io->WaitForReceived(10s)) break;
    }
    EXPECT_EQ(hellos, 1);
    engine::Object::DestroyImmediate(object);
}

// An acknowledgement the server wrote before an event, or before cutting the connection, reaches
// the game first even when all of it arrives within one frame.
TEST_F(SocketIOComponentTest, AcknowledgementsAndEventsReachTheGameInWireOrder) {
    NodePeer peer(RawArgs());
    Client c(peer.socketIoUrl());
    std::vector<std::string> order;
    c.io->On("after", [&](const SocketIOEvent&) { order.push_back("event"); });
    c.io->On("disconnect", [&](const SocketIOEvent&) { order.push_back("disconnect"); });
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    c.io->Emit("n", [&](const JSONObject&) { order.push_back("ack 1"); });
    c.io->Emit("n", [&](const JSONObject&) { order.push_back("ack 2"); });
    ASSERT_TRUE(RawFrame(peer, R"(422["n"])"));
    // No frame runs while the answers arrive.
    peer.Command(R"({"cmd":"send","frame":"431[1]"})");
    peer.Command(R"({"cmd":"send","frame":"42[\"after\"]"})");
    peer.Command(R"({"cmd":"send","frame":"432[2]"})");
    peer.Command(R"({"cmd":"drop"})");
    ASSERT_TRUE(c.WaitLogged("[SocketIO] Raw message: 432[2]", 1));
    ASSERT_TRUE(c.TickUntil([&] { return order.size() >= 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"ack 1", "event", "ack 2", "disconnect"}));
}

TEST_F(SocketIOComponentTest, BadFramesAreDroppedAndTheConnectionGoesOn) {
    NodePeer peer(RawArgs());
    engine::ScopedLogCapture console;  // the payload that nests too deeply is logged there
    Client c(peer.socketIoUrl());
    std::vector<std::string> got;
    c.io->On("ok", [&](const SocketIOEvent& ev) { got.push_back(ev.data->str()); });
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    const std::string deep = "42[\"ok\"," + std::string(5000, '[') + std::string(5000, ']') + "]";
    for (const std::string& frame :
         {std::string("4299999999999999999999[\"ok\",\"x\"]"), std::string("42/chat"),
          std::string("4"), std::string(""), deep, std::string("42[\"ok\",3]"),
          std::string("42[\"ok\",\"after\"]")}) {
        std::string line = R"({"cmd":"send","frame":)" + JSONObject::String(frame).ToString() + "}";
        peer.Command(line);
    }
    ASSERT_TRUE(c.TickUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, (std::vector<std::string>{"after"}));
    EXPECT_TRUE(
        c.Logged("Quarn.Net.SocketIOException: Packet decoding failed: 4299999999999999999999"));
    EXPECT_TRUE(c.Logged("Quarn.Net.SocketIOException: Packet decoding failed: 42/chat"));
    EXPECT_TRUE(c.Logged("Quarn.Net.SocketIOException: Invalid argument type. NUMBER received"));
    // The event it could not carry is said at warning level, with what came.
    bool warned = false;
    for (const auto& text : console->Texts(engine::LogType::Warning))
        warned = warned || (text.find("[SocketIO] Event dropped") != std::string::npos &&
                            text.find(R"(["ok",3])") != std::string::npos);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(c.io->socket()->IsConnected());
    EXPECT_EQ(console->Texts(engine::LogType::Exception).size(), 1u);
}

TEST_F(SocketIOComponentTest, KeepsTheRealServerAliveWithPings) {
    // The server drops a client that is silent for 100 + 1000 ms; the settings (25 s between
    // pings) would let that happen, the server's own interval keeps it from happening.
    NodePeer peer({"socketio", "--ping-interval", "100", "--ping-timeout", "1000"});
    Client c(peer.socketIoUrl());
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    c.TickFor(2000ms);
    EXPECT_EQ(c.Count("disconnect"), 0u);
    EXPECT_EQ(peer.Count("disconnect"), 0u);
    EXPECT_EQ(peer.Count("connection"), 1u);
}

TEST_F(SocketIOComponentTest, TheServersPingValuesPaceThePingsAndBoundTheAnswer) {
    NodePeer peer(
        RawArgs({"--reply", "2=3"}, R"(0{"sid":"s","pingInterval":100,"pingTimeout":300})"));
    Client c(peer.socketIoUrl());  // the settings: 25 s between pings, 60 s for an answer
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    std::vector<int64_t> at;  // when the peer got each ping, on its clock
    for (int k = 0; k < 3; ++k) {
        auto ping = peer.WaitFor(
            [&, seen = 0](const JSONObject& l) mutable {
                return l.Member("ev")->str() == "frame" && l.Member("data")->str() == "2" &&
                       seen++ == k;
            },
            10s);
        ASSERT_TRUE(ping) << k;
        at.push_back(ping->Member("t")->i());
    }
    for (size_t k = 1; k < at.size(); ++k) EXPECT_GE(at[k] - at[k - 1], 99) << k;

    // Unanswered, a ping closes the socket after the server's timeout, not the setting's.
    ASSERT_TRUE(peer.Apply(R"({"cmd":"replies","on":false})"));
    ASSERT_TRUE(c.WaitCount("disconnect", 1, 10s));
    EXPECT_TRUE(c.Logged("[SocketIO] Ping timed out"));
    EXPECT_TRUE(c.WaitCount("connect", 2));
}

TEST_F(SocketIOComponentTest, ClosesAndReconnectsWhenPingsGoUnanswered) {
    // No ping values from the server: the settings govern.
    NodePeer peer(RawArgs({}, R"(0{"sid":"raw-sid","upgrades":[]})"));  // never answers "2"
    auto config = QnSocketConfig::Default();
    config->pingInterval = 0.05f;
    config->pingTimeout = 0.3f;
    Client c(peer.socketIoUrl(), config);
    // Measured from before the start: a late wake-up of this thread can only lengthen it.
    const auto started = std::chrono::steady_clock::now();
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    ASSERT_TRUE(c.WaitCount("disconnect", 1));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_TRUE(RawFrame(peer, "2"));
    EXPECT_TRUE(c.io->IsConnected());  // requested all along
    ASSERT_TRUE(c.WaitCount("connect", 2));
    ASSERT_TRUE(peer.WaitCount("connection", 2));
    EXPECT_EQ(peer.Count("connection"), 2u);
    auto events = c.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "close"), 1);
}

TEST_F(SocketIOComponentTest, APingLeftUnansweredOnADroppedSocketNeverClosesTheNext) {
    NodePeer peer(
        RawArgs({"--reply", "2=3"}, R"(0{"sid":"s","pingInterval":25000,"pingTimeout":1000})"));
    ASSERT_TRUE(peer.Apply(R"({"cmd":"replies","on":false})"));
    Client c(peer.socketIoUrl());
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    ASSERT_TRUE(peer.WaitFor([](const JSONObject& l) {
        return l.Member("ev")->str() == "frame" && l.Member("data")->str() == "2";
    }));
    // The socket drops with its ping unanswered; the next one answers its own pings.
    ASSERT_TRUE(peer.Apply(R"({"cmd":"replies","on":true})"));
    ASSERT_TRUE(peer.Apply(R"({"cmd":"drop"})"));
    ASSERT_TRUE(c.WaitCount("connect", 2));
    EXPECT_TRUE(peer.WaitFor([](const JSONObject& l) {
        return l.Member("ev")->str() == "frame" && l.Member("data")->str() == "2" &&
               l.Member("n")->i() == 2;
    }));
    c.TickFor(2500ms);  // well past the first ping's timeout
    EXPECT_EQ(c.Count("disconnect"), 1u);
    EXPECT_FALSE(c.Logged("[SocketIO] Ping timed out"));
    EXPECT_EQ(peer.Count("connection"), 2u);
}

TEST_F(SocketIOComponentTest, AReconnectionWithinOneFrameRaisesDisconnectAndConnect) {
    NodePeer peer(RawArgs({"--on-connect", R"(42["hello"])"}));
    Client c(peer.socketIoUrl());
    c.io->On("hello", [&](const SocketIOEvent& ev) { c.Record(ev); });
    c.Start();
    ASSERT_TRUE(c.WaitCount("hello", 1));
    ASSERT_TRUE(peer.Apply(R"({"cmd":"drop"})"));
    // No frame runs while the socket drops, the next one connects and its greeting arrives.
    ASSERT_TRUE(c.WaitLogged(R"([SocketIO] Raw message: 42["hello"])", 2));
    const size_t before = c.Events().size();
    engine::Engine::Tick(0.016f);
    // Both connection events in that one frame (the greeting is logged on the socket thread
    // just before it is queued, so it may come a frame later).
    auto events = c.Events();
    std::vector<std::string> first(events.begin() + static_cast<std::ptrdiff_t>(before),
                                   events.end());
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 2),
              (std::vector<std::string>{"disconnect", "connect"}));
    ASSERT_TRUE(c.WaitCount("hello", 2));
    events = c.Events();
    EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<std::ptrdiff_t>(before),
                                       events.end()),
              (std::vector<std::string>{"disconnect", "connect", "hello"}));
}

TEST_F(SocketIOComponentTest, ReconnectsToARestartedServerWithANewSession) {
    auto first = std::make_unique<NodePeer>(std::vector<std::string>{"socketio"});
    const int port = first->port();
    const std::string url = first->socketIoUrl();
    auto config = QnSocketConfig::Default();
    config->reconnectDelay = 20;
    config->reconnectDelayMax = 100;
    Client c(url, config);
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    const std::string sid1 = c.io->sid().value();
    first->Kill();
    ASSERT_TRUE(c.WaitCount("disconnect", 1));
    // A few refused attempts while the server is down.
    ASSERT_TRUE(c.WaitLogged("[SocketIO] Socket error: connect: Connection refused", 2));
    NodePeer second({"socketio", "--port", std::to_string(port)});
    ASSERT_TRUE(c.WaitCount("connect", 2));
    auto conn = second.WaitForEvent("connection");
    ASSERT_TRUE(conn);
    EXPECT_NE(c.io->sid().value(), sid1);
    EXPECT_EQ(c.io->sid().value(), conn->Member("sid")->str());
}

TEST_F(SocketIOComponentTest, FailedOpeningsBackOffAndStartOverAfterAConnection) {
    const int port = ClosedPort();
    auto config = QnSocketConfig::Default();
    config->reconnectDelay = 8;
    config->reconnectDelayMax = 64;
    Client c("ws://127.0.0.1:" + std::to_string(port) + "/socket.io/?EIO=3&transport=websocket",
             config);
    c.Start();
    const std::string wait = "[SocketIO] Reconnecting in ";
    auto waits = [&] {
        std::vector<int> ms;
        for (const auto& l : c.Logs(wait)) ms.push_back(std::stoi(l.substr(wait.size())));
        return ms;
    };
    ASSERT_TRUE(c.WaitLogged(wait, 7));
    const std::vector<int> bases = {8, 16, 32, 64, 64, 64, 64};
    const auto first = waits();
    bool jittered = false;
    for (size_t k = 0; k < bases.size(); ++k) {
        EXPECT_GE(first[k], bases[k] / 2) << k;
        EXPECT_LE(first[k], bases[k]) << k;
        jittered = jittered || first[k] != bases[k];
    }
    EXPECT_TRUE(jittered);
    EXPECT_TRUE(c.WaitCount("error=\"connect: Connection refused\"", 1));

    // Once a connection was made and lasted past the longest wait, the next failure waits the
    // first delay again.
    auto server = std::make_unique<NodePeer>(RawArgs({"--port", std::to_string(port)}));
    ASSERT_TRUE(c.WaitCount("connect", 1));
    c.TickFor(100ms);
    const size_t before = waits().size();
    server->Kill();
    ASSERT_TRUE(c.WaitLogged(wait, before + 1));
    EXPECT_LE(waits()[before], 8);

    // Outside play mode socket errors are only debug lines.
    engine::Application::isPlaying(false);
    const size_t errors = c.Count("error=\"connect: Connection refused\"");
    const std::string line = "[SocketIO] Socket error: connect: Connection refused";
    ASSERT_TRUE(c.WaitLogged(line, c.Logs(line).size() + 2));
    EXPECT_LE(c.Count("error=\"connect: Connection refused\""), errors + 1);  // one in flight
}

// A server that drops every client right after accepting its namespace: each opening waits, and
// the waits grow as for failed openings instead of reconnecting at once.
TEST_F(SocketIOComponentTest, ConnectionsThatEndAtOnceBackOffLikeFailures) {
    NodePeer peer(RawArgs({"--drop-after-greeting"}));
    auto config = QnSocketConfig::Default();
    config->reconnectDelay = 8;
    config->reconnectDelayMax = 64;
    Client c(peer.socketIoUrl(), config);
    c.Start();
    const std::string wait = "[SocketIO] Reconnecting in ";
    ASSERT_TRUE(c.WaitLogged(wait, 5));
    std::vector<int> ms;
    for (const auto& l : c.Logs(wait)) ms.push_back(std::stoi(l.substr(wait.size())));
    const std::vector<int> bases = {8, 16, 32, 64, 64};
    for (size_t k = 0; k < bases.size(); ++k) {
        EXPECT_GE(ms[k], bases[k] / 2) << k;
        EXPECT_LE(ms[k], bases[k]) << k;
    }
    // One connection per wait, not a storm.
    EXPECT_LE(c.Count("connect"), ms.size() + 1);
}

// The server's namespace check takes far longer than its ping interval and timeout: the client
// keeps the Engine.IO connection alive with pings from its open packet on, and gets in.
TEST_F(SocketIOComponentTest, PingsKeepTheConnectionAliveWhileTheServerChecksTheNamespace) {
    NodePeer peer({"socketio", "--ping-interval", "100", "--ping-timeout", "1000",
                   "--slow-namespace", "3000"});
    Client c(peer.socketIoUrl());
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1, 30s));
    ASSERT_TRUE(peer.WaitCount("connection", 1));
    EXPECT_EQ(peer.Count("connection"), 1u);
    EXPECT_EQ(peer.Count("engine-close"), 0u);
    EXPECT_EQ(c.Count("disconnect"), 0u);
}

// A frame held in decoding on the socket thread: ending the connection (destroying the
// component, connecting again, Init again) does not wait for it, and nothing of that frame
// reaches the game afterwards.
TEST_F(SocketIOComponentTest, AFrameBeingDecodedHoldsUpNeitherDestroyNorConnectNorInit) {
    struct Case {
        const char* name;
        std::function<void(Client&)> end;
    } cases[] = {{"destroy",
                  [](Client& c) {
                      engine::Object::DestroyImmediate(c.object);
                      c.object = nullptr;
                  }},
                 {"Connect", [](Client& c) { c.io->Connect(); }},
                 {"Init", [](Client& c) { c.io->Init(c.io->url); }}};
    const std::string big = R"(42["big",{"s":")" + std::string(1 << 20, 'x') + R"("}])";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        struct Hold {
            std::mutex lock;
            std::condition_variable cv;
            bool entered = false, let = false, done = false, letInTime = false;
        };
        auto hold = std::make_shared<Hold>();
        SocketIOComponent::SetDecodeHookForTests([hold](const std::string& text) {
            if (text.rfind(R"(42["big")", 0) != 0) return;
            std::unique_lock<std::mutex> h(hold->lock);
            hold->entered = true;
            hold->cv.notify_all();
            // The bound only ends a failure: the test lets it go once `end` has returned.
            hold->letInTime = hold->cv.wait_for(h, 20s, [&] { return hold->let; });
            hold->done = true;
            hold->cv.notify_all();
        });
        NodePeer peer(RawArgs());
        Client c(peer.socketIoUrl());
        c.io->On("big", [&](const SocketIOEvent& ev) { c.Record(ev); });
        c.Start();
        ASSERT_TRUE(c.WaitCount("connect", 1));
        peer.Command(R"({"cmd":"send","frame":)" + JSONObject::String(big).ToString() + "}");
        {
            std::unique_lock<std::mutex> h(hold->lock);
            ASSERT_TRUE(hold->cv.wait_for(h, 20s, [&] { return hold->entered; }));
        }
        k.end(c);
        {
            std::unique_lock<std::mutex> h(hold->lock);
            hold->let = true;
            hold->cv.notify_all();
            ASSERT_TRUE(hold->cv.wait_for(h, 30s, [&] { return hold->done; }));
        }
        EXPECT_TRUE(hold->letInTime);  // `end` returned while the frame was being decoded
        // Once the let-go connection is closed, its frame has had every chance to show up.
        EXPECT_TRUE(SocketIOComponent::WaitForClosedConnections(30s));
        engine::Engine::Tick(0.016f);
        EXPECT_EQ(c.Count("big"), 0u);
        SocketIOComponent::SetDecodeHookForTests(nullptr);
    }
}

TEST_F(SocketIOComponentTest, ServerSideDisconnectIsSeenAndReconnected) {
    NodePeer peer({"socketio"});
    Client c(peer.socketIoUrl());
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    c.io->Emit("kick");
    ASSERT_TRUE(c.WaitCount("disconnect", 1));
    auto gone = peer.WaitForEvent("disconnect");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->Member("reason")->str(), "server namespace disconnect");
    ASSERT_TRUE(c.WaitCount("connect", 2));
}

TEST_F(SocketIOComponentTest, CloseAndQuitEndTheSessionWithoutReconnecting) {
    struct Case {
        const char* name;
        std::function<void(Client&)> end;
    } cases[] = {{"Close", [](Client& c) { c.io->Close(); }},
                 {"application quit", [](Client&) { engine::Engine::Shutdown(); }}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        engine::Engine::Reset();
        NodePeer peer({"socketio"});
        Client c(peer.socketIoUrl());
        c.Start();
        ASSERT_TRUE(c.WaitCount("connect", 1));
        k.end(c);
        EXPECT_FALSE(c.io->IsConnected());
        auto gone = peer.WaitForEvent("disconnect");
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->Member("reason")->str(), "client namespace disconnect");
        c.TickFor(300ms);
        EXPECT_EQ(peer.Count("connection"), 1u);
        EXPECT_EQ(c.Count("connect"), 1u);
    }
}

TEST_F(SocketIOComponentTest, ARefusedNamespaceIsAnErrorNotAConnect) {
    NodePeer peer({"socketio", "--refuse", "not allowed"});
    Client c(peer.socketIoUrl());
    c.Start();
    ASSERT_TRUE(c.WaitCount("error=\"not allowed\"", 1));
    c.TickFor(100ms);
    EXPECT_EQ(c.Count("connect"), 0u);
}

TEST_F(SocketIOComponentTest, ABurstOfTenThousandEventsArrivesCompleteAndInOrder) {
    NodePeer peer({"socketio"});
    Client c(peer.socketIoUrl());
    std::vector<int64_t> seen;
    seen.reserve(10'000);
    c.io->On("seq", [&](const SocketIOEvent& ev) { seen.push_back(ev.data->Member("i")->i()); });
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    c.io->Emit("burst", JSONObject::Parse(R"({"count":10000})"));
    ASSERT_TRUE(c.TickUntil([&] { return seen.size() >= 10'000; }, 20s)) << seen.size();
    ASSERT_EQ(seen.size(), 10'000u);
    for (int64_t i = 0; i < 10'000; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
}

TEST_F(SocketIOComponentTest, HandlersAreListsThatSurviveFailuresAndChanges) {
    NodePeer peer(RawArgs());
    Client c(peer.socketIoUrl());
    std::vector<std::string> calls;
    SocketIOComponent::Callback second = [&](const SocketIOEvent&) { calls.push_back("second"); };
    c.io->On("ev", [&](const SocketIOEvent&) {
        calls.push_back("first");
        c.io->Off("ev", second);  // changes the list, not the dispatch under way
        throw std::runtime_error("handler failed");
    });
    c.io->On("ev", second);
    c.io->Off("missing", second);
    EXPECT_TRUE(c.Logged("[SocketIO] No callbacks registered for event: missing"));
    c.io->Off("ev", [](const SocketIOEvent&) {});
    EXPECT_TRUE(c.Logged("[SocketIO] Couldn't remove callback action for event: ev"));
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    peer.Command(R"({"cmd":"send","frame":"42[\"ev\"]"})");
    peer.Command(R"({"cmd":"send","frame":"42[\"ev\"]"})");
    ASSERT_TRUE(c.TickUntil([&] { return calls.size() >= 3; }));
    c.TickFor(50ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));
    EXPECT_TRUE(c.Logged("System.Exception: handler failed"));
}

TEST_F(SocketIOComponentTest, AsynchronousEmitsCompleteOnTheSocketThread) {
    NodePeer peer({"socketio"});
    Client c(peer.socketIoUrl());
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    std::promise<std::thread::id> completed;
    c.io->EmitAsync("a1", std::string("x"), [&](bool ok) {
        EXPECT_TRUE(ok);
        completed.set_value(std::this_thread::get_id());
    });
    auto on = completed.get_future();
    ASSERT_EQ(on.wait_for(5s), std::future_status::ready);
    EXPECT_NE(on.get(), std::this_thread::get_id());

    std::string answer;
    task::Task<bool> sent = c.io->EmitAsync("a2", JSONObject::Parse("{}"),
                                            [&](const JSONObject& v) { answer = v.ToString(); });
    ASSERT_TRUE(c.TickUntil([&] { return !answer.empty(); }));
    // The awaitable looks at its send between waits of the engine's timer; frames until then.
    const auto bound = std::chrono::steady_clock::now() + 10s;  // a failure bound only
    while (!sent.IsCompleted() && std::chrono::steady_clock::now() < bound) {
        engine::Engine::Tick(0.016f);
        std::this_thread::yield();
    }
    ASSERT_TRUE(sent.IsCompleted());
    EXPECT_TRUE(sent.GetResult());
    EXPECT_EQ(answer, "[{}]");
    EXPECT_TRUE(ServerGot(peer, "a1"));
}

TEST_F(SocketIOComponentTest, ARawHandlerReplacesTheProtocolHandling) {
    NodePeer peer(RawArgs());
    std::mutex lock;
    std::condition_variable got;
    std::vector<std::string> raw;
    Client c(peer.socketIoUrl(), nullptr,
             [&](websocket::WebSocket* sender, const websocket::MessageEventArgs& m) {
                 EXPECT_NE(sender, nullptr);
                 {
                     std::lock_guard<std::mutex> hold(lock);
                     raw.push_back(m.Data);
                 }
                 got.notify_all();
             });
    c.Start();
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(got.wait_for(hold, 10s, [&] { return raw.size() >= 2; }));
    }
    ASSERT_TRUE(c.WaitCount("connect", 1));
    c.TickFor(50ms);
    // The socket's own open and the connect it leads to (on two threads, in either order);
    // nothing from the frames themselves.
    auto events = c.Events();
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"connect", "open"}));
    EXPECT_FALSE(c.io->sid());
}

TEST_F(SocketIOComponentTest, ReconnectingOrDestroyingLeavesNoThreadsOrSockets) {
    NodePeer peer({"socketio"});
    const size_t before = ThreadCount();
    {
        Client c(peer.socketIoUrl());
        c.Start();
        ASSERT_TRUE(c.WaitCount("connect", 1));
        c.io->Connect();  // replaces the connection
        ASSERT_TRUE(c.WaitCount("connect", 2));
        ASSERT_TRUE(peer.WaitForEvent("disconnect"));
        EXPECT_EQ(peer.Count("disconnect"), 1u);
        engine::Object::DestroyImmediate(c.object);
        c.object = nullptr;
    }
    EXPECT_EQ(ThreadCountWhenClosed(), before);
    EXPECT_TRUE(peer.WaitFor([seen = 0](const JSONObject& l) mutable {
        return l.Member("ev")->str() == "disconnect" && ++seen == 2;
    }));
}

TEST_F(SocketIOComponentTest, ConnectingAgainOrDestroyingDuringAHangingOpeningReturnsAtOnce) {
    // A server that accepts connections and never answers the upgrade.
    testpeer::SilentListener silent(8);
    std::vector<int> accepted;
    auto opening = [&] {  // the connection loop is inside an opening once it is accepted
        pollfd p{silent.fd(), POLLIN, 0};
        if (poll(&p, 1, 10'000) != 1) return false;
        accepted.push_back(accept(silent.fd(), nullptr, nullptr));
        return accepted.back() >= 0;
    };
    const size_t before = ThreadCount();
    {
        Client c("ws://127.0.0.1:" + std::to_string(silent.port()) + "/");
        c.Start();
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(opening()) << round;
            EXPECT_FALSE(c.io->socket()->IsConnected());
            EXPECT_LT(Took([&] { c.io->Connect(); }), 1s) << round;
        }
        ASSERT_TRUE(opening());
        EXPECT_LT(Took([&] { engine::Object::DestroyImmediate(c.object); }), 1s);
        c.object = nullptr;
    }
    EXPECT_EQ(ThreadCountWhenClosed(), before);  // joined, not left running
    for (int s : accepted) close(s);
}

TEST_F(SocketIOComponentTest, ASynchronousEmitThatThePeerCannotTakeFailsWithinItsBound) {
    NodePeer peer(RawArgs());
    Client c(peer.socketIoUrl());
    c.Start();
    ASSERT_TRUE(c.WaitCount("connect", 1));
    ASSERT_TRUE(peer.Apply(R"({"cmd":"pause"})"));  // the peer stops reading
    const std::string chunk(256 * 1024, 'x');
    const size_t limit = BeyondTheKernelBuffers() / chunk.size();
    bool sent = true;
    for (size_t i = 0; sent && i < limit; ++i) {
        EXPECT_LT(Took([&] { sent = c.io->Emit("fill", chunk); }), 2s) << i;
    }
    ASSERT_FALSE(sent);
    EXPECT_TRUE(
        c.Logged("[SocketIO] Emit of fill failed: the socket did not take the frame within 50 ms"));
    // The frame was cut short, so that connection is over; the loop makes another.
    EXPECT_TRUE(c.WaitCount("error=\"write: timed out\"", 1));
    EXPECT_TRUE(c.WaitCount("connect", 2));
}

TEST_F(SocketIOComponentTest, ClosingOrDestroyingBeforeAStalledPeerReturnsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Client&)> end;
        std::vector<std::string> framesBeforeTheClose;
    } cases[] = {{"destroy",
                  [](Client& c) {
                      engine::Object::DestroyImmediate(c.object);
                      c.object = nullptr;
                  },
                  {}},
                 {"Close", [](Client& c) { c.io->Close(); }, {"41", "1"}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        NodePeer peer(RawArgs());
        Client c(peer.socketIoUrl());
        c.Start();
        ASSERT_TRUE(c.WaitCount("connect", 1));
        ASSERT_TRUE(peer.Apply(R"({"cmd":"pause"})"));
        // Writes until one stalls: what is sent next, the close among it, waits behind it.
        const std::string chunk(256 * 1024, 'x');
        const size_t limit = BeyondTheKernelBuffers() / chunk.size();
        for (size_t i = 0; i < limit; ++i) {
            auto written = std::make_shared<std::promise<bool>>();
            c.io->EmitAsync("fill", chunk, [written](bool ok) { written->set_value(ok); });
            auto done = written->get_future();
            if (done.wait_for(1s) != std::future_status::ready) break;
            ASSERT_TRUE(done.get()) << i;
        }
        EXPECT_LT(Took([&] { k.end(c); }), 1s);
        // The handshake is finished off the main thread once the peer reads again.
        ASSERT_TRUE(peer.Apply(R"({"cmd":"resume"})"));
        auto closed =
            peer.WaitFor([](const JSONObject& l) { return l.Member("ev")->str() == "close"; }, 10s);
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->Member("code")->i(), 1000);
        std::vector<std::string> last;
        for (const auto& l : peer.Lines()) {
            if (l.Member("ev")->str() == "frame" && l.Member("data")->str() != "2" &&
                l.Member("data")->str().rfind("42", 0) != 0) {
                last.push_back(l.Member("data")->str());
            }
        }
        EXPECT_EQ(last, k.framesBeforeTheClose);
        c.object ? engine::Object::DestroyImmediate(c.object) : void();
        c.object = nullptr;
        EXPECT_TRUE(SocketIOComponent::WaitForClosedConnections(30s));
    }
}

}  // namespace
