// Asynchronous engine operations (scene loads, bundle work). An operation is stepped once per
// frame in step 4 of Engine::Tick until it finishes; its completion event runs on the main
// thread inside that step. A routine may yield an operation to wait for it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/event.h"
#include "platform/runtime/object.h"

namespace engine {

// Values a routine yields to say what it waits for (see coroutine.h).
class RoutineWait : public runtime::IObject {
public:
    std::string TypeName() const override { return "RoutineWait"; }
    std::string ToString() const override { return TypeName(); }
};

class AsyncOperation : public RoutineWait, public std::enable_shared_from_this<AsyncOperation> {
public:
    std::string TypeName() const override { return "AsyncOperation"; }

    bool isDone() const { return isDone_; }
    // 0 to 1; a scene load whose activation is held stops at 0.9.
    float progress() const { return progress_; }
    bool allowSceneActivation() const { return allowSceneActivation_; }
    void allowSceneActivation(bool value) { allowSceneActivation_ = value; }
    int priority = 0;

    // Subscribes to completion. A handler added after completion runs at once.
    Event<AsyncOperation&>::Id completed(std::function<void(AsyncOperation&)> handler);
    void removeCompleted(Event<AsyncOperation&>::Id id) { completed_.Remove(id); }

    // Lets the frame loop step op until it finishes.
    static void Schedule(std::shared_ptr<AsyncOperation> op);

protected:
    // One frame of work; call Finish when done.
    virtual void Step() {}
    void SetProgress(float p) { progress_ = p; }
    // Marks the operation done (progress 1) and raises the completion event (guarded).
    void Finish();

private:
    friend class World;
    bool isDone_ = false;
    float progress_ = 0.0f;
    bool allowSceneActivation_ = true;
    Event<AsyncOperation&> completed_;
};

}  // namespace engine
