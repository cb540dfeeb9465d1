// A pending acknowledgement: the id of the emitted packet, when it was registered, and the
// callback that receives the server's answer. Invoke runs the callback on the calling thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/json/json_object.h"

namespace Quarn::Net {

class Ack {
public:
    using Action = std::function<void(const json::JSONObject&)>;

    Ack(int packetId_, Action action_);

    int packetId;
    std::chrono::system_clock::time_point time;  // local date-time of registration
    Action action;

    // Age since registration, on the steady clock (a changed wall clock moves no expiry).
    std::chrono::steady_clock::duration Age() const {
        return std::chrono::steady_clock::now() - created_;
    }

    void Invoke(const json::JSONObject& ev) const {
        if (action) action(ev);
    }

    // "[Ack: packetId=1, time=2027-01-01 04:30:00, action=System.Action`1[JSONObject]]"
    std::string ToString() const;

private:
    std::chrono::steady_clock::time_point created_;
};

}  // namespace Quarn::Net
