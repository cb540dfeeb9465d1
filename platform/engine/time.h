// Engine time, advanced once per Engine::Tick, and the real-time clock behind it. Main thread
// reads; realTimeSinceStart may be read from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace engine {

// Source of real time in seconds. The default is the steady clock; tests install a ManualClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class SteadyClock final : public Clock {
public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// A clock that moves only when told. Thread-safe.
class ManualClock final : public Clock {
public:
    double Now() const override { return now_.load(); }
    void Advance(double seconds) { now_.store(now_.load() + seconds); }
    void Set(double seconds) { now_.store(seconds); }

private:
    std::atomic<double> now_{0.0};
};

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
