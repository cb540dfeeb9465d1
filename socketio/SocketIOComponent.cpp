#include "socketio/SocketIOComponent.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "host/core/Log.h"
#include "platform/engine/application.h"
#include "platform/runtime/exception.h"
#include "platform/task/timer.h"

namespace Quarn::Net {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Longest wait of a synchronous Emit for its frame: the main thread must keep its frame rate.
constexpr milliseconds kEmitWait = 50ms;
// Longest wait for a close handshake (and for joining the client's thread afterwards).
constexpr milliseconds kCloseTimeout = 2s;

std::string TextOfCurrentException() {
    auto e = runtime::FromCurrentException();
    return e ? e->ToString() : std::string("unknown error");
}

milliseconds SecondsSetting(float seconds) {
    return milliseconds(static_cast<int64_t>(std::floor(seconds * 1000)));
}

// A time the server's open packet gives in milliseconds; nothing when absent or unusable.
std::optional<milliseconds> ServerTime(const std::optional<json::JSONObject>& payload,
                                       std::string_view key) {
    if (!payload) return std::nullopt;
    auto m = payload->Member(key);
    if (!m || m->kind() != json::Kind::Number) return std::nullopt;
    const double ms = m->n();
    if (!(ms > 0 && ms < 2147483647.0)) return std::nullopt;
    return milliseconds(static_cast<int64_t>(ms));
}

}  // namespace

// What the loops and the WebSocket client's thread share with the main thread; one per Init.
struct SocketIOComponent::Core {
    // Set by Init before any other thread exists; read-only afterwards.
    std::function<void(const std::string&)> debugSink;
    bool debugOn = false;

    std::atomic<bool> connected{false};
    std::atomic<bool> wsConnected{false};
    std::atomic<bool> inGame{false};

    Encoder encoder;
    Decoder decoder;
    Parser parser;

    mutable std::mutex sidLock;
    std::optional<std::string> sid;

    std::mutex handlersLock;
    std::map<std::string, std::vector<Callback>> handlers;

    mutable std::mutex ackLock;
    std::list<Ack> ackList;

    // For the main thread: received events and the connection changes, in the order they came.
    struct Item {
        enum Kind { Event, Connect, Disconnect } kind;
        uint64_t generation;  // the Connect it belongs to
        SocketIOEvent ev;
    };
    std::mutex eventQueueLock;
    std::deque<Item> eventQueue;
    std::mutex ackQueueLock;
    std::deque<Packet> ackQueue;

    template <class Make>
    void Debug(Make make) const {
        if (debugOn && debugSink) debugSink(make());
    }

    void RaiseEvent(const SocketIOEvent& ev) {
        std::vector<Callback> list;
        {
            std::lock_guard<std::mutex> hold(handlersLock);
            auto it = handlers.find(ev.name);
            if (it == handlers.end()) return;
            list = it->second;
        }
        for (const auto& callback : list) {
            try {
                callback(ev);
            } catch (...) {
                const std::string text = TextOfCurrentException();
                Debug([&] { return text; });
            }
        }
    }

    void Enqueue(Item::Kind kind, uint64_t generation, SocketIOEvent ev) {
        std::lock_guard<std::mutex> hold(eventQueueLock);
        eventQueue.push_back(Item{kind, generation, std::move(ev)});
    }

    bool AckPending(int id) const {
        std::lock_guard<std::mutex> hold(ackLock);
        for (const auto& a : ackList) {
            if (a.packetId == id) return true;
        }
        return false;
    }
};

namespace {

using Core = SocketIOComponent::Core;

// One socket the connection loop opened, with its own ping state. Guarded by RunState::lock.
struct Link {
    uint64_t id = 0;         // the WebSocket client's connection id
    bool connected = false;  // connect was queued for it
    bool closed = false;
    bool thPinging = false;    // a ping waits for its answer
    bool thPong = false;       // the answer to the last ping arrived
    milliseconds interval{0};  // wait after each ping round
    milliseconds timeout{0};   // longest wait for an answer
};

// What one Connect's loops and socket handlers share. It owns no thread and no socket.
struct RunState {
    std::shared_ptr<Core> core;
    std::shared_ptr<const QnSocketConfig> settings;  // a snapshot: the loops never see a change
    uint64_t generation = 0;
    SocketIOComponent::MessageHandler raw;

