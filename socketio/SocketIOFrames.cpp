// Frame handling: a received text frame decoded and its packet acted on, one step a packet kind.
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

// Nothing, with a debug line, for a frame the decoder refuses.
std::optional<Packet> Decode(Core& core, const std::string& text) {
    try {
        return core.decoder.Decode(text);
    } catch (...) {
        const std::string error = TextOfCurrentException();
        core.Debug([&] { return error; });
        return std::nullopt;
    }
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
void OnEvent(RunState& run, const Packet& packet) {
    if (!packet.json) return;
    Core& core = *run.core;
    std::optional<SocketIOEvent> ev;
    try {
        ev = core.parser.Parse(*packet.json);
    } catch (...) {
        // An event whose data the component cannot carry is lost: said where the game's
        // developer sees it, not only on the debug channel.
        const std::string error = TextOfCurrentException();
        core.Debug([&] { return error; });
        std::string payload = packet.json->ToString();
        if (payload.size() > 200) payload = payload.substr(0, 200) + "...";
        ::Quarn::Core::Log::PrintWarning("[SocketIO] Event dropped (" + error + "): " + payload);
        return;
    }
    core.Enqueue(Core::Item::Event, run.generation, std::move(*ev));
}

// The Socket.IO packet an Engine.IO message carries.
void OnMessage(RunState& run, Packet packet) {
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
            OnEvent(run, packet);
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
    core.Debug([&] { return "[SocketIO] Raw message: " + text; });
    std::optional<Packet> packet = Decode(core, text);
    if (!packet) return;
    switch (packet->enginePacketType) {
        case EnginePacketType::OPEN:
            OnOpen(run, *packet);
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
            OnMessage(run, std::move(*packet));
            return;
        case EnginePacketType::UNKNOWN:
        case EnginePacketType::UPGRADE:
        case EnginePacketType::NOOP:
            return;
    }
}

}  // namespace Quarn::Net::detail
