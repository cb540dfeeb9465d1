// The connection's loops: the write path, the socket's handlers, reconnection, pings, the closer.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "platform/engine/application.h"
#include "socketio/SocketIOInternal.h"

namespace Quarn::Net::detail {

namespace {

milliseconds SecondsSetting(float seconds) {
    return milliseconds(static_cast<int64_t>(std::floor(seconds * 1000)));
}

// The wait before the next opening after `failures` failed rounds in a row.
milliseconds Backoff(const QnSocketConfig& s, int failures, std::mt19937& random) {
    const int64_t first = std::max(1, s.reconnectDelay);
    const int64_t ceiling = std::max<int64_t>(first, s.reconnectDelayMax);
    const int64_t base = std::min(ceiling, first << std::min(failures - 1, 30));
    // Between half and all of it, so that clients dropped together do not come back together.
    std::uniform_int_distribution<int64_t> pick((base + 1) / 2, base);
    return milliseconds(pick(random));
}

void ConnectionLoop(std::shared_ptr<RunState> run, websocket::WebSocket* ws) {
    const Core& core = *run->core;
    std::mt19937 random{std::random_device{}()};
    const QnSocketConfig& settings = *run->settings;
    // A connection that ends sooner than the longest wait counts as a failed round: a server
    // that drops every client right after accepting it (load shedding, an auth check) would
    // otherwise be reconnected to at once, over and over.
    const milliseconds lasting(std::max(settings.reconnectDelay, settings.reconnectDelayMax));
    int failures = 0;
    bool opened = false;
    for (;;) {
        if (!run->Await([&] { return core.inGame.load(); })) break;
        // Every opening but the first waits, at least the first delay.
        if (opened) {
            const milliseconds delay = failures > 0
                                           ? Backoff(settings, failures, random)
                                           : milliseconds(std::max(1, settings.reconnectDelay));
            run->Say([&] {
                return "[SocketIO] Reconnecting in " + std::to_string(delay.count()) + " ms";
            });
            if (!run->AwaitFor(delay, [] { return false; })) break;
            if (!core.inGame) continue;
        }
        opened = true;
        if (!ws->Connect()) {
            ++failures;
            continue;
        }
        const uint64_t id = ws->connection();
        const auto since = std::chrono::steady_clock::now();
        bool reached = false;
        if (!run->Await([&] { return run->closedUpTo >= id; })) break;
        {
            std::lock_guard<std::mutex> hold(run->lock);
            reached = run->lastReached;
        }
        const bool lasted = std::chrono::steady_clock::now() - since >= lasting;
        failures = reached && lasted ? 0 : failures + 1;
    }
    ws->Close();
}

void PingLoop(std::shared_ptr<RunState> run, websocket::WebSocket* ws) {
    Core& core = *run->core;
    for (;;) {
        std::shared_ptr<Link> link;
        // Pings keep the Engine.IO connection alive from its open packet on; a server that
        // takes long to accept the namespace would drop a client that waited for that.
        if (!run->Await([&] { return run->link && run->link->opened; })) break;
        {
            std::lock_guard<std::mutex> hold(run->lock);
            link = run->link;
            if (!link) continue;
            link->thPinging = true;
            link->thPong = false;
        }
        SendPacket(core, run.get(), ws, Packet(EnginePacketType::PING));
        bool answered = false;
        bool closed = false;
        {
            std::unique_lock<std::mutex> hold(run->lock);
            run->wake.wait_for(hold, link->timeout,
                               [&] { return run->Ending() || link->closed || !link->thPinging; });
            if (run->Ending()) break;
            answered = link->thPong;
            closed = link->closed;
        }
        if (closed) continue;
        if (!answered) {
            run->Say([] { return std::string("[SocketIO] Ping timed out: closing the socket"); });
            ws->CloseAsync(link->id);  // this socket only, never one opened after it
            if (!run->Await([&] { return link->closed; })) break;
            continue;
        }
        std::unique_lock<std::mutex> hold(run->lock);
        run->wake.wait_for(hold, link->interval, [&] { return run->Ending() || link->closed; });
        if (run->Ending()) break;
    }
}

void OnSocketOpen(RunState& state, websocket::WebSocket* socket) {
    auto link = std::make_shared<Link>();
    link->id = socket->connection();
    link->interval = SecondsSetting(state.settings->pingInterval);
    link->timeout = SecondsSetting(state.settings->pingTimeout);
    // With a raw handler nothing tells of the open packet or the namespace: the open socket is
    // the connection.
    link->connected = link->opened = static_cast<bool>(state.raw);
    state.Change([&] { state.link = link; });
    state.Guarded([&] {
        auto& core = *state.core;
        core.RaiseEvent(SocketIOEvent(state.settings->eventOpenName));
        if (link->connected) {
            core.Enqueue(Core::Item::Connect, state.generation,
                         SocketIOEvent(state.settings->eventConnectName));
        }
    });
}

void OnSocketClose(RunState& state, const websocket::CloseEventArgs& e) {
    bool wasConnected = false;
    state.Change([&] {
        if (state.link && state.link->id == e.Connection) {
            state.link->closed = true;
            wasConnected = state.link->connected;
            state.link = nullptr;
        }
        state.closedUpTo = std::max(state.closedUpTo, e.Connection);
        state.lastReached = wasConnected;
    });
    state.Guarded([&] {
        auto& core = *state.core;
        core.RaiseEvent(SocketIOEvent(state.settings->eventCloseName));
        if (wasConnected) {
            core.Enqueue(Core::Item::Disconnect, state.generation,
                         SocketIOEvent(state.settings->eventDisconnectName));
        }
    });
}

void OnSocketError(RunState& state, const websocket::ErrorEventArgs& e) {
    state.Guarded([&] {
        auto& core = *state.core;
        core.Debug([&] { return "[SocketIO] Socket error: " + e.Message; });
        if (engine::Application::isPlaying()) {
            core.RaiseEvent(
                SocketIOEvent(state.settings->eventErrorName, json::JSONObject::String(e.Message)));
        }
    });
}

void OnSocketMessage(RunState& state, websocket::WebSocket* socket,
                     const websocket::MessageEventArgs& m) {
    if (state.raw) {
        state.Guarded([&] { state.raw(socket, m); });
    } else if (m.IsText) {
        OnFrame(state, socket, m.Data);  // takes the gate itself, once the frame is decoded
    }
}

// Joins a let-go connection's loops (the connection loop ends with the close handshake) and
// then, releasing the client, the client's own thread.
void Finish(std::shared_ptr<SocketIOComponent::Run> run) {
    for (auto* t : {&run->socketThread, &run->pingThread}) {
        if (t->joinable()) t->join();
    }
    run.reset();
}

// Set once the closer below is destroyed at exit; components destroyed later (by other static
// state) finish their connection themselves.
constinit std::atomic<bool> closerGone{false};

// Finishes the connections that their components let go, off the main thread. Its worker runs
// only while there is work, and the process joins it at exit.
class Closer {
public:
    static void Hand(std::shared_ptr<SocketIOComponent::Run> run) {
        if (closerGone) {
            Finish(std::move(run));
        } else {
            Instance().Add(std::move(run));
        }
    }

