// A received or raised Socket.IO event: its name and its optional JSON data. Plain value.
#pragma once

#include <optional>
#include <string>

#include "platform/json/json_object.h"

namespace Quarn::Net {

class SocketIOEvent {
public:
    explicit SocketIOEvent(std::string name_) : name(std::move(name_)) {}
    SocketIOEvent(std::string name_, std::optional<json::JSONObject> data_)
        : name(std::move(name_)), data(std::move(data_)) {}

    std::string name;
    std::optional<json::JSONObject> data;

    // "[SocketIOEvent: name={0}, data={1}]", the data as JSON text, nothing when there is none.
    std::string ToString() const {
        return "[SocketIOEvent: name=" + name + ", data=" + (data ? data->ToString() : "") + "]";
    }
};

}  // namespace Quarn::Net
