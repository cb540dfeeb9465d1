/*
 * Holds the installed clock and the listeners that wake its waiters, under one mutex. A new time
 * or clock is stored first and announced second, so a listener that reads the clock finds the
 * change already made.
 */
#include "platform/task/clock.h"

#include <map>
#include <mutex>

namespace task {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
    std::map<uint64_t, std::function<void()>> listeners;
    uint64_t nextId = 1;
    static Installed& Get() {
        static Installed* i = new Installed();  // timer threads read it until exit
        return *i;
    }
};

}  // namespace

void ManualClock::Advance(double seconds) {
    double now = now_.load();
    // A failed exchange reloads now, so concurrent steps add up: from 1.0, Advance(0.5) and
    // Advance(2.0) on two threads end at 3.5.
    while (!now_.compare_exchange_weak(now, now + seconds)) {
    }
    NotifyClockMoved();
}

void ManualClock::Set(double seconds) {
    now_.store(seconds);
    NotifyClockMoved();
}

std::shared_ptr<Clock> CurrentClock() {
    auto& i = Installed::Get();
    std::lock_guard l(i.lock);
    return i.clock;
}

void SetClock(std::shared_ptr<Clock> clock) {
    auto& i = Installed::Get();
    {
        std::lock_guard l(i.lock);
        i.clock = clock ? std::move(clock) : std::make_shared<SteadyClock>();
    }
    NotifyClockMoved();
}

void NotifyClockMoved() {
    auto& i = Installed::Get();
    std::map<uint64_t, std::function<void()>> listeners;
    {
        std::lock_guard l(i.lock);
        // Copied so that listeners run without the lock; CurrentClock takes the same mutex and
        // would deadlock inside a listener otherwise.
        listeners = i.listeners;
    }
    for (auto& [id, listener] : listeners) listener();
}

uint64_t AddClockListener(std::function<void()> listener) {
    auto& i = Installed::Get();
    std::lock_guard l(i.lock);
    uint64_t id = i.nextId++;
    i.listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveClockListener(uint64_t id) {
    auto& i = Installed::Get();
    std::lock_guard l(i.lock);
    i.listeners.erase(id);
}

}  // namespace task
