// Turns a packet into the text of one WebSocket message (an Engine.IO frame). No state; any thread.
#pragma once

#include <string>

#include "socketio/Packet.h"

namespace Quarn::Net {

class Encoder {
public:
    Encoder() = default;
    // Throws SocketIOException "Packet encoding failed: " + the packet's text, with the cause as
    // inner exception, for a missing packet or one that no frame can carry.
    std::string Encode(const Packet* packet) const;
    std::string Encode(const Packet& packet) const { return Encode(&packet); }
};

}  // namespace Quarn::Net
