// Frame-time timers of the bundle manager, counted by its per-frame tick (AssetComponent::Update)
// in scaled frame delta time. Timers and their tasks are pooled. Main thread only.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/task/task.h"

namespace Tarqo {

class TimerAwait : public std::enable_shared_from_this<TimerAwait> {
public:
    float remainingTime = 0.0f;
    // The task that completes when the time has passed; empty while the timer is idle.
    std::vector<task::CompletionSource<void>> tcs;

    void Init(float time, task::CompletionSource<void> task);
    // Subtracts one frame; true when the timer finished (its task is then completed).
    bool CalcSubTime(float time);
};

class TimeAwaitHelper {
public:
    // Completes once the tick has counted `time` seconds of frame time (a time of 0 or less at
    // the next tick).
    static task::Task<void> AwaitTime(float time);

    // The tick's step: counts dt off every timer queued before the step.
    static void Tick(float dt);
    static size_t RunningCount() { return TimerAwaitQueue.size(); }
    static size_t IdleCount() { return TimerFactoryQueue.size(); }
    static void ResetForTests();

private:
    friend class TimerAwait;
    static inline std::deque<std::shared_ptr<TimerAwait>> TimerAwaitQueue;
    static inline std::deque<std::shared_ptr<TimerAwait>> TimerFactoryQueue;
};

}  // namespace Tarqo
