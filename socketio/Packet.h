// The Socket.IO packet record and the two packet-type enumerations of the Engine.IO and Socket.IO
// protocol layers. Plain values; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/json/json_object.h"

namespace Quarn::Net {

enum class EnginePacketType : int {
    UNKNOWN = -1,
    OPEN = 0,
    CLOSE = 1,
    PING = 2,
    PONG = 3,
    MESSAGE = 4,
    UPGRADE = 5,
    NOOP = 6,
};

enum class SocketPacketType : int {
    UNKNOWN = -1,
    CONNECT = 0,
    DISCONNECT = 1,
    EVENT = 2,
    ACK = 3,
    ERROR = 4,
    BINARY_EVENT = 5,
    BINARY_ACK = 6,
    CONTROL = 7,
};

// "OPEN", "EVENT", ...; the number in decimal for a value without a name.
std::string ToString(EnginePacketType type);
std::string ToString(SocketPacketType type);

class Packet {
public:
    EnginePacketType enginePacketType = EnginePacketType::UNKNOWN;
    SocketPacketType socketPacketType = SocketPacketType::UNKNOWN;  // only for MESSAGE
    int attachments = -1;                                           // binary types only
    std::string nsp = "/";
    int id = -1;  // acknowledgement id; negative: none
    std::optional<json::JSONObject> json;

    Packet() = default;
    explicit Packet(EnginePacketType engineType) : enginePacketType(engineType) {}
    Packet(EnginePacketType engineType, SocketPacketType socketType, int attachments_,
           std::string nsp_, int id_, std::optional<json::JSONObject> json_)
        : enginePacketType(engineType),
          socketPacketType(socketType),
          attachments(attachments_),
          nsp(std::move(nsp_)),
          id(id_),
          json(std::move(json_)) {}

    // "[Packet: enginePacketType=MESSAGE, socketPacketType=EVENT, attachments=0, nsp=/, id=-1,
    // json=["ev"]]"
    std::string ToString() const;
};

}  // namespace Quarn::Net
