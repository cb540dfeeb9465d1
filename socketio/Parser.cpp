/*
 * Turns a JSON payload into an event: ["ev"] gives a name alone, ["ev",{"a":1}] a name with data.
 * Any other shape is raised as a SocketIOException.
 */
#include "socketio/Parser.h"

#include <string>

#include "socketio/SocketIOException.h"

namespace Quarn::Net {

SocketIOEvent Parser::Parse(const json::JSONObject& payload) const {
    const size_t count = payload.Count();
    // This check comes first so that payload[0], and payload[1] when count is 2, are in range.
    if (payload.kind() != json::Kind::Array || count < 1 || count > 2) {
        SocketIOException::Raise("Invalid number of parameters received: " + std::to_string(count));
    }
    const json::JSONObject name = payload[0];
    if (name.kind() != json::Kind::String) {
        SocketIOException::Raise(std::string("Invalid parameter type. ") +
                                 json::KindName(name.kind()) + " received while expecting " +
                                 json::KindName(json::Kind::String));
    }
    if (count == 1) return SocketIOEvent(name.str());
    const json::JSONObject data = payload[1];
    // Only an object or a string is accepted as data, so ["ev",5] is refused.
    if (data.kind() != json::Kind::Object && data.kind() != json::Kind::String) {
        SocketIOException::Raise(std::string("Invalid argument type. ") +
                                 json::KindName(data.kind()) + " received");
    }
    return SocketIOEvent(name.str(), data);
}

}  // namespace Quarn::Net
