// Awaitable real-time waits served by pooled one-shot timers, one pool per delay value.
//
// Delay(ms) completes once, ms milliseconds of real time after the call, on the synchronisation
// context of the thread that called it (the engine's main thread has one). A wait begun on a
// thread without a context completes on the timer thread. A negative delay waits as 0.
// Workers and their timers live for the process: after a burst of concurrent waits of one delay,
// as many idle workers as ran at once stay in that delay's pool and serve later waits without
// making a timer. Thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/task/sync_context.h"
#include "platform/task/task.h"
#include "platform/task/timer.h"

namespace Quarn::Core {

class TimeMgr {
public:
    static task::Task<void> Delay(int delayInMs);

    // Workers ever made, and the idle ones of one delay value (diagnostics and tests).
    static std::size_t WorkerCount();
    static std::size_t IdleWorkerCount(int delayInMs);

    class TimerWorker {
    public:
        explicit TimerWorker(int delay);
        TimerWorker(const TimerWorker&) = delete;
        TimerWorker& operator=(const TimerWorker&) = delete;

        // Arms the worker for one wait that completes on ctx (none: on the timer thread).
        void Start(std::shared_ptr<task::SynchronizationContext> ctx);
        // Completes when the armed wait has fired; frees the worker's slot.
        task::Task<void> WaitForFinish();

    private:
        void Fire();

        std::unique_ptr<task::OneShotTimer> _timer;
        std::size_t _index;
        int _ms;
        std::shared_ptr<task::SynchronizationContext> _ctx;  // guarded by the registry lock
    };
};

}  // namespace Quarn::Core
