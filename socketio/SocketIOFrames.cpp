// Frame handling: a received text frame decoded and its packet acted on, one step a packet kind.
#include <atomic>
#include <functional>
#include <mutex>

#include "host/core/Log.h"
#include "socketio/SocketIOInternal.h"

namespace Quarn::Net::detail {

namespace {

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

// A frame decoded, and for an event its parsed form, before the component sees any of it.
struct Received {
    std::optional<Packet> packet;  // nothing: the decoder refused the frame
    std::optional<SocketIOEvent> ev;
    std::string error;    // why the frame or the event was refused
    std::string payload;  // a refused event's payload, cut short for the log
};

std::mutex decodeHookLock;
std::shared_ptr<const std::function<void(const std::string&)>> decodeHook;
constinit std::atomic<bool> decodeHooked{false};

void RunDecodeHook(const std::string& text) {
    if (!decodeHooked) return;
    std::shared_ptr<const std::function<void(const std::string&)>> hook;
    {
        std::lock_guard<std::mutex> hold(decodeHookLock);
        hook = decodeHook;
    }
    if (hook && *hook) (*hook)(text);
}

// The costly part of a frame (building its JSON tree), which needs nothing of the component.
Received Decode(const Core& core, const std::string& text) {
    Received r;
    RunDecodeHook(text);
    try {
        r.packet = core.decoder.Decode(text);
    } catch (...) {
        r.error = TextOfCurrentException();
        return r;
    }
    if (r.packet->enginePacketType == EnginePacketType::MESSAGE &&
        r.packet->socketPacketType == SocketPacketType::EVENT && r.packet->json) {
        try {
            r.ev = core.parser.Parse(*r.packet->json);
        } catch (...) {
            r.error = TextOfCurrentException();
            r.payload = r.packet->json->ToString();
            if (r.payload.size() > 200) r.payload = r.payload.substr(0, 200) + "...";
        }
    }
    return r;
}

// The server's open packet: the session id and the server's ping times for this socket.
void OnOpen(RunState& run, const Packet& packet) {
    Core& core = *run.core;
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
        run.link->opened = true;
    });
    core.RaiseEvent(SocketIOEvent(run.settings->eventOpenName));
}

// The answer to the ping loop's ping.
void OnPong(RunState& run) {
    run.Change([&] {
        if (!run.link) return;
        run.link->thPong = true;
        run.link->thPinging = false;
    });
}

void OnConnect(RunState& run, const Packet& packet) {
    // Only the default namespace is joined; its acceptance makes the socket connected.
    if (packet.nsp != "/") return;
    bool first = false;
    run.Change([&] {
        if (!run.link || run.link->connected) return;
        run.link->connected = first = true;
    });
    if (first) {
        run.core->Enqueue(Core::Item::Connect, run.generation,
                          SocketIOEvent(run.settings->eventConnectName));
    }
}

void OnError(RunState& run, const Packet& packet) {
    if (packet.nsp != "/") return;
    // The server refused the namespace (or reported a failure): an error, not a connect.
    std::string why = packet.json
                          ? (packet.json->kind() == json::Kind::String ? packet.json->str()
                                                                       : packet.json->ToString())
                          : std::string();
    run.core->Debug([&] { return "[SocketIO] Server error: " + why; });
    run.core->RaiseEvent(
        SocketIOEvent(run.settings->eventErrorName, json::JSONObject::String(why)));
}

// Queued for the main thread, which calls the acknowledgement's action.
void OnAck(Core& core, Packet packet) {
    if (!packet.json) return;
    if (core.AckPending(packet.id)) {
        core.EnqueueAck(std::move(packet));
    } else {
        core.Debug([&] {
            return "[SocketIO] Ack received for invalid Action: " + std::to_string(packet.id);
        });
    }
}

// Queued for the main thread, which calls the event's handlers.
void OnEvent(RunState& run, const Packet& packet, Received& r) {
    if (!packet.json) return;
    Core& core = *run.core;
    if (!r.ev) {
        // An event whose data the component cannot carry is lost: said where the game's
        // developer sees it, not only on the debug channel.
        core.Debug([&] { return r.error; });
        ::Quarn::Core::Log::PrintWarning("[SocketIO] Event dropped (" + r.error +
                                         "): " + r.payload);
        return;
    }
    core.Enqueue(Core::Item::Event, run.generation, std::move(*r.ev));
}

// The Socket.IO packet an Engine.IO message carries.
void OnMessage(RunState& run, Packet packet, Received& r) {
    switch (packet.socketPacketType) {
        case SocketPacketType::CONNECT:
            OnConnect(run, packet);
            return;
        case SocketPacketType::ERROR:
            OnError(run, packet);
            return;
        case SocketPacketType::ACK:
            OnAck(*run.core, std::move(packet));
            return;
        case SocketPacketType::EVENT:
            OnEvent(run, packet, r);
            return;
        case SocketPacketType::UNKNOWN:
        case SocketPacketType::DISCONNECT:
        case SocketPacketType::BINARY_EVENT:
        case SocketPacketType::BINARY_ACK:
        case SocketPacketType::CONTROL:
            return;
    }
}

}  // namespace

void OnFrame(RunState& run, websocket::WebSocket* ws, const std::string& text) {
    Core& core = *run.core;
    if (core.debugOn) {
        const std::string line = "[SocketIO] Raw message: " + text;
        run.Say([&] { return line; });
    }
    // Decoded outside the gate: a large frame takes long, and Destroy, Connect and Init take the
    // gate to let the connection go. Only the hand-over holds it.
    Received r = Decode(core, text);
    run.Guarded([&] {
        if (!r.packet) {
            core.Debug([&] { return r.error; });
            return;
        }
        Packet& packet = *r.packet;
        switch (packet.enginePacketType) {
            case EnginePacketType::OPEN:
                OnOpen(run, packet);
                return;
            case EnginePacketType::CLOSE:
                core.RaiseEvent(SocketIOEvent(run.settings->eventCloseName));
                return;
            case EnginePacketType::PING:
                SendPacket(core, &run, ws, Packet(EnginePacketType::PONG));
                return;
            case EnginePacketType::PONG:
                OnPong(run);
                return;
            case EnginePacketType::MESSAGE:
                OnMessage(run, std::move(packet), r);
                return;
            case EnginePacketType::UNKNOWN:
            case EnginePacketType::UPGRADE:
            case EnginePacketType::NOOP:
                return;
        }
    });
}

void SetDecodeHook(std::function<void(const std::string&)> hook) {
    std::lock_guard<std::mutex> hold(decodeHookLock);
    decodeHook =
        hook ? std::make_shared<const std::function<void(const std::string&)>>(std::move(hook))
             : nullptr;
    decodeHooked = static_cast<bool>(decodeHook);
}

}  // namespace Quarn::Net::detail
