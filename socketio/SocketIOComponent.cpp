#include "socketio/SocketIOComponent.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "host/Log.h"
#include "platform/engine/application.h"
#include "platform/runtime/exception.h"
#include "platform/task/timer.h"

namespace Quarn::Net {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Longest wait for the loops to end when the connection is torn down.
constexpr auto kJoinWait = 3s;

std::string TextOfCurrentException() {
    auto e = runtime::FromCurrentException();
    return e ? e->ToString() : std::string("unknown error");
}

}  // namespace

// What the loops and the WebSocket client's thread share with the main thread.
struct SocketIOComponent::Core {
    // Set by Init before any other thread exists; read-only afterwards.
    std::shared_ptr<const QnSocketConfig> settings = QnSocketConfig::Default();
    std::function<void(const std::string&)> debugSink;
    bool debugOn = false;

    std::atomic<bool> connected{false};
    std::atomic<bool> thPinging{false};
    std::atomic<bool> thPong{false};
    std::atomic<bool> wsConnected{false};
    std::atomic<bool> inGame{false};
    // The server accepted the namespace on the current socket (its CONNECT packet arrived).
    std::atomic<bool> namespaceOpen{false};

    Encoder encoder;
    Decoder decoder;
    Parser parser;

    mutable std::mutex sidLock;
    std::optional<std::string> sid;

    std::mutex handlersLock;
    std::map<std::string, std::vector<Callback>> handlers;

    mutable std::mutex ackLock;
    std::list<Ack> ackList;

    std::mutex eventQueueLock;
    std::deque<SocketIOEvent> eventQueue;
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

    bool AckPending(int id) const {
        std::lock_guard<std::mutex> hold(ackLock);
        for (const auto& a : ackList) {
            if (a.packetId == id) return true;
        }
        return false;
    }
};

// One Connect: the client, the loops' threads and the stop signal that wakes their waits.
struct SocketIOComponent::Run {
    std::shared_ptr<websocket::WebSocket> ws;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::thread socketThread;
    std::thread pingThread;
    std::promise<void> socketDone;
    std::promise<void> pingDone;

    // Waits up to d, or until Poke finds done() true; false when the run is being stopped.
    template <class Duration, class Done>
    bool Wait(Duration d, Done done) {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait_for(hold, d, [&] { return stop || done(); });
        return !stop;
    }
    bool Stopped() {
        std::lock_guard<std::mutex> hold(lock);
        return stop;
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
    }
    void Poke() {
        { std::lock_guard<std::mutex> hold(lock); }  // a waiter between test and sleep sees it
        wake.notify_all();
    }
};

