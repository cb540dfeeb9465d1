// The main-thread work queue. Any thread queues an action, optionally delayed by a number of
// seconds of game time (scaled time; it stands still while the time scale is 0); the main thread
// runs every due action once per frame, in queue order, from a keyed update task of the
// life-cycle dispatcher.
//
// Due times count from the queue's last drain, not from the call: an item queued with delay d
// becomes due at the first drain whose game time is at least (time of the previous drain + d).
// Work queued while a drain runs its actions waits for the next drain. An action that throws is
// written to the engine's exception log and the next one runs; a null action is skipped.
//
// QueueOnMainThread is callable from any thread; everything else belongs to the main thread.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/runtime/guid.h"
#include "platform/runtime/object.h"

namespace Quarn::Core {

class Loom {
public:
    struct DelayedQueueItem {
        float Time;  // game time at which the item becomes due
        std::function<void()> Action;
    };

    // Registers the drain with LifeCycleMgr::Instance() and activates it. Without a dispatcher:
    // System.InvalidOperationException. Calling it again replaces the earlier drain task.
    static void Initialize();
    // The drain runs (Activate) or is skipped (Deactivate) from the next update pass on; queued
    // items keep their due times meanwhile.
    static void Activate() { _active = true; }
    static void Deactivate() { _active = false; }
    // Removes the drain task; nothing drains until Initialize registers a new one.
    static void Stop();

    static void QueueOnMainThread(std::function<void()> action, float time = 0.0f);
    // Calls action with p when run; a null action fails then, into the exception log.
    static void QueueOnMainThread(std::function<void(const runtime::Object&)> action,
                                  runtime::Object p, float time = 0.0f);

    // Items waiting in the queue (any thread).
    static std::size_t PendingCount();
    // Empties the queue and forgets the drain task (tests only).
    static void ResetForTests();

private:
    static void Drain();

    static inline runtime::Guid _updateTaskId;
    static inline bool _active = false;
    static inline std::mutex lock_;  // guards Delayed
    static inline std::deque<DelayedQueueItem> Delayed;
    static inline std::vector<std::function<void()>> CurActions;
    // Written by the drain, read by producers on any thread.
    static inline std::atomic<float> _curTime{0.0f};
};

}  // namespace Quarn::Core
