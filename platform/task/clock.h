// The process's one source of real time, in seconds. Timers, delays, the engine's real time and
// transfer stall limits read the installed clock; tests install a ManualClock and step it, so
// nothing they check waits on the machine's speed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace task {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
    // True when the clock follows real time, so a waiter may sleep until a due time. A clock
    // that moves only when told wakes its waiters through NotifyClockMoved instead.
    virtual bool FollowsRealTime() const { return false; }
};

class SteadyClock final : public Clock {
public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    bool FollowsRealTime() const override { return true; }
};

// A clock that moves only when told; each move wakes the clock's waiters. Thread-safe.
class ManualClock final : public Clock {
public:
    double Now() const override { return now_.load(); }
    void Advance(double seconds);
    void Set(double seconds);

private:
    std::atomic<double> now_{0.0};
};

// The installed clock; never null. Installing null puts the steady clock back. Waiters armed
// under the old clock keep the time they had left.
std::shared_ptr<Clock> CurrentClock();
void SetClock(std::shared_ptr<Clock> clock);

// Wakes everything that waits on the clock (after a manual step or a change of clock).
void NotifyClockMoved();
// Called on every NotifyClockMoved, on the thread that moved the clock; answers an id for
// RemoveClockListener. A listener must not add or remove listeners.
[[nodiscard]] uint64_t AddClockListener(std::function<void()> listener);
void RemoveClockListener(uint64_t id);

}  // namespace task