namespace {

using Core = SocketIOComponent::Core;
using Run = SocketIOComponent::Run;

bool SendPacket(Core& core, websocket::WebSocket* ws, const Packet& packet, bool async,
                std::function<void(bool)> onComplete) {
    core.Debug([&] { return "[SocketIO] " + packet.ToString(); });
    std::string frame;
    try {
        frame = core.encoder.Encode(packet);
    } catch (...) {
        const std::string text = TextOfCurrentException();
        core.Debug([&] { return text; });
        return false;
    }
    if (!ws) {
        core.Debug([] { return std::string("[SocketIO] No socket: call Connect first"); });
        return false;
    }
    if (async) {
        ws->SendAsync(std::move(frame), std::move(onComplete));
    } else {
        ws->Send(std::move(frame));
    }
    return true;
}

void ConnectionLoop(std::shared_ptr<Core> core, std::shared_ptr<Run> run) {
    auto& ws = *run->ws;
    auto closing = [&] { return !core->connected; };
    for (;;) {
        if (!core->connected || run->Stopped()) {
            ws.Close();
            break;
        }
        const auto delay = std::chrono::milliseconds(std::max(0, core->settings->reconnectDelay));
        if (!ws.IsConnected() && core->inGame) {
            // A failed attempt waits like any other round: no busy loop while the server is down.
            if (!ws.Connect()) run->Wait(delay, closing);
            continue;
        }
        run->Wait(delay, closing);
    }
    run->socketDone.set_value();
}

void PingLoop(std::shared_ptr<Core> core, std::shared_ptr<Run> run) {
    auto& ws = *run->ws;
    const auto& s = *core->settings;
    const auto timeout =
        std::chrono::milliseconds(static_cast<int64_t>(std::floor(s.pingTimeout * 1000)));
    const auto interval =
        std::chrono::milliseconds(static_cast<int64_t>(std::floor(s.pingInterval * 1000)));
    const auto delay = std::chrono::milliseconds(std::max(0, s.reconnectDelay));
    auto closing = [&] { return !core->connected; };
    auto answered = [&] { return !core->connected || !core->thPinging; };
    for (;;) {
        if (!core->connected || run->Stopped()) break;
        if (!core->wsConnected) {
            run->Wait(delay, closing);
            continue;
        }
        core->thPinging = true;
        core->thPong = false;
        SendPacket(*core, &ws, Packet(EnginePacketType::PING), false, nullptr);
        const auto start = Clock::now();
        while (ws.IsConnected() && core->thPinging && Clock::now() - start < timeout) {
            const auto left = timeout - (Clock::now() - start);
            if (!run->Wait(std::min<Clock::duration>(200ms, left), answered)) break;
        }
        if (run->Stopped()) break;
        if (!core->thPong) {
            core->Debug(
                [] { return std::string("[SocketIO] Ping timed out: closing the socket"); });
            ws.Close();
        }
        run->Wait(interval, closing);
    }
    run->pingDone.set_value();
}

void OnFrame(Core& core, websocket::WebSocket* ws, Run& run, const std::string& text) {
    core.Debug([&] { return "[SocketIO] Raw message: " + text; });
    Packet packet;
    try {
        packet = core.decoder.Decode(text);
    } catch (...) {
        const std::string error = TextOfCurrentException();
        core.Debug([&] { return error; });
        return;
    }
    const auto& s = *core.settings;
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
            core.RaiseEvent(SocketIOEvent(s.eventOpenName));
            return;
        }
        case EnginePacketType::CLOSE:
            core.RaiseEvent(SocketIOEvent(s.eventCloseName));
            return;
        case EnginePacketType::PING:
            SendPacket(core, ws, Packet(EnginePacketType::PONG), false, nullptr);
            return;
        case EnginePacketType::PONG:
            core.thPong = true;
            core.thPinging = false;
            run.Poke();
            return;
        case EnginePacketType::MESSAGE:
            break;
        case EnginePacketType::UNKNOWN:
        case EnginePacketType::UPGRADE:
        case EnginePacketType::NOOP:
            return;
    }
    switch (packet.socketPacketType) {
        case SocketPacketType::CONNECT:
            // Only the default namespace is joined; its acceptance makes the socket connected.
            if (packet.nsp == "/") core.namespaceOpen = true;
            return;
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
            std::lock_guard<std::mutex> hold(core.eventQueueLock);
            core.eventQueue.push_back(std::move(*ev));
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

SocketIOComponent::SocketIOComponent() : core_(std::make_shared<Core>()) {}

SocketIOComponent::~SocketIOComponent() {
    EndRun();
}

void SocketIOComponent::Init(const std::string& url_, std::shared_ptr<QnSocketConfig> config_,
                             MessageHandler onMessage) {
    EndRun();
    config = config_ ? std::move(config_) : QnSocketConfig::Default();
    onMessage_ = std::move(onMessage);
    url = url_;
    auto core = std::make_shared<Core>();
    core->settings = std::make_shared<const QnSocketConfig>(*config);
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
    // The loops read a snapshot of the settings taken here.
    core_->settings = std::make_shared<const QnSocketConfig>(*config);
    websocket::Options options;
    options.closeTimeout = 2s;
    auto ws = std::make_shared<websocket::WebSocket>(url, options);
    auto run = std::make_shared<Run>();
    run->ws = ws;

    std::weak_ptr<Core> weakCore = core_;
    std::weak_ptr<Run> weakRun = run;
    ws->OnOpen([weakCore] {
        if (auto core = weakCore.lock()) {
            core->namespaceOpen = false;
            core->RaiseEvent(SocketIOEvent(core->settings->eventOpenName));
        }
    });
    ws->OnClose([weakCore](const websocket::CloseEventArgs&) {
        if (auto core = weakCore.lock()) {
            core->namespaceOpen = false;
            core->RaiseEvent(SocketIOEvent(core->settings->eventCloseName));
        }
    });
    ws->OnError([weakCore](const websocket::ErrorEventArgs& e) {
        auto core = weakCore.lock();
        if (!core) return;
        core->Debug([&] { return "[SocketIO] Socket error: " + e.Message; });
        if (engine::Application::isPlaying()) {
            core->RaiseEvent(
                SocketIOEvent(core->settings->eventErrorName, json::JSONObject::String(e.Message)));
        }
    });
    MessageHandler raw = onMessage_;
    ws->OnMessage([weakCore, weakRun, raw](const websocket::MessageEventArgs& m) {
        auto live = weakRun.lock();
        if (!live) return;
        if (raw) {
            raw(live->ws.get(), m);
            return;
        }
        auto core = weakCore.lock();
        if (core && m.IsText) OnFrame(*core, live->ws.get(), *live, m.Data);
    });

    ws_ = ws;
    run_ = run;
    core_->wsConnected = false;
    core_->connected = true;
    run->socketThread = std::thread(ConnectionLoop, core_, run);
    run->pingThread = std::thread(PingLoop, core_, run);
}

void SocketIOComponent::EndRun() {
    auto run = std::exchange(run_, nullptr);
    if (!run) return;
    core_->connected = false;
    run->Stop();
    const auto deadline = Clock::now() + kJoinWait;
    auto socketDone = run->socketDone.get_future();
    auto pingDone = run->pingDone.get_future();
    // Closing again until the connection loop has ended also ends an opening that the loop
    // started just after an earlier close.
    do {
        run->ws->Close();
    } while (socketDone.wait_for(50ms) != std::future_status::ready && Clock::now() < deadline);
    for (auto* t : {&run->socketThread, &run->pingThread}) {
        auto& done = t == &run->socketThread ? socketDone : pingDone;
        if (done.wait_until(deadline) == std::future_status::ready) {
            t->join();
        } else {
            // Still inside a blocking call; it holds its own references and ends by itself.
            t->detach();
        }
    }
}

void SocketIOComponent::Close() {
    SendClosePackets();
    core_->connected = false;
    if (run_) run_->Poke();
}

void SocketIOComponent::SendClosePackets() {
    auto* ws = ws_.get();
    SendPacket(*core_, ws,
               Packet(EnginePacketType::MESSAGE, SocketPacketType::DISCONNECT, 0, "/", -1,
                      json::JSONObject::Null()),
               false, nullptr);
    SendPacket(*core_, ws, Packet(EnginePacketType::CLOSE), false, nullptr);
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

void SocketIOComponent::EmitFrame(const std::string& ev,
                                  const std::optional<json::JSONObject>& data, AckAction action,
                                  bool async, Completion onComplete) {
    // Built as a tree, so names and texts are escaped as JSON.
    std::vector<json::JSONObject> items{json::JSONObject::String(ev)};
    if (data) items.push_back(*data);
    int id = -1;
    if (action) {
        id = ++packetId_;
        // Registered before the send: an answer may arrive before the send call returns.
        std::lock_guard<std::mutex> hold(core_->ackLock);
        core_->ackList.emplace_back(id, std::move(action));
    }
    Packet packet(EnginePacketType::MESSAGE, SocketPacketType::EVENT, 0, "/", id,
                  json::JSONObject::Array(items));
    if (!SendPacket(*core_, ws_.get(), packet, async, std::move(onComplete)) && id >= 0) {
        std::lock_guard<std::mutex> hold(core_->ackLock);
        for (auto it = core_->ackList.begin(); it != core_->ackList.end(); ++it) {
            if (it->packetId == id) {
                core_->ackList.erase(it);
                break;
            }
        }
    }
}

void SocketIOComponent::Emit(const std::string& ev) {
    EmitFrame(ev, std::nullopt, nullptr, false, nullptr);
}
void SocketIOComponent::Emit(const std::string& ev, AckAction action) {
    EmitFrame(ev, std::nullopt, std::move(action), false, nullptr);
}
void SocketIOComponent::Emit(const std::string& ev, const std::string& str) {
    EmitFrame(ev, json::JSONObject::String(str), nullptr, false, nullptr);
}
void SocketIOComponent::Emit(const std::string& ev, const json::JSONObject& data) {
    EmitFrame(ev, data, nullptr, false, nullptr);
}
void SocketIOComponent::Emit(const std::string& ev, const json::JSONObject& data,
                             AckAction action) {
    EmitFrame(ev, data, std::move(action), false, nullptr);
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

    std::deque<SocketIOEvent> events;
    {
        std::lock_guard<std::mutex> hold(core.eventQueueLock);
        events.swap(core.eventQueue);
    }
    for (const auto& ev : events) core.RaiseEvent(ev);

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

    if (ws_) {
        // With the own handling, connected means the server accepted the namespace too.
        const bool now = ws_->IsConnected() && (onMessage_ || core.namespaceOpen);
        if (now != core.wsConnected) {
            core.wsConnected = now;
            core.RaiseEvent(SocketIOEvent(now ? core.settings->eventConnectName
                                              : core.settings->eventDisconnectName));
        }
    }

    {
        std::lock_guard<std::mutex> hold(core.ackLock);
        const auto expiry = std::chrono::duration<double>(core.settings->ackExpirationTime);
        if (!core.ackList.empty() && core.ackList.front().Age() >= expiry) {
            core.ackList.pop_front();
        }
    }
}

void SocketIOComponent::OnApplicationPause(bool paused) {
    core_->inGame = !paused;
}

void SocketIOComponent::OnApplicationQuit() {
    if (!initialized_) return;
    SendClosePackets();
    core_->connected = false;
    if (run_) run_->Poke();
}

void SocketIOComponent::OnDestroy() {
    EndRun();
}

}  // namespace Quarn::Net