    static bool Wait(milliseconds timeout) { return closerGone || Instance().Drain(timeout); }

private:
    static Closer& Instance() {
        static Closer closer;
        return closer;
    }

    void Add(std::shared_ptr<SocketIOComponent::Run> run) {
        std::lock_guard<std::mutex> hold(lock_);
        pending_.push_back(std::move(run));
        if (working_) return;
        if (worker_.joinable()) worker_.join();  // done with its last round, about to return
        working_ = true;
        worker_ = std::thread([this] { Work(); });
    }

    bool Drain(milliseconds timeout) {
        std::unique_lock<std::mutex> hold(lock_);
        if (!idle_.wait_for(hold, timeout, [&] { return !working_; })) return false;
        if (worker_.joinable()) worker_.join();
        return true;
    }

    ~Closer() {
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [&] { return !working_; });
        if (worker_.joinable()) worker_.join();
        closerGone = true;
    }

    void Work() {
        std::unique_lock<std::mutex> hold(lock_);
        while (!pending_.empty()) {
            auto run = std::move(pending_.front());
            pending_.pop_front();
            hold.unlock();
            Finish(std::move(run));
            hold.lock();
        }
        working_ = false;
        idle_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable idle_;
    std::deque<std::shared_ptr<SocketIOComponent::Run>> pending_;
    bool working_ = false;
    std::thread worker_;
};

}  // namespace

void SendPacket(Core& core, RunState* run, websocket::WebSocket* ws, const Packet& packet) {
    auto say = [&](auto make) { run ? run->Say(make) : core.Debug(make); };
    say([&] { return "[SocketIO] " + packet.ToString(); });
    std::string frame;
    try {
        frame = core.encoder.Encode(packet);
    } catch (...) {
        const std::string text = TextOfCurrentException();
        say([&] { return text; });
        return;
    }
    if (!ws) {
        say([] { return std::string("[SocketIO] No socket: call Connect first"); });
        return;
    }
    ws->SendAsync(std::move(frame), nullptr);
}

// The handlers hold the shared state, never the client: the client is let go on its owner's
// terms, and never from its own thread. It outlives every call of its handlers.
void ListenToSocket(const std::shared_ptr<RunState>& state, websocket::WebSocket* socket) {
    socket->OnOpen([state, socket] { OnSocketOpen(*state, socket); });
    socket->OnClose([state](const websocket::CloseEventArgs& e) { OnSocketClose(*state, e); });
    socket->OnError([state](const websocket::ErrorEventArgs& e) { OnSocketError(*state, e); });
    socket->OnMessage([state, socket](const websocket::MessageEventArgs& m) {
        OnSocketMessage(*state, socket, m);
    });
}

void StartLoops(SocketIOComponent::Run& run) {
    run.socketThread = std::thread(ConnectionLoop, run.state, run.ws.get());
    run.pingThread = std::thread(PingLoop, run.state, run.ws.get());
}

void HandToCloser(std::shared_ptr<SocketIOComponent::Run> run) {
    Closer::Hand(std::move(run));
}

bool WaitForCloser(milliseconds timeout) {
    return Closer::Wait(timeout);
}

}  // namespace Quarn::Net::detail
