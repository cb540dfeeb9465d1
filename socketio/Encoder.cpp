/*
 * Builds a frame by appending its parts in a fixed order. A MESSAGE of type EVENT with namespace
 * /chat, id 17 and payload ["ev"] becomes 42/chat,17["ev"]. Encode turns an exception from these
 * steps into a SocketIOException that carries the packet's text.
 */
#include "socketio/Encoder.h"

#include "platform/runtime/exception.h"
#include "socketio/SocketIOException.h"

namespace Quarn::Net {

namespace {

std::string Frame(const Packet& p) {
    std::string s = std::to_string(static_cast<int>(p.enginePacketType));
    // Other engine types are sent as their number alone; namespace, id and payload are dropped.
    if (p.enginePacketType != EnginePacketType::MESSAGE) return s;

    const int socketType = static_cast<int>(p.socketPacketType);
    // Exactly one character is appended below, so UNKNOWN (-1) has to be refused before the cast.
    if (socketType < 0 || socketType > 9) {
        runtime::Throw(
            "System.ArgumentException",
            "a message needs a Socket.IO type of one digit, not " + std::to_string(socketType));
    }
    s += static_cast<char>('0' + socketType);
    if (p.socketPacketType == SocketPacketType::BINARY_EVENT ||
        p.socketPacketType == SocketPacketType::BINARY_ACK) {
        s += std::to_string(p.attachments);
        s += '-';
    }
    if (!p.nsp.empty() && p.nsp != "/") {
        // The namespace ends at the first ","; one inside it would move the rest of the frame.
        if (p.nsp.front() != '/' || p.nsp.find(',') != std::string::npos) {
            runtime::Throw("System.ArgumentException", "invalid namespace \"" + p.nsp + "\"");
        }
        s += p.nsp;
        s += ',';
    }
    if (p.id >= 0) s += std::to_string(p.id);
    if (p.json) {
        std::string text = p.json->ToString();
        // A payload whose text is null is left out, as if there were none.
        if (text != "null") s += text;
    }
    return s;
}

}  // namespace

std::string Encoder::Encode(const Packet* packet) const {
    try {
        if (!packet) runtime::Throw("System.ArgumentNullException", "packet");
        return Frame(*packet);
    } catch (...) {
        // A null packet also arrives here, so the message must not dereference it.
        SocketIOException::Raise(
            "Packet encoding failed: " + (packet ? packet->ToString() : std::string()),
            runtime::FromCurrentException());
    }
}

}  // namespace Quarn::Net
