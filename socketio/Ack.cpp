/*
 * Records two clocks at registration: the wall clock, which this code uses only for the text form,
 * and the engine's real-time clock, against which Age measures.
 */
#include "socketio/Ack.h"

#include <ctime>

namespace Quarn::Net {

Ack::Ack(int packetId_, Action action_)
    : packetId(packetId_),
      time(std::chrono::system_clock::now()),
      action(std::move(action_)),
      created_(engine::Time::realTimeSinceStartAsDouble()) {}

std::string Ack::ToString() const {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // localtime_r fills the caller's struct, so no static buffer is shared between threads.
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return "[Ack: packetId=" + std::to_string(packetId) + ", time=" + text +
           ", action=" + (action ? "System.Action`1[JSONObject]" : "") + "]";
}

}  // namespace Quarn::Net