    std::mutex lock;  // guards what follows up to the gate; `wake` announces every change
    std::condition_variable wake;
    bool stop = false;
    std::shared_ptr<Link> link;  // the open socket, if any
    uint64_t closedUpTo = 0;     // id of the last socket closed
    bool lastReached = false;    // whether that one had become connected

    // Held while the component's callbacks run off the main thread; once released they never
    // run again, so the component's owner may go away.
    std::recursive_mutex gate;
    bool released = false;

    template <class F>
    void Guarded(F f) {
        std::lock_guard<std::recursive_mutex> hold(gate);
        if (!released) f();
    }
    void Release() {
        std::lock_guard<std::recursive_mutex> hold(gate);
        released = true;
    }
    template <class Make>
    void Say(Make make) {
        Guarded([&] { core->Debug(make); });
    }
    template <class F>
    void Change(F change) {
        {
            std::lock_guard<std::mutex> hold(lock);
            change();
        }
        wake.notify_all();
    }
    void Poke() {
        Change([] {});
    }
    // Waits until done() holds or the run ends; false when it ends.
    template <class Done>
    bool Await(Done done) {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [&] { return Ending() || done(); });
        return !Ending();
    }
    template <class Done>
    bool AwaitFor(milliseconds d, Done done) {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait_for(hold, d, [&] { return Ending() || done(); });
        return !Ending();
    }
    bool Ending() const { return stop || !core->connected; }
};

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
    int failures = 0;
    for (;;) {
        if (!run->Await([&] { return core.inGame.load(); })) break;
        if (failures > 0) {
            const milliseconds delay = Backoff(*run->settings, failures, random);
            run->Say([&] {
                return "[SocketIO] Reconnecting in " + std::to_string(delay.count()) + " ms";
            });
            if (!run->AwaitFor(delay, [] { return false; })) break;
            if (!core.inGame) continue;
        }
        if (!ws->Connect()) {
            ++failures;
            continue;
        }
        const uint64_t id = ws->connection();
        bool reached = false;
        if (!run->Await([&] { return run->closedUpTo >= id; })) break;
        {
            std::lock_guard<std::mutex> hold(run->lock);
            reached = run->lastReached;
        }
        failures = reached ? 0 : failures + 1;
    }
    ws->Close();
}

