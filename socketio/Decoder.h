// Turns the text of one received WebSocket message into a packet. No state; any thread.
#pragma once

#include <string_view>

#include "socketio/Packet.h"

namespace Quarn::Net {

class Decoder {
public:
    // Longest acknowledgement id read from a frame (the id is an int).
    static constexpr size_t kMaxIdDigits = 9;

    Decoder() = default;
    // Throws SocketIOException "Packet decoding failed: " + the text, with the cause as inner
    // exception, for an empty or truncated frame, a type that is not a digit, a namespace without
    // its "," or an id of more than kMaxIdDigits digits. A payload that is not JSON (or nests too
    // deeply) is written to the engine's exception log and the packet has no payload.
    Packet Decode(std::string_view text) const;
};

}  // namespace Quarn::Net
