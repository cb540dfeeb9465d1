// Frame statistics: counts fixed physics steps in one-second windows of step time. FPS is the
// step count of the last completed window (during the first second, the steps so far) plus the
// steps of the window under way; TotalFrames counts every step since start. One scene object
// "GameStats" for the process, kept across scene loads. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/scene_object.h"

namespace Quarn::Core {

class GameStats : public engine::ScriptBehaviour {
public:
    static constexpr std::string_view kTypeName = "Quarn.Core.GameStats";
    static constexpr std::string_view kObjectName = "GameStats";
    std::string TypeName() const override { return std::string(kTypeName); }

    // Nothing when an active object named "GameStats" exists; else makes one with this
    // component, kept across scene loads.
    static void Initialize();

    static float FPS() { return static_cast<float>(_backupFrames); }
    static int64_t TotalFrames() { return _totalFrames; }

    // Clears the counters (tests only).
    static void ResetForTests();

protected:
    void FixedUpdate() override;

private:
    static inline int _frames = 0;
    static inline int _backupFrames = 0;
    static inline float _timer = 1;
    static inline int64_t _totalFrames = 0;
};

}  // namespace Quarn::Core
