// Turns the JSON payload of a Socket.IO EVENT packet into an event. No state; any thread.
#pragma once

#include "platform/json/json_object.h"
#include "socketio/SocketIOEvent.h"

namespace Quarn::Net {

class Parser {
public:
    Parser() = default;
    // The payload is ["name"] or ["name", data] with data an object or a string. Throws
    // SocketIOException for any other shape (the message names what was received).
    SocketIOEvent Parse(const json::JSONObject& payload) const;
};

}  // namespace Quarn::Net
