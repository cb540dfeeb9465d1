// Engine time, advanced once per Engine::Tick, and the real-time clock behind it. Main thread
// reads; realTimeSinceStart may be read from any thread.
#pragma once

#include "platform/task/clock.h"

namespace engine {

// Real time comes from the process's one installed clock (platform/task/clock.h); the engine
// names its kinds so callers need not reach below it.
using Clock = task::Clock;
using SteadyClock = task::SteadyClock;
using ManualClock = task::ManualClock;

class Time {
public:
    // Seconds of the current frame, scaled by timeScale; fixedDeltaTime inside FixedUpdate.
    static float deltaTime();
    static float realDeltaTime();
    // Game time at the start of the frame (scaled); fixedTime inside FixedUpdate.
    static float time();
    static float realTime();
    static float fixedTime();
    static float timeScale();
    static void timeScale(float value);  // negative values count as 0
    static float fixedDeltaTime();
    static void fixedDeltaTime(float value);  // values at or below 0 are refused
    static float realFixedDeltaTime();
    // Real seconds since the engine started (or was reset), from the installed clock.
    static float realTimeSinceStart();
    static double realTimeSinceStartAsDouble();
    // Frames begun so far (1 during the first Tick).
    static int frameCount();
    static bool inFixedTimeStep();
};

}  // namespace engine