void PingLoop(std::shared_ptr<RunState> run, websocket::WebSocket* ws) {
    Core& core = *run->core;
    for (;;) {
        std::shared_ptr<Link> link;
        if (!run->Await([&] { return run->link && run->link->connected; })) break;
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

void OnFrame(RunState& run, websocket::WebSocket* ws, const std::string& text) {
    Core& core = *run.core;
    const auto& s = *run.settings;
    core.Debug([&] { return "[SocketIO] Raw message: " + text; });
    Packet packet;
    try {
        packet = core.decoder.Decode(text);
    } catch (...) {
        const std::string error = TextOfCurrentException();
        core.Debug([&] { return error; });
        return;
    }
    switch (packet.enginePacketType) {
        case EnginePacketType::OPEN: {
            std::string id;
            if (packet.json) {
                if (auto m = packet.json->Member("sid")) id = m->str();
            }
            core.Debug([&] { return "[SocketIO] Socket.IO sid: " + id; });
            {
                std::lock_guard<std::mutex> hold(core.sidLock);
                core.sid = id;
            }
            const auto interval = ServerTime(packet.json, "pingInterval");
            const auto timeout = ServerTime(packet.json, "pingTimeout");
            run.Change([&] {
                if (!run.link) return;
                if (interval) run.link->interval = *interval;
                if (timeout) run.link->timeout = *timeout;
            });
            core.RaiseEvent(SocketIOEvent(s.eventOpenName));
            return;
        }
        case EnginePacketType::CLOSE:
            core.RaiseEvent(SocketIOEvent(s.eventCloseName));
            return;
        case EnginePacketType::PING:
            SendPacket(core, &run, ws, Packet(EnginePacketType::PONG));
            return;
        case EnginePacketType::PONG:
            run.Change([&] {
                if (!run.link) return;
                run.link->thPong = true;
                run.link->thPinging = false;
            });
            return;
        case EnginePacketType::MESSAGE:
            break;
        case EnginePacketType::UNKNOWN:
        case EnginePacketType::UPGRADE:
        case EnginePacketType::NOOP:
            return;
    }
    switch (packet.socketPacketType) {
        case SocketPacketType::CONNECT: {
            // Only the default namespace is joined; its acceptance makes the socket connected.
            if (packet.nsp != "/") return;
            bool first = false;
            run.Change([&] {
                if (!run.link || run.link->connected) return;
                run.link->connected = first = true;
            });
            if (first) {
                core.Enqueue(Core::Item::Connect, run.generation,
                             SocketIOEvent(s.eventConnectName));
            }
            return;
        }
        case SocketPacketType::ERROR: {
            if (packet.nsp != "/") return;
            // The server refused the namespace (or reported a failure): an error, not a connect.
            std::string why =
                packet.json ? (packet.json->kind() == json::Kind::String ? packet.json->str()
                                                                         : packet.json->ToString())
                            : std::string();
            core.Debug([&] { return "[SocketIO] Server error: " + why; });
            core.RaiseEvent(SocketIOEvent(s.eventErrorName, json::JSONObject::String(why)));
            return;
        }
        case SocketPacketType::ACK:
            if (!packet.json) return;
            if (core.AckPending(packet.id)) {
                std::lock_guard<std::mutex> hold(core.ackQueueLock);
                core.ackQueue.push_back(std::move(packet));
            } else {
                core.Debug([&] {
                    return "[SocketIO] Ack received for invalid Action: " +
                           std::to_string(packet.id);
                });
            }
            return;
        case SocketPacketType::EVENT: {
            if (!packet.json) return;
            std::optional<SocketIOEvent> ev;
            try {
                ev = core.parser.Parse(*packet.json);
            } catch (...) {
                const std::string error = TextOfCurrentException();
                core.Debug([&] { return error; });
                return;
            }
            core.Enqueue(Core::Item::Event, run.generation, std::move(*ev));
            return;
        }
        case SocketPacketType::UNKNOWN:
        case SocketPacketType::DISCONNECT:
        case SocketPacketType::BINARY_EVENT:
        case SocketPacketType::BINARY_ACK:
        case SocketPacketType::CONTROL:
            return;
    }
}

}  // namespace

// One Connect: its client and the threads of its two loops.
struct SocketIOComponent::Run {
    std::shared_ptr<RunState> state;
    std::thread socketThread;
    std::thread pingThread;
    std::shared_ptr<websocket::WebSocket> ws;
};

namespace {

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

SocketIOComponent::SocketIOComponent() : core_(std::make_shared<Core>()) {}

SocketIOComponent::~SocketIOComponent() {
    EndRun();
}

bool SocketIOComponent::WaitForClosedConnections(std::chrono::milliseconds timeout) {
    return Closer::Wait(timeout);
}

void SocketIOComponent::Init(const std::string& url_, std::shared_ptr<QnSocketConfig> config_,
                             MessageHandler onMessage) {
    EndRun();
    config = config_ ? std::move(config_) : QnSocketConfig::Default();
    onMessage_ = std::move(onMessage);
    url = url_;
    auto core = std::make_shared<Core>();
    if (!debugMethod) {
        const bool debug = config->debug;
        debugMethod = [debug](const std::string& text) {
            if (debug) ::Quarn::Core::Log::Print(text);
        };
        core->debugOn = debug;
    } else {
        core->debugOn = true;
    }
    core->debugSink = debugMethod;
    core->inGame = core_->inGame.load();  // the pause state is the application's, not the Init's
    core_ = std::move(core);
    packetId_ = 0;
    initialized_ = true;
    if (config->autoConnect) Connect();
}

void SocketIOComponent::Connect() {
    if (!initialized_) {
        if (debugMethod) debugMethod("[SocketIO] Connect before Init");
        return;
    }
    EndRun();
    auto state = std::make_shared<RunState>();
    state->core = core_;
    state->settings = std::make_shared<const QnSocketConfig>(*config);
    state->generation = ++generation_;
    state->raw = onMessage_;
    websocket::Options options;
    options.closeTimeout = kCloseTimeout;
    auto ws = std::make_shared<websocket::WebSocket>(url, options);

    // The handlers hold the shared state, never the client: the client is let go on its owner's
    // terms, and never from its own thread. It outlives every call of its handlers.
    websocket::WebSocket* socket = ws.get();
    ws->OnOpen([state, socket] {
        auto link = std::make_shared<Link>();
        link->id = socket->connection();
        link->interval = SecondsSetting(state->settings->pingInterval);
        link->timeout = SecondsSetting(state->settings->pingTimeout);
        // With a raw handler nothing tells of the namespace: the open socket is the connection.
        link->connected = static_cast<bool>(state->raw);
        state->Change([&] { state->link = link; });
        state->Guarded([&] {
            auto& core = *state->core;
            core.RaiseEvent(SocketIOEvent(state->settings->eventOpenName));
            if (link->connected) {
                core.Enqueue(Core::Item::Connect, state->generation,
                             SocketIOEvent(state->settings->eventConnectName));
            }
        });
    });
    ws->OnClose([state](const websocket::CloseEventArgs& e) {
        bool wasConnected = false;
        state->Change([&] {
            if (state->link && state->link->id == e.Connection) {
                state->link->closed = true;
                wasConnected = state->link->connected;
                state->link = nullptr;
            }
            state->closedUpTo = std::max(state->closedUpTo, e.Connection);
            state->lastReached = wasConnected;
        });
        state->Guarded([&] {
            auto& core = *state->core;
            core.RaiseEvent(SocketIOEvent(state->settings->eventCloseName));
            if (wasConnected) {
                core.Enqueue(Core::Item::Disconnect, state->generation,
                             SocketIOEvent(state->settings->eventDisconnectName));
            }
        });
    });
    ws->OnError([state](const websocket::ErrorEventArgs& e) {
        state->Guarded([&] {
            auto& core = *state->core;
            core.Debug([&] { return "[SocketIO] Socket error: " + e.Message; });
            if (engine::Application::isPlaying()) {
                core.RaiseEvent(SocketIOEvent(state->settings->eventErrorName,
                                              json::JSONObject::String(e.Message)));
            }
        });
    });
    ws->OnMessage([state, socket](const websocket::MessageEventArgs& m) {
        state->Guarded([&] {
            if (state->raw) {
                state->raw(socket, m);
            } else if (m.IsText) {
                OnFrame(*state, socket, m.Data);
            }
        });
    });

    auto run = std::make_shared<Run>();
    run->state = state;
    run->ws = ws;
    ws_ = ws;
    run_ = run;
    core_->wsConnected = false;
    core_->connected = true;
    run->socketThread = std::thread(ConnectionLoop, state, socket);
    run->pingThread = std::thread(PingLoop, state, socket);
}

void SocketIOComponent::EndRun() {
    auto run = std::exchange(run_, nullptr);
    if (!run) return;
    ws_ = nullptr;
    core_->wsConnected = false;
    run->state->Release();  // waits for a callback that is running on the socket thread
    run->state->Change([&] { run->state->stop = true; });
    run->ws->Shutdown();
    Closer::Hand(std::move(run));
}

void SocketIOComponent::Close() {
    SendClosePackets();
    core_->connected = false;
    if (run_) run_->state->Poke();
}

void SocketIOComponent::SendClosePackets() {
    auto* ws = ws_.get();
    SendPacket(*core_, nullptr, ws,
               Packet(EnginePacketType::MESSAGE, SocketPacketType::DISCONNECT, 0, "/", -1,
                      json::JSONObject::Null()));
    SendPacket(*core_, nullptr, ws, Packet(EnginePacketType::CLOSE));
}

bool SocketIOComponent::IsConnected() const {
    return core_->connected.load();
}

std::optional<std::string> SocketIOComponent::sid() const {
    std::lock_guard<std::mutex> hold(core_->sidLock);
    return core_->sid;
}

void SocketIOComponent::SetHeader(const std::string& header, const std::string& value) {
    if (!ws_) {
        core_->Debug([] { return std::string("[SocketIO] No socket: call Connect first"); });
        return;
    }
    ws_->SetHeader(header, value);
}

void SocketIOComponent::On(const std::string& ev, Callback callback) {
    std::lock_guard<std::mutex> hold(core_->handlersLock);
    core_->handlers[ev].push_back(std::move(callback));
}

void SocketIOComponent::Off(const std::string& ev, const Callback& callback) {
    std::string message;
    {
        std::lock_guard<std::mutex> hold(core_->handlersLock);
        auto it = core_->handlers.find(ev);
        if (it == core_->handlers.end()) {
            message = "[SocketIO] No callbacks registered for event: " + ev;
        } else {
            auto& list = it->second;
            auto found = std::find(list.begin(), list.end(), callback);
            if (found == list.end()) {
                message = "[SocketIO] Couldn't remove callback action for event: " + ev;
            } else {
                list.erase(found);
                if (list.empty()) core_->handlers.erase(it);
            }
        }
    }
    if (!message.empty()) core_->Debug([&] { return message; });
}

bool SocketIOComponent::EmitFrame(const std::string& ev,
                                  const std::optional<json::JSONObject>& data, AckAction action,
                                  bool async, Completion onComplete) {
    auto& core = *core_;
    // Built as a tree, so names and texts are escaped as JSON.
    std::vector<json::JSONObject> items{json::JSONObject::String(ev)};
    if (data) items.push_back(*data);
    int id = -1;
    if (action) {
        id = ++packetId_;
        // Registered before the send: an answer may arrive before the send call returns.
        std::lock_guard<std::mutex> hold(core.ackLock);
        core.ackList.emplace_back(id, std::move(action));
    }
    Packet packet(EnginePacketType::MESSAGE, SocketPacketType::EVENT, 0, "/", id,
                  json::JSONObject::Array(items));
    core.Debug([&] { return "[SocketIO] " + packet.ToString(); });
    bool sent = false;
    std::string frame;
    try {
        frame = core.encoder.Encode(packet);
    } catch (...) {
        const std::string text = TextOfCurrentException();
        core.Debug([&] { return text; });
        frame.clear();
    }
    if (!frame.empty() && !ws_) {
        core.Debug([] { return std::string("[SocketIO] No socket: call Connect first"); });
    } else if (!frame.empty() && async) {
        // The completion is the caller's code: it must not run once the connection is let go.
        Completion done;
        if (onComplete) {
            done = [state = run_->state, onComplete = std::move(onComplete)](bool ok) {
                state->Guarded([&] { onComplete(ok); });
            };
        }
        ws_->SendAsync(std::move(frame), std::move(done));
        sent = true;
    } else if (!frame.empty()) {
        const bool wasOpen = ws_->IsConnected();
        sent = ws_->Send(std::move(frame), kEmitWait);
        if (!sent) {
            core.Debug([&] {
                return "[SocketIO] Emit of " + ev + " failed: " +
                       (wasOpen ? "the socket did not take the frame within " +
                                      std::to_string(kEmitWait.count()) + " ms"
                                : std::string("the socket is not open"));
            });
        }
    }
    if (!sent && id >= 0) {
        std::lock_guard<std::mutex> hold(core.ackLock);
        for (auto it = core.ackList.begin(); it != core.ackList.end(); ++it) {
            if (it->packetId == id) {
                core.ackList.erase(it);
                break;
            }
        }
    }
    return sent;
}

bool SocketIOComponent::Emit(const std::string& ev) {
    return EmitFrame(ev, std::nullopt, nullptr, false, nullptr);
}
bool SocketIOComponent::Emit(const std::string& ev, AckAction action) {
    return EmitFrame(ev, std::nullopt, std::move(action), false, nullptr);
}
bool SocketIOComponent::Emit(const std::string& ev, const std::string& str) {
    return EmitFrame(ev, json::JSONObject::String(str), nullptr, false, nullptr);
}
bool SocketIOComponent::Emit(const std::string& ev, const json::JSONObject& data) {
    return EmitFrame(ev, data, nullptr, false, nullptr);
}
bool SocketIOComponent::Emit(const std::string& ev, const json::JSONObject& data,
                             AckAction action) {
    return EmitFrame(ev, data, std::move(action), false, nullptr);
}

void SocketIOComponent::EmitAsync(const std::string& ev, Completion onComplete) {
    EmitFrame(ev, std::nullopt, nullptr, true, std::move(onComplete));
}
void SocketIOComponent::EmitAsync(const std::string& ev, AckAction action, Completion onComplete) {
    EmitFrame(ev, std::nullopt, std::move(action), true, std::move(onComplete));
}
void SocketIOComponent::EmitAsync(const std::string& ev, const std::string& str,
                                  Completion onComplete) {
    EmitFrame(ev, json::JSONObject::String(str), nullptr, true, std::move(onComplete));
}
void SocketIOComponent::EmitAsync(const std::string& ev, const json::JSONObject& data,
                                  Completion onComplete) {
    EmitFrame(ev, data, nullptr, true, std::move(onComplete));
}
void SocketIOComponent::EmitAsync(const std::string& ev, const json::JSONObject& data,
                                  AckAction action, Completion onComplete) {
    EmitFrame(ev, data, std::move(action), true, std::move(onComplete));
}

task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev) {
    return AwaitEmit(ev, std::nullopt, nullptr);
}
task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev, AckAction action) {
    return AwaitEmit(ev, std::nullopt, std::move(action));
}
task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev, const std::string& str) {
    return AwaitEmit(ev, json::JSONObject::String(str), nullptr);
}
task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev, const json::JSONObject& data) {
    return AwaitEmit(ev, data, nullptr);
}
task::Task<bool> SocketIOComponent::EmitAsync(const std::string& ev, const json::JSONObject& data,
                                              AckAction action) {
    return AwaitEmit(ev, data, std::move(action));
}

