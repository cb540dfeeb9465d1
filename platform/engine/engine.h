// The frame loop and the main thread.
//
// Engine::Tick(dt) runs exactly one frame, in this order:
//  1. time: frameCount + 1; deltaTime = dt * timeScale; game time and real time advance.
//  2. the main-thread queue: work posted before this step runs (Engine::Post, the main
//     SynchronizationContext, task::Delay completions).
//  3. next-frame yields (task::NextFrame) registered before this step resume.
//  4. asynchronous operations advance: scene loads report progress, activate when allowed
//     (scene-loaded events, completion events).
//  5. start phase: Start for every behaviour enabled and active and not yet started, each
//     followed by OnApplicationPause(false) unless the application is paused.
//  6. fixed steps: the accumulator gains deltaTime; one FixedUpdate pass per whole
//     fixedDeltaTime in it (none when timeScale is 0), each followed by the routines waiting
//     for a fixed step.
//  7. Update pass, then the delayed calls (Invoke) that are due, then the routines whose wait
//     is over (next frame, seconds, operations, other routines).
//  8. LateUpdate pass.
//  9. end of frame: routines waiting for the end of the frame; then objects destroyed with
//     Destroy are destroyed (OnDisable, OnDestroy), delayed destroys whose time has come too.
// Each pass calls the behaviours in the order they were added, over one snapshot taken when the
// start phase begins; behaviours added later wait for the next frame, and ones destroyed or
// disabled meanwhile are skipped.
//
// The main thread is the thread that first used the engine (or last called Reset).
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/time.h"
#include "platform/task/sync_context.h"

namespace engine {

class Engine {
public:
    // Main thread: one frame of dt real seconds (negative counts as 0).
    static void Tick(float dt);

    // Any thread: queues work for step 2 of the next frame (or of this frame, when posted before
    // that step).
    static void Post(std::function<void()> work);
    static std::shared_ptr<task::QueueSynchronizationContext> mainThreadContext();
    static bool IsMainThread();
    // Main thread: true when the next frame would move something on by itself (next-frame
    // yields, stepping operations, routines and delayed calls that count time); false when only
    // work posted from elsewhere can, so a frame loop may wait for that.
    static bool FrameWorkPending();

    // Installs the process's real-time clock (timers and delays read it too); realTimeSinceStart
    // restarts from 0. Null: the steady clock. Reset puts the steady clock back.
    static void SetClock(std::shared_ptr<Clock> clock);

    // Application events: OnApplicationPause / OnApplicationFocus to every enabled behaviour of
    // an active object. The pause state is kept: a behaviour that starts while the application
    // is not paused is told so once, right after its Start.
    static void SetApplicationPause(bool paused);
    static void SetApplicationFocus(bool focused);
    // Orderly end: OnApplicationQuit to every enabled behaviour, then every object is destroyed
    // with its OnDisable and OnDestroy calls.
    static void Shutdown();

    // Drops the whole world without calling any behaviour: objects, scenes, queues, yields,
    // resources, scene texts and sources, scene events, the settings store's cache, time and
    // application state; the caller becomes the main thread. The component registry survives.
    // For tests.
    static void Reset();
};

}  // namespace engine
