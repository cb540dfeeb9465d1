// Waits on the installed clock (platform/task/clock.h): one-shot timers served by one background
// timer thread, and Delay, the awaitable wait that completes on the synchronisation context of the
// thread that began it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/task/cancellation.h"
#include "platform/task/task.h"

namespace task {

// A re-armable one-shot timer. Its callback runs on the timer thread; a callback that blocks
// (for example in SynchronizationContext::Send) delays the other timers until it returns.
// The destructor disarms the timer and waits for a running callback, so do not destroy a timer
// from the context its callback is sending to.
class OneShotTimer {
public:
    explicit OneShotTimer(std::function<void()> callback);
    ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    // Arms the timer to fire once, dueMs milliseconds of the installed clock from now (0 and less:
    // as soon as possible); re-arming replaces an earlier pending shot.
    void Change(int64_t dueMs);
    void Disarm();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// Blocks until every shot due by the installed clock's time now has fired (at most `bound`
// of real time); answers whether they have. After stepping a manual clock, the work the shots
// posted is then queued.
[[nodiscard]] bool WaitForDueTimers(std::chrono::steady_clock::duration bound);

// Completes delayMs milliseconds of the installed clock's time after the call (negative counts as
// 0). The completion is posted to the calling thread's current SynchronizationContext and runs
// there; a thread without a context gets the completion on the timer thread. The task comes from
// the pool of completion sources.
Task<void> Delay(int64_t delayMs);
// The same, failing with System.OperationCanceledException when the token is cancelled first
// (inside Cancel, on the cancelling thread; at once when it is cancelled already).
Task<void> Delay(int64_t delayMs, const CancellationToken& token);

}  // namespace task
