// The detection callback of the protected values: a read that finds a hidden form altered from
// outside calls it once, synchronously, inside that read. Replaceable; the default logs one line.
// Replacing and calling are safe from any thread (the callback runs outside the lock).
#pragma once

#include <functional>
#include <string_view>

namespace Quarn::AntiCheat {

class AntiCheatHelper {
public:
    using Callback = std::function<void()>;

    static constexpr std::string_view kDetectedMessage = "被抓到修改内存了哦~";

    // Replaces the detection callback with `toDo`; an empty callback makes detections do nothing.
    static void OnMemoryCheatDetected(Callback toDo);
    // The callback installed at start: Log.Print(kDetectedMessage).
    static void DefaultOnDetected();
    // Called by a protected value's read check when the check fails.
    static void NotifyDetected();
};

}  // namespace Quarn::AntiCheat
