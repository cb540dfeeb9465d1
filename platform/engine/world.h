// Internal to the engine: the one world behind the static engine API (objects, scenes, time,
// queues). Not for use outside platform/engine. Main thread only unless said.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/async_operation.h"
#include "platform/engine/coroutine.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"

namespace engine {

// Reset entry points of the other engine parts, called by Engine::Reset.
namespace detail {
void ResetScenes();
void ResetResources();
void ResetApplication();
void ResetSettingsStore();
}  // namespace detail

class World {
public:
    static World& Get();

    struct SceneData {
        int handle = 0;
        std::string name;
        std::string path;
        int buildIndex = -1;
        bool loaded = true;
        std::vector<std::shared_ptr<SceneObject>> roots;
    };

    // threads and time
    std::thread::id mainThread;
    // Read and replaced with std::atomic_load/atomic_store: Post comes from any thread.
    std::shared_ptr<task::QueueSynchronizationContext> context;
    double startReal = 0;
    double time = 0, realTime = 0, fixedTime = 0;
    double deltaTime = 0, realDeltaTime = 0;
    double timeScale = 1, fixedDeltaTime = 0.02, accumulator = 0;
    int frameCount = 0;
    bool inFixedStep = false;
    bool ticking = false;
    bool paused = false;  // the application's pause state as last notified

    // scenes
    std::vector<SceneData> scenes;  // loaded scenes, the keep-across-loads scene included
    int nextSceneHandle = 1;
    int activeScene = 0;
    int keptScene = 0;
    SceneData* FindScene(int handle);
    SceneData& NewScene(std::string name, std::string path, int buildIndex);
    int KeptSceneHandle();

    // behaviours in the order they were added
    std::vector<std::weak_ptr<ScriptBehaviour>> behaviours;
    std::vector<std::shared_ptr<ScriptBehaviour>> LiveBehaviours();

    struct PendingDestroy {
        std::weak_ptr<Object> object;
        double at;
    };
    std::vector<PendingDestroy> destroyQueue;
    std::vector<std::shared_ptr<AsyncOperation>> operations;
    int suspendWake = 0;  // > 0 while a tree is being built

    // life cycle
    static void Guard(const std::function<void()>& call);
    void Activate(ScriptBehaviour& b);
    void Deactivate(ScriptBehaviour& b);
    void WakeTree(SceneObject& go);
    void SleepTree(SceneObject& go);
    void AttachComponent(SceneObject& go, const std::shared_ptr<Component>& c);
    void ReplaceTransform(SceneObject& go, const std::shared_ptr<Transform>& t);
    void DestroyNow(Object* o);
    void DestroyTree(SceneObject& go);
    void DestroyComponent(Component& c);
    void Reparent(SceneObject& go, const std::shared_ptr<SceneObject>& parent);
    // Template building: child (a template root) goes under parent, no messages, no wake.
    static void AppendChild(SceneObject& parent, const std::shared_ptr<SceneObject>& child);
    static void SetActiveSelfQuietly(SceneObject& go, bool value) { go.activeSelf_ = value; }
    void AddRoot(int sceneHandle, const std::shared_ptr<SceneObject>& go);
    void Detach(SceneObject& go);  // from its parent or scene roots
    static void SetSceneRecursive(SceneObject& go, int handle);

    // messages
    bool Deliver(SceneObject& go, std::string_view name, const MessageArgs& args);
    static void ReportNoReceiver(std::string_view name, SendOptions options, bool received);
    void SendToAll(std::string_view name, const MessageArgs& args);

    // routines and delayed calls
    struct CoroutineRun {
        enum class Wait { NextFrame, Seconds, Realtime, Fixed, EndOfFrame, Operation, Routine };
        std::weak_ptr<ScriptBehaviour> owner;
        const ScriptBehaviour* ownerKey = nullptr;
        std::shared_ptr<Coroutine> handle;
        std::vector<std::shared_ptr<IEnumerator>> stack;
        Wait wait = Wait::NextFrame;
        int since = 0;       // frame in which the wait began
        double until = 0;    // seconds (game or real) for the timed waits
        runtime::Object on;  // the operation or routine waited for
    };
    std::vector<std::shared_ptr<CoroutineRun>> coroutines;
    void Advance(CoroutineRun& run);
    void EndRun(CoroutineRun& run);
    // Resumes the routines whose wait of that kind is over (Fixed, EndOfFrame, or the rest).
    void ResumeRoutines(CoroutineRun::Wait phase);
    void StopRoutinesOf(const ScriptBehaviour* owner);

    struct InvokeEntry {
        std::weak_ptr<ScriptBehaviour> owner;
        const ScriptBehaviour* ownerKey = nullptr;
        std::string name;
        double at = 0;
        double repeat = 0;  // 0: once
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<InvokeEntry>> invokes;
    void RunInvokes();
    bool FrameWorkPending() const;
    void CancelInvokesOf(const ScriptBehaviour* owner, std::string_view name, bool all);

    // frame
    void Tick(float dt);
    // Tick's steps, in frame order.
    bool MayTick() const;  // on the main thread and not inside a frame (logged otherwise)
    void AdvanceTime(double dt);
    void StepOperations();
    void StartBehaviours(const std::vector<std::shared_ptr<ScriptBehaviour>>& frameBehaviours);
    void RunFixedSteps(const std::vector<std::shared_ptr<ScriptBehaviour>>& frameBehaviours);
    // The phase on every started, enabled behaviour of the frame's snapshot.
    static void CallStarted(const std::vector<std::shared_ptr<ScriptBehaviour>>& frameBehaviours,
                            void (ScriptBehaviour::*phase)());
    void DestroyDue();  // the due destroys, including ones their OnDestroy asked for
    void Reset();
    void Shutdown();
    void Init();

    static void MarkDead(Object& o) { o.MarkDestroyed(); }
    static void StepOperation(AsyncOperation& op) { op.Step(); }
};

}  // namespace engine