task::Task<bool> SocketIOComponent::AwaitEmit(const std::string& ev,
                                              std::optional<json::JSONObject> data,
                                              AckAction action) {
    struct Outcome {
        std::atomic<bool> done{false};
        std::atomic<bool> ok{false};
    };
    auto outcome = std::make_shared<Outcome>();
    std::shared_ptr<Core> core = core_;  // the component may be gone when the wait resumes
    EmitFrame(ev, data, std::move(action), true, [outcome](bool ok) {
        outcome->ok = ok;
        outcome->done = true;
    });
    for (;;) {
        if (outcome->done) co_return outcome->ok.load();
        if (!core->wsConnected) co_return false;
        co_await task::Delay(10);
    }
}

std::vector<int> SocketIOComponent::PendingAcks() const {
    std::lock_guard<std::mutex> hold(core_->ackLock);
    std::vector<int> ids;
    for (const auto& a : core_->ackList) ids.push_back(a.packetId);
    return ids;
}

void SocketIOComponent::Update() {
    if (!initialized_) return;
    auto& core = *core_;

    std::deque<Core::Item> items;
    {
        std::lock_guard<std::mutex> hold(core.eventQueueLock);
        items.swap(core.eventQueue);
    }
    for (const auto& item : items) {
        if (item.kind != Core::Item::Event) {
            // The state changes of a connection that a later Connect replaced are stale.
            if (item.generation != generation_) continue;
            core.wsConnected = item.kind == Core::Item::Connect;
        }
        core.RaiseEvent(item.ev);
    }

    std::deque<Packet> acks;
    {
        std::lock_guard<std::mutex> hold(core.ackQueueLock);
        acks.swap(core.ackQueue);
    }
    for (const auto& packet : acks) {
        std::optional<Ack> ack;
        {
            std::lock_guard<std::mutex> hold(core.ackLock);
            for (auto it = core.ackList.begin(); it != core.ackList.end(); ++it) {
                if (it->packetId == packet.id) {
                    ack.emplace(std::move(*it));
                    core.ackList.erase(it);
                    break;
                }
            }
        }
        if (!ack) continue;  // expired in between
        try {
            ack->Invoke(packet.json ? *packet.json : json::JSONObject());
        } catch (...) {
            const std::string text = TextOfCurrentException();
            core.Debug([&] { return text; });
        }
    }

    {
        std::lock_guard<std::mutex> hold(core.ackLock);
        const auto expiry = std::chrono::duration<double>(config->ackExpirationTime);
        if (!core.ackList.empty() && core.ackList.front().Age() >= expiry) {
            core.ackList.pop_front();
        }
    }
}

void SocketIOComponent::OnApplicationPause(bool paused) {
    core_->inGame = !paused;
    if (run_) run_->state->Poke();
}

void SocketIOComponent::OnApplicationQuit() {
    if (!initialized_) return;
    SendClosePackets();
    core_->connected = false;
    if (run_) run_->state->Poke();
}

void SocketIOComponent::OnDestroy() {
    EndRun();
}

}  // namespace Quarn::Net
