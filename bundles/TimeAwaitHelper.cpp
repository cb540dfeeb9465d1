#include "bundles/TimeAwaitHelper.h"

namespace Tarqo {

void TimerAwait::Init(float time, task::CompletionSource<void> task) {
    tcs.assign(1, std::move(task));
    remainingTime = time;
}

bool TimerAwait::CalcSubTime(float time) {
    remainingTime -= time;
    if (remainingTime > 0.0f) return false;
    auto done = std::move(tcs);
    tcs.clear();
    remainingTime = 0.0f;
    // Idle before the continuation runs, so code that continues here can reuse this timer.
    TimeAwaitHelper::TimerFactoryQueue.push_back(shared_from_this());
    for (auto& d : done) d.TrySetResult();
    return true;
}

task::Task<void> TimeAwaitHelper::AwaitTime(float time) {
    std::shared_ptr<TimerAwait> timer;
    if (!TimerFactoryQueue.empty()) {
        timer = std::move(TimerFactoryQueue.front());
        TimerFactoryQueue.pop_front();
    } else {
        timer = std::make_shared<TimerAwait>();
    }
    auto source = task::CompletionSource<void>::Pooled();
    timer->Init(time, source);
    TimerAwaitQueue.push_back(timer);
    return source.GetTask();
}

void TimeAwaitHelper::Tick(float dt) {
    const size_t n = TimerAwaitQueue.size();
    for (size_t i = 0; i < n && !TimerAwaitQueue.empty(); ++i) {
        auto timer = std::move(TimerAwaitQueue.front());
        TimerAwaitQueue.pop_front();
        if (!timer->CalcSubTime(dt)) TimerAwaitQueue.push_back(std::move(timer));
    }
}

void TimeAwaitHelper::ResetForTests() {
    TimerAwaitQueue.clear();
    TimerFactoryQueue.clear();
}

}  // namespace Tarqo
