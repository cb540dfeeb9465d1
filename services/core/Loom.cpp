#include "services/core/Loom.h"

#include <utility>

#include "platform/engine/debug.h"
#include "platform/engine/time.h"
#include "platform/runtime/exception.h"
#include "services/core/LifeCycleMgr.h"

namespace Quarn::Core {

void Loom::Initialize() {
    auto mgr = LifeCycleMgr::Instance();
    if (!mgr) {
        runtime::Throw(
            "System.InvalidOperationException",
            "The main-thread queue needs the life-cycle dispatcher: initialise it first.");
    }
    // A second registration would drain the queue twice per frame.
    Stop();
    CurActions.reserve(100);
    _updateTaskId = mgr->AddUpdateTask(&Loom::Drain, [] { return _active; });
    Activate();
}

void Loom::Stop() {
    if (auto mgr = LifeCycleMgr::Instance()) mgr->RemoveUpdateItem(_updateTaskId);
    _updateTaskId = runtime::Guid();
}

void Loom::QueueOnMainThread(std::function<void()> action, float time) {
    DelayedQueueItem item{_curTime.load(std::memory_order_relaxed) + time, std::move(action)};
    std::lock_guard guard(lock_);
    Delayed.push_back(std::move(item));
}

void Loom::QueueOnMainThread(std::function<void(const runtime::Object&)> action, runtime::Object p,
                             float time) {
    QueueOnMainThread(
        [action = std::move(action), p = std::move(p)] {
            if (!action) {
                runtime::Throw("System.NullReferenceException", "The queued action is null.");
            }
            action(p);
        },
        time);
}

std::size_t Loom::PendingCount() {
    std::lock_guard guard(lock_);
    return Delayed.size();
}

void Loom::Drain() {
    const float now = engine::Time::time();
    _curTime.store(now, std::memory_order_relaxed);
    {
        std::lock_guard guard(lock_);
        for (std::size_t n = Delayed.size(); n > 0; --n) {
            DelayedQueueItem item = std::move(Delayed.front());
            Delayed.pop_front();
            if (item.Time <= now) {
                CurActions.push_back(std::move(item.Action));
            } else {
                Delayed.push_back(std::move(item));  // not due (or not a number): to the tail
            }
        }
    }
    for (auto& action : CurActions) {
        if (!action) continue;
        try {
            action();
        } catch (...) {
            engine::Debug::LogException(runtime::FromCurrentException());
        }
    }
    CurActions.clear();
}

void Loom::ResetForTests() {
    {
        std::lock_guard guard(lock_);
        Delayed.clear();
    }
    CurActions.clear();
    _updateTaskId = runtime::Guid();
    _active = false;
    _curTime.store(0.0f);
}

}  // namespace Quarn::Core
