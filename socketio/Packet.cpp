/*
 * Builds the readable text of packets and of their two type values. The enum overloads return the
 * enumerator's name, and the packet's text joins those names with the remaining fields. Encoder
 * puts that text in its failure message, so it has to work for packets that cannot be encoded.
 */
#include "socketio/Packet.h"

namespace Quarn::Net {

std::string ToString(EnginePacketType type) {
    switch (type) {
        case EnginePacketType::UNKNOWN:
            return "UNKNOWN";
        case EnginePacketType::OPEN:
            return "OPEN";
        case EnginePacketType::CLOSE:
            return "CLOSE";
        case EnginePacketType::PING:
            return "PING";
        case EnginePacketType::PONG:
            return "PONG";
        case EnginePacketType::MESSAGE:
            return "MESSAGE";
        case EnginePacketType::UPGRADE:
            return "UPGRADE";
        case EnginePacketType::NOOP:
            return "NOOP";
    }
    // Reached only by a value outside the enumerators, which an int-backed enum can hold after a
    // cast: 9 gives "9", while -1 gives "UNKNOWN" above.
    return std::to_string(static_cast<int>(type));
}

std::string ToString(SocketPacketType type) {
    switch (type) {
        case SocketPacketType::UNKNOWN:
            return "UNKNOWN";
        case SocketPacketType::CONNECT:
            return "CONNECT";
        case SocketPacketType::DISCONNECT:
            return "DISCONNECT";
        case SocketPacketType::EVENT:
            return "EVENT";
        case SocketPacketType::ACK:
            return "ACK";
        case SocketPacketType::ERROR:
            return "ERROR";
        case SocketPacketType::BINARY_EVENT:
            return "BINARY_EVENT";
        case SocketPacketType::BINARY_ACK:
            return "BINARY_ACK";
        case SocketPacketType::CONTROL:
            return "CONTROL";
    }
    return std::to_string(static_cast<int>(type));
}

std::string Packet::ToString() const {
    // The Net:: prefix is needed because the member ToString hides the free overloads inside this
    // class. An absent payload leaves nothing after "json=".
    return "[Packet: enginePacketType=" + Net::ToString(enginePacketType) +
           ", socketPacketType=" + Net::ToString(socketPacketType) +
           ", attachments=" + std::to_string(attachments) + ", nsp=" + nsp +
           ", id=" + std::to_string(id) + ", json=" + (json ? json->ToString() : std::string()) +
           "]";
}

}  // namespace Quarn::Net
