// A pending acknowledgement: the id of the emitted packet, when it was registered, and the
// callback that receives the server's answer. Invoke runs the callback on the calling thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/engine/time.h"
#include "platform/json/json_object.h"

namespace Quarn::Net {

class Ack {
public:
    using Action = std::function<void(const json::JSONObject&)>;

    Ack(int packetId_, Action action_);

    int packetId;
    std::chrono::system_clock::time_point time;  // local date-time of registration
    Action action;

    // Seconds since registration on the engine's real-time clock (the one tests replace), so a
    // changed wall clock moves no expiry.
    double Age() const { return engine::Time::realTimeSinceStartAsDouble() - created_; }

    void Invoke(const json::JSONObject& ev) const {
        if (action) action(ev);
    }

    // "[Ack: packetId=1, time=2027-01-01 04:30:00, action=System.Action`1[JSONObject]]"
    std::string ToString() const;

private:
    double created_;  // engine real time at registration
};

}  // namespace Quarn::Net
