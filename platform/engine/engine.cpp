/*
 * Keeps one process-wide world of scenes, objects and behaviours and moves it forward a frame at a
 * time; the static Engine and Time calls are thin doors to it. A tick advances the clocks, drains
 * posted work, steps operations, and then runs the behaviour passes, routines and due destroys
 * over one snapshot of behaviours. Behaviour callbacks go through Guard, so one that throws is
 * logged and the frame carries on. State flags are set before the callback they belong to, and
 * lists are copied before callbacks run, because a callback may destroy, move or disable the very
 * objects being walked. Apart from the atomically swapped context, the world's state has no
 * locking here and belongs to the main thread.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/engine/debug.h"
#include "platform/engine/world.h"
#include "platform/runtime/exception.h"
#include "platform/task/clock.h"
#include "platform/task/task.h"

namespace engine {

namespace {
// Slack in seconds for comparing summed times. Tick(0.02f) widens to about 0.01999999955, just
// short of the 0.02 fixed step; adding 1e-9 lets that frame run its step instead of leaving it to
// the next one.
constexpr double kStepTolerance = 1e-9;
}

// Init runs inside the initialisation of the static, so nothing Init calls may come back to
// World::Get: re-entering that initialisation is undefined behaviour. The world is allocated with
// new and held by a plain pointer, so no destructor runs for it at process exit.
World& World::Get() {
    static World* world = [] {
        auto* w = new World();
        w->Init();
        return w;
    }();
    return *world;
}

// Runs on first use and again as the last step of Reset. Whichever thread gets here becomes the
// main thread, and the new context becomes that thread's current one.
void World::Init() {
    mainThread = std::this_thread::get_id();
    // Other threads read the context while a test's Reset replaces it: swap it atomically.
    std::atomic_store(&context, std::make_shared<task::QueueSynchronizationContext>());
    task::SynchronizationContext::SetCurrent(std::atomic_load(&context));
    // The error is rethrown only to make it the exception in flight, which is what
    // FromCurrentException converts.
    task::SetUnobservedExceptionHandler([](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (...) {
            Debug::LogException(runtime::FromCurrentException());
        }
    });
    task::SetClock(nullptr);
    // Read after the clock is set, since the start time means something only against the clock it
    // came from.
    startReal = task::CurrentClock()->Now();
    auto& first = NewScene("Untitled", "", -1);
    activeScene = first.handle;
}

// Handle 0 stands for no scene; real handles are numbered from 1 after a Reset.
World::SceneData* World::FindScene(int handle) {
    if (handle == 0) return nullptr;
    for (auto& s : scenes) {
        if (s.handle == handle) return &s;
    }
    return nullptr;
}

World::SceneData& World::NewScene(std::string name, std::string path, int buildIndex) {
    SceneData s;
    s.handle = nextSceneHandle++;
    s.name = std::move(name);
    s.path = std::move(path);
    s.buildIndex = buildIndex;
    scenes.push_back(std::move(s));
    return scenes.back();
}

// The scene is made on first demand. Reset sets keptScene to 0, which FindScene never finds, so
// the next request makes a new one; the same happens if the scene has gone from the list.
int World::KeptSceneHandle() {
    if (!FindScene(keptScene)) keptScene = NewScene("KeptAcrossSceneLoads", "", -1).handle;
    return keptScene;
}

// Promotes the weak entries to owners and compacts the list in the same pass, keeping the order of
// adding. With A, a dead entry and C, C moves to slot 1 and the list shrinks to 2; keep never
// passes i, so no unread entry is overwritten. The returned owners keep each behaviour in memory
// while callbacks destroy others.
std::vector<std::shared_ptr<ScriptBehaviour>> World::LiveBehaviours() {
    std::vector<std::shared_ptr<ScriptBehaviour>> out;
    out.reserve(behaviours.size());
    std::size_t keep = 0;
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        auto b = behaviours[i].lock();
        if (!b || b->IsDestroyed()) continue;
        behaviours[keep++] = behaviours[i];
        out.push_back(std::move(b));
    }
    behaviours.resize(keep);
    return out;
}

void World::Guard(const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        Debug::LogException(runtime::FromCurrentException());
    }
}

// Brings a behaviour up to date with its object's state: Awake once in its life, then OnEnable if
// it is enabled and not already told so. Both flags are set before their calls, so a callback that
// toggles activity and lands here again does not repeat them, and a callback that throws is not
// retried.
void World::Activate(ScriptBehaviour& b) {
    if (!Object::IsAlive(&b)) return;
    auto keep = b.shared_from_this();
    auto go = b.sceneObject();
    if (!go || !go->activeInHierarchy()) return;
    if (!b.awoken_) {
        b.awoken_ = true;
        Guard([&] { b.Awake(); });
        if (!Object::IsAlive(&b)) return;
    }
    // Activity is asked again because Awake may have switched the object off, or may already have
    // led to OnEnable.
    if (b.enabled_ && !b.enableCalled_ && go->activeInHierarchy()) {
        b.enableCalled_ = true;
        Guard([&] { b.OnEnable(); });
    }
}

// OnDisable is paired with an earlier OnEnable: without one, nothing happens. Clearing the flag
// first makes a second request from inside OnDisable a no-op.
void World::Deactivate(ScriptBehaviour& b) {
    if (!b.enableCalled_) return;
    auto keep = b.shared_from_this();
    b.enableCalled_ = false;
    Guard([&] { b.OnDisable(); });
}

// Parents wake before children. An inactive object ends the walk for its whole branch, and both
// lists are copied because Awake or OnEnable may add or remove entries.
void World::WakeTree(SceneObject& go) {
    if (!Object::IsAlive(&go) || !go.activeInHierarchy()) return;
    auto keep = go.shared();
    auto components = go.components_;
    for (auto& c : components) {
        if (auto* b = dynamic_cast<ScriptBehaviour*>(c.get())) Activate(*b);
    }
    auto children = go.children_;
    for (auto& child : children) WakeTree(*child);
}

// Unlike WakeTree it does not test activity, since it is called once the tree is already inactive;
// Deactivate skips behaviours that were not enabled.
void World::SleepTree(SceneObject& go) {
    auto keep = go.shared();
    auto components = go.components_;
    for (auto& c : components) {
        if (auto* b = dynamic_cast<ScriptBehaviour*>(c.get())) {
            StopRoutinesOf(b);
            Deactivate(*b);
        }
    }
    auto children = go.children_;
    for (auto& child : children) SleepTree(*child);
}

// The back pointer is set before Activate, which reads it. While suspendWake is nonzero a
// behaviour is only registered, and its Awake waits for a later Activate, for instance through
// WakeTree.
void World::AttachComponent(SceneObject& go, const std::shared_ptr<Component>& c) {
    c->sceneObject_ = go.shared();
    go.components_.push_back(c);
    if (auto b = std::dynamic_pointer_cast<ScriptBehaviour>(c)) {
        behaviours.push_back(b);
        if (suspendWake == 0 && go.activeInHierarchy()) Activate(*b);
    }
}

// The transform sits first in the component list, and only that slot is examined. The old one
// hands over its local position, rotation and scale and is marked destroyed, so holders of it can
// tell it is no longer in use.
void World::ReplaceTransform(SceneObject& go, const std::shared_ptr<Transform>& t) {
    auto& list = go.components_;
    if (!list.empty()) {
        if (auto* old = dynamic_cast<Transform*>(list.front().get())) {
            t->localPosition = old->localPosition;
            t->localRotation = old->localRotation;
            t->localScale = old->localScale;
            old->MarkDestroyed();
            list.erase(list.begin());
        }
    }
    t->sceneObject_ = go.shared();
    list.insert(list.begin(), t);
}

void World::SetSceneRecursive(SceneObject& go, int handle) {
    go.sceneHandle_ = handle;
    for (auto& child : go.children_) SetSceneRecursive(*child, handle);
}

void World::AddRoot(int sceneHandle, const std::shared_ptr<SceneObject>& go) {
    SetSceneRecursive(*go, sceneHandle);
    if (auto* s = FindScene(sceneHandle)) s->roots.push_back(go);
}

// Takes the object out of its parent's children or its scene's roots, which may release the last
// stored owner. The caller must hold its own shared pointer across the call, as Reparent and
// DestroyTree do.
void World::Detach(SceneObject& go) {
    auto remove = [&](std::vector<std::shared_ptr<SceneObject>>& list) {
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [&](const std::shared_ptr<SceneObject>& p) { return p.get() == &go; }),
            list.end());
    };
    if (auto parent = go.parent_.lock()) {
        remove(parent->children_);
        go.parent_.reset();
    } else if (auto* s = FindScene(go.sceneHandle_)) {
        remove(s->roots);
    }
}

// Walks up from the new parent first: meeting the object itself on the way would close a cycle, so
// the move is refused with an error.
void World::Reparent(SceneObject& go, const std::shared_ptr<SceneObject>& parent) {
    for (auto p = parent; p; p = p->parent()) {
        if (p.get() == &go) {
            Debug::LogError("Cannot set the parent of the SceneObject '" + go.name() +
                            "' to itself or to one of its children.");
            return;
        }
    }
    // A null parent counts as no change only while the object's scene still exists; otherwise the
    // move goes on and puts the object among the active scene's roots.
    if (go.parent_.lock() == parent && (parent || FindScene(go.sceneHandle_))) return;
    auto keep = go.shared();
    bool was = go.activeInHierarchy();
    Deliver(go, "OnBeforeTransformParentChanged", {});
    // Read after the message, because a handler may have moved the object in the meantime.
    auto oldParent = go.parent_.lock();
    Detach(go);
    if (parent) {
        go.parent_ = parent;
        parent->children_.push_back(keep);
        SetSceneRecursive(go, parent->sceneHandle_);
    } else {
        int handle = FindScene(go.sceneHandle_) ? go.sceneHandle_ : activeScene;
        AddRoot(handle, keep);
    }
    bool now = go.activeInHierarchy();
    // Only a change of effective activity triggers callbacks: an active object moved under an
    // inactive parent goes to sleep, while a move between two active parents calls neither
    // OnDisable nor OnEnable.
    if (was && !now) SleepTree(go);
    if (!was && now) WakeTree(go);
    Deliver(go, "OnTransformParentChanged", {});
    if (oldParent) Deliver(*oldParent, "OnTransformChildrenChanged", {});
    if (parent) Deliver(*parent, "OnTransformChildrenChanged", {});
}

// Bare linking, with no cycle check, messages or waking, and no removal from an earlier parent or
// root list; the child should be in none.
void World::AppendChild(SceneObject& parent, const std::shared_ptr<SceneObject>& child) {
    child->parent_ = parent.shared();
    parent.children_.push_back(child);
    SetSceneRecursive(*child, parent.sceneHandle_);
}

// Callbacks run from the parent down, while the destroyed marks are set from the leaves up. The
// destroying_ flag turns a repeated destroy from inside OnDisable or OnDestroy into a no-op.
// OnDestroy is called only for behaviours that had their Awake.
void World::DestroyTree(SceneObject& go) {
    if (go.destroying_ || go.IsDestroyed()) return;
    auto keep = go.shared();
    go.destroying_ = true;
    auto components = go.components_;
    for (auto& c : components) {
        auto* b = dynamic_cast<ScriptBehaviour*>(c.get());
        if (!b || b->IsDestroyed()) continue;
        StopRoutinesOf(b);
        CancelInvokesOf(b, {}, true);
        Deactivate(*b);
        if (b->awoken_) Guard([&] { b->OnDestroy(); });
    }
    // Copied after the callbacks above, so children they added are included, and because each
    // child detaches itself from this list as it is destroyed.
    auto children = go.children_;
    for (auto& child : children) DestroyTree(*child);
    for (auto& c : go.components_) c->MarkDestroyed();
    go.MarkDestroyed();
    Detach(go);
    go.components_.clear();
    go.children_.clear();
}

// A transform is refused here; it goes only with its whole object or through ReplaceTransform. For
// the rest the order is routines, delayed calls, OnDisable, OnDestroy, and then removal from the
// object.
void World::DestroyComponent(Component& c) {
    if (c.IsDestroyed()) return;
    if (dynamic_cast<Transform*>(&c)) {
        Debug::LogError(
            "Destroying the transform component is not permitted. Destroy the SceneObject "
            "instead.");
        return;
    }
    if (c.destroying_) return;  // a Destroy from its own OnDisable or OnDestroy
    c.destroying_ = true;
    auto keep = c.shared_from_this();
    if (auto* b = dynamic_cast<ScriptBehaviour*>(&c)) {
        StopRoutinesOf(b);
        CancelInvokesOf(b, {}, true);
        Deactivate(*b);
        if (b->awoken_) Guard([&] { b->OnDestroy(); });
    }
    c.MarkDestroyed();
    if (auto go = c.sceneObject()) {
        auto& list = go->components_;
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [&](const std::shared_ptr<Component>& p) { return p.get() == &c; }),
            list.end());
    }
}

void World::DestroyNow(Object* o) {
    if (!Object::IsAlive(o)) return;
    if (auto* go = dynamic_cast<SceneObject*>(o)) {
        DestroyTree(*go);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponent(*c);
    } else {
        o->MarkDestroyed();
    }
}

// Reaches behaviours on an active object even if they are disabled, whereas SendToAll requires
// enableCalled_. A receiver that throws does not count as having received the message.
bool World::Deliver(SceneObject& go, std::string_view name, const MessageArgs& args) {
    if (!Object::IsAlive(&go) || !go.activeInHierarchy()) return false;
    auto keep = go.shared();
    bool received = false;
    auto components = go.components_;
    for (auto& c : components) {
        auto* b = dynamic_cast<ScriptBehaviour*>(c.get());
        if (!b || b->IsDestroyed()) continue;
        Guard([&] {
            if (b->ReceiveMessage(name, args)) received = true;
        });
    }
    return received;
}

void World::ReportNoReceiver(std::string_view name, SendOptions options, bool received) {
    if (!received && options == SendOptions::ReceiverRequired) {
        Debug::LogError("SendMessage " + std::string(name) + " has no receiver!");
    }
}

void World::SendToAll(std::string_view name, const MessageArgs& args) {
    for (auto& b : LiveBehaviours()) {
        if (b->IsDestroyed() || !b->enableCalled_) continue;
        Guard([&] { b->ReceiveMessage(name, args); });
    }
}

bool World::MayTick() const {
    if (std::this_thread::get_id() != mainThread) {
        Debug::LogError("Engine::Tick must be called on the main thread.");
        return false;
    }
    // Tested after the thread check, so this plain bool is read only on the main thread that
    // writes it.
    if (ticking) {
        Debug::LogError("Engine::Tick was called from inside a frame; the call is ignored.");
        return false;
    }
    return true;
}

// With dt 0.1 and timeScale 0.5, real time gains 0.1 and game time 0.05.
void World::AdvanceTime(double dt) {
    ++frameCount;
    realDeltaTime = dt;
    deltaTime = dt * timeScale;
    realTime += dt;
    time += deltaTime;
}

// Delayed calls and queued destroys count even when they are not due yet, because only further
// frames bring their time closer.
bool World::FrameWorkPending() const {
    if (task::PendingFrameYields() > 0 || !invokes.empty() || !destroyQueue.empty()) return true;
    for (auto& op : operations) {
        if (!op->isDone_) return true;
    }
    // A routine waiting for an operation is woken by that operation's steps or posted end.
    for (auto& run : coroutines) {
        if (run->wait != CoroutineRun::Wait::Operation) return true;
    }
    return false;
}

// Works on a copy, as a step may schedule more operations; those get their first step next frame.
void World::StepOperations() {
    auto ops = operations;
    for (auto& op : ops) {
        if (op->isDone_) continue;
        Guard([&] { op->Step(); });
    }
    operations.erase(
        std::remove_if(operations.begin(), operations.end(),
                       [](const std::shared_ptr<AsyncOperation>& op) { return op->isDone_; }),
        operations.end());
}

void World::StartBehaviours(const std::vector<std::shared_ptr<ScriptBehaviour>>& frameBehaviours) {
    for (auto& b : frameBehaviours) {
        if (b->IsDestroyed() || b->started_ || !b->enableCalled_) continue;
        b->started_ = true;
        Guard([&] { b->Start(); });
        // A device's engine tells a running application's behaviours once that it is not
        // paused; components that wait for that (network connections) start working then.
        if (!paused && !b->IsDestroyed() && b->enableCalled_) {
            Guard([&] { b->ReceiveMessage("OnApplicationPause", {false}); });
        }
    }
}

// The flags are tested right before each call, not when the snapshot was taken, so a behaviour
// disabled by an earlier one in the same pass is skipped.
void World::CallStarted(const std::vector<std::shared_ptr<ScriptBehaviour>>& frameBehaviours,
                        void (ScriptBehaviour::*phase)()) {
    for (auto& b : frameBehaviours) {
        if (b->IsDestroyed() || !b->started_ || !b->enableCalled_) continue;
        Guard([&] { (b.get()->*phase)(); });
    }
}

// Leftover time carries over: with a step of 0.02, a frame of 0.05 runs two steps and keeps 0.01,
// and the next 0.05 makes 0.06 and runs three. The test for a positive step keeps the loop from
// running forever.
void World::RunFixedSteps(const std::vector<std::shared_ptr<ScriptBehaviour>>& frameBehaviours) {
    accumulator += deltaTime;
    while (fixedDeltaTime > 0 && accumulator + kStepTolerance >= fixedDeltaTime) {
        accumulator -= fixedDeltaTime;
        // A step granted by the tolerance leaves a tiny negative remainder, which is dropped.
        if (accumulator < 0) accumulator = 0;
        fixedTime += fixedDeltaTime;
        // While this is set, Time reports the fixed step and fixed time to FixedUpdate and to the
        // routines resumed after it.
        inFixedStep = true;
        CallStarted(frameBehaviours, &ScriptBehaviour::FixedUpdate);
        ResumeRoutines(CoroutineRun::Wait::Fixed);
        inFixedStep = false;
    }
}

// Due times are compared with game time, so a delayed destroy does not come closer while timeScale
// is 0. An OnDestroy may queue more destroys, hence the repeated rounds; the cap of 100 ends a
// chain that keeps feeding itself and leaves the rest for the next frame.
void World::DestroyDue() {
    for (int round = 0; round < 100 && !destroyQueue.empty(); ++round) {
        std::vector<std::shared_ptr<Object>> due;
        std::vector<PendingDestroy> later;
        for (auto& p : destroyQueue) {
            auto o = p.object.lock();
            if (!o || o->IsDestroyed()) continue;
            if (p.at <= time + kStepTolerance) {
                due.push_back(std::move(o));
            } else {
                later.push_back(p);
            }
        }
        // Swapped before anything is destroyed, so requests made by callbacks join the new queue
        // and not the one being walked.
        destroyQueue.swap(later);
        if (due.empty()) break;
        for (auto& o : due) DestroyNow(o.get());
    }
}

// A negative, infinite or NaN dt becomes 0, yet the frame still runs and is counted. The guard
// object clears the ticking flag on every way out, including an exception.
void World::Tick(float dtIn) {
    if (!MayTick()) return;
    struct Ticking {
        bool& flag;
        explicit Ticking(bool& f) : flag(f) { flag = true; }
        ~Ticking() { flag = false; }
    } ticking_(ticking);
    // 1. time
    AdvanceTime((std::isfinite(dtIn) && dtIn > 0) ? dtIn : 0.0);
    // 2. main-thread queue
    std::atomic_load(&context)->Drain();
    // 3. next-frame yields
    task::ResumeFrameYields();
    // 4. asynchronous operations
    StepOperations();
    // 5. start phase. One snapshot serves every pass of the frame: a behaviour added after it
    // has not started, so the later passes would skip it anyway.
    auto frameBehaviours = LiveBehaviours();
    StartBehaviours(frameBehaviours);
    // 6. fixed steps
    RunFixedSteps(frameBehaviours);
    // 7. update
    CallStarted(frameBehaviours, &ScriptBehaviour::Update);
    RunInvokes();
    ResumeRoutines(CoroutineRun::Wait::NextFrame);
    // 8. late update
    CallStarted(frameBehaviours, &ScriptBehaviour::LateUpdate);
    // 9. end of frame: routines waiting for it, then the destroys that are due (including ones
    // their OnDestroy asked for)
    ResumeRoutines(CoroutineRun::Wait::EndOfFrame);
    DestroyDue();
}

void World::Shutdown() {
    SendToAll("OnApplicationQuit", {});
    // Destroying a root edits its scene's root list, so the loops run over a copy.
    auto all = scenes;
    for (auto& s : all) {
        for (auto& root : s.roots) DestroyNow(root.get());
    }
}

void World::Reset() {
    // Dropped without callbacks: mark everything dead first so nothing reaches a live object.
    std::function<void(SceneObject&)> kill = [&](SceneObject& go) {
        for (auto& c : go.components_) c->MarkDestroyed();
        go.MarkDestroyed();
        for (auto& child : go.children_) kill(*child);
    };
    for (auto& s : scenes) {
        for (auto& root : s.roots) kill(*root);
    }
    task::DropFrameYields();
    // Threads that fetched this context earlier still hold it through their shared pointer; Init
    // puts a new one in place for later callers.
    std::atomic_load(&context)->Close();
    detail::ResetScenes();
    detail::ResetResources();
    detail::ResetApplication();
    detail::ResetSettingsStore();
    scenes.clear();
    behaviours.clear();
    destroyQueue.clear();
    operations.clear();
    for (auto& run : coroutines) EndRun(*run);
    coroutines.clear();
    invokes.clear();
    suspendWake = 0;
    nextSceneHandle = 1;
    keptScene = 0;
    time = realTime = fixedTime = deltaTime = realDeltaTime = accumulator = 0;
    timeScale = 1;
    fixedDeltaTime = 0.02;
    frameCount = 0;
    inFixedStep = false;
    ticking = false;
    paused = false;
    // Last, because the first scene takes its handle from the counter set to 1 above and must not
    // be cleared with the old scenes.
    Init();
}

// ---- Engine ----

void Engine::Tick(float dt) {
    World::Get().Tick(dt);
}

void Engine::Post(std::function<void()> work) {
    std::atomic_load(&World::Get().context)->Post(std::move(work));
}

std::shared_ptr<task::QueueSynchronizationContext> Engine::mainThreadContext() {
    return std::atomic_load(&World::Get().context);
}

// In a process that has not used the engine yet, the first caller gets true: World::Get runs Init,
// which makes that thread the main one.
bool Engine::IsMainThread() {
    return std::this_thread::get_id() == World::Get().mainThread;
}

bool Engine::FrameWorkPending() {
    return World::Get().FrameWorkPending();
}

void Engine::SetClock(std::shared_ptr<Clock> clock) {
    // Must come before SetClock: a first use runs Init, which puts the steady clock back and would
    // undo the new one.
    auto& w = World::Get();
    task::SetClock(std::move(clock));
    w.startReal = task::CurrentClock()->Now();
}

void Engine::SetApplicationPause(bool paused) {
    // While this is true the start phase sends no OnApplicationPause, so a behaviour started
    // during a pause first hears of it on resume.
    World::Get().paused = paused;
    World::Get().SendToAll("OnApplicationPause", {paused});
}

void Engine::SetApplicationFocus(bool focused) {
    World::Get().SendToAll("OnApplicationFocus", {focused});
}

void Engine::Shutdown() {
    World::Get().Shutdown();
}

void Engine::Reset() {
    World::Get().Reset();
}

// ---- AsyncOperation ----

Event<AsyncOperation&>::Id AsyncOperation::completed(std::function<void(AsyncOperation&)> handler) {
    // A late handler runs at once, and 0 is returned because nothing was registered.
    if (isDone_) {
        World::Guard([&] { handler(*this); });
        return 0;
    }
    return completed_.Add(std::move(handler));
}

void AsyncOperation::Schedule(std::shared_ptr<AsyncOperation> op) {
    if (op && !op->isDone_) World::Get().operations.push_back(std::move(op));
}

// isDone_ is set before the handlers run, so a handler that calls Finish again changes nothing,
// and one that adds another handler has it run at once instead of being lost in the Clear below.
// The operation must be owned by a shared pointer; keep holds it if a handler drops the last other
// owner.
void AsyncOperation::Finish() {
    if (isDone_) return;
    isDone_ = true;
    progress_ = 1.0f;
    auto keep = shared_from_this();
    completed_.InvokeGuarded(*this);
    completed_.Clear();
}

// ---- Time ----

float Time::deltaTime() {
    auto& w = World::Get();
    return static_cast<float>(w.inFixedStep ? w.fixedDeltaTime : w.deltaTime);
}
float Time::realDeltaTime() {
    auto& w = World::Get();
    return static_cast<float>(w.inFixedStep ? w.fixedDeltaTime : w.realDeltaTime);
}
// In the second fixed step of a first frame of 0.05 this gives 0.04, while in Update it gives
// 0.05.
float Time::time() {
    auto& w = World::Get();
    return static_cast<float>(w.inFixedStep ? w.fixedTime : w.time);
}
float Time::realTime() {
    return static_cast<float>(World::Get().realTime);
}
float Time::fixedTime() {
    return static_cast<float>(World::Get().fixedTime);
}
float Time::timeScale() {
    return static_cast<float>(World::Get().timeScale);
}
// Zero, negative and non-finite values all stop game time; real time goes on.
void Time::timeScale(float value) {
    World::Get().timeScale = (std::isfinite(value) && value > 0) ? value : 0.0;
}
float Time::fixedDeltaTime() {
    return static_cast<float>(World::Get().fixedDeltaTime);
}
void Time::fixedDeltaTime(float value) {
    if (!(std::isfinite(value) && value > 0)) {
        Debug::LogError("Time.fixedDeltaTime must be greater than 0.");
        return;
    }
    World::Get().fixedDeltaTime = value;
}
// Real seconds between fixed steps: 0.02 at timeScale 0.5 gives 0.04. At scale 0 the plain step is
// returned to avoid dividing by zero.
float Time::realFixedDeltaTime() {
    auto& w = World::Get();
    return static_cast<float>(w.timeScale > 0 ? w.fixedDeltaTime / w.timeScale : w.fixedDeltaTime);
}
float Time::realTimeSinceStart() {
    return static_cast<float>(realTimeSinceStartAsDouble());
}
// Reads the clock at the call, so the value moves within a frame, unlike realTime. The float
// version coarsens as it grows: from 262144 on, neighbouring floats are 1/32 apart.
double Time::realTimeSinceStartAsDouble() {
    auto& w = World::Get();
    return task::CurrentClock()->Now() - w.startReal;
}
int Time::frameCount() {
    return World::Get().frameCount;
}
bool Time::inFixedTimeStep() {
    return World::Get().inFixedStep;
}

}  // namespace engine
