/*
 * Runs routines and delayed method calls from two lists in World. StartCoroutine adds a run and
 * advances it at once; after that ResumeRoutines picks the runs due in each phase, and Advance
 * steps them until they yield a wait or end. Invoke and InvokeRepeating add timed entries that
 * RunInvokes calls by name. Script code called from either pass may start or stop work, so both
 * passes walk a copy of their list, stopping only marks an item, and marked items are erased at
 * the end of a pass.
 */
#include "platform/engine/coroutine.h"

#include <algorithm>

#include "platform/engine/debug.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace engine {

namespace {

// Keeps the current value between steps: a step that answers true without setting it yields the
// previous value again. An empty function ends at the first MoveNext.
class StepEnumerator final : public IEnumerator {
public:
    explicit StepEnumerator(std::function<bool(runtime::Object&)> step) : step_(std::move(step)) {}
    bool MoveNext() override { return step_ && step_(current_); }
    runtime::Object Current() const override { return current_; }

private:
    std::function<bool(runtime::Object&)> step_;
    runtime::Object current_;
};

// Null when the value is empty or of another type. The result is borrowed from o and does not keep
// it alive.
template <class T>
const T* As(const runtime::Object& o) {
    return dynamic_cast<const T*>(o.get());
}

}  // namespace

std::shared_ptr<IEnumerator> MakeEnumerator(std::function<bool(runtime::Object& current)> step) {
    return std::make_shared<StepEnumerator>(std::move(step));
}

// Leaves the run in the coroutines list for ResumeRoutines to erase, so it can be called while
// that list is being walked. Clearing run.on is harmless there because done_ is tested before the
// wait is looked at.
void World::EndRun(CoroutineRun& run) {
    run.stack.clear();
    run.on = nullptr;
    if (run.handle) run.handle->done_ = true;
}

// Steps the innermost enumerator, the top of the stack, until one yields something to wait for.
// Finished enumerators are popped and nested ones pushed within the same call, so several steps
// can run before it returns.
void World::Advance(CoroutineRun& run) {
    using Wait = CoroutineRun::Wait;
    auto owner = run.owner.lock();
    if (!owner || owner->IsDestroyed()) {
        EndRun(run);
        return;
    }
    while (!run.stack.empty()) {
        // A copy of the pointer, not a reference: a step that stops its own routine clears the
        // stack, and the enumerator must outlive its running MoveNext.
        auto top = run.stack.back();
        bool more = false;
        try {
            more = top->MoveNext();
        } catch (...) {
            Debug::LogException(runtime::FromCurrentException());
            EndRun(run);
            return;
        }
        // EndRun has emptied the stack by now, so pop_back below would have nothing to pop, and
        // setting a new wait would be pointless.
        if (run.handle->done_) return;  // stopped from inside its own step
        if (!more) {
            run.stack.pop_back();
            continue;  // the parent goes on in the same step
        }
        runtime::Object current;
        try {
            current = top->Current();
        } catch (...) {
            Debug::LogException(runtime::FromCurrentException());
            EndRun(run);
            return;
        }
        // Remembered so that a frame or time wait cannot end in the frame that began it: a yield
        // in frame 7 resumes in frame 8 at the earliest.
        run.since = frameCount;
        run.on = nullptr;
        if (!current) {
            run.wait = Wait::NextFrame;
        } else if (auto* nested = As<IEnumerator>(current)) {
            // Enumerators travel as const objects; advancing one is what yielding it asks for.
            run.stack.push_back(std::const_pointer_cast<IEnumerator>(
                std::shared_ptr<const IEnumerator>(current, nested)));
            // The nested enumerator takes its first step right away. The pushed pointer shares
            // ownership with the yielded value, so the stack keeps it alive.
            continue;
        } else if (auto* s = As<WaitSeconds>(current)) {
            run.wait = Wait::Seconds;
            run.until = time + s->seconds;
        } else if (auto* r = As<WaitRealSeconds>(current)) {
            run.wait = Wait::Realtime;
            run.until = Time::realTimeSinceStartAsDouble() + r->seconds;
        } else if (As<WaitFixedStep>(current)) {
            run.wait = Wait::Fixed;
        } else if (As<WaitEndOfFrame>(current)) {
            run.wait = Wait::EndOfFrame;
        } else if (As<AsyncOperation>(current) || As<Coroutine>(current)) {
            run.wait = As<Coroutine>(current) ? Wait::Routine : Wait::Operation;
            // Holds the awaited object alive, and lets ResumeRoutines dereference run.on without a
            // null test for these two waits.
            run.on = current;
        } else {
            run.wait = Wait::NextFrame;
        }
        return;
    }
    EndRun(run);
}

// Fixed and end-of-frame waits answer only to their own phase; the other waits are tested in the
// NextFrame phase.
void World::ResumeRoutines(CoroutineRun::Wait phase) {
    using Wait = CoroutineRun::Wait;
    // A step may start a routine, which appends to coroutines and could invalidate its iterators.
    // Routines started during this pass are not looked at until the next one.
    auto snapshot = coroutines;
    for (auto& run : snapshot) {
        // A run stepped earlier in this pass may have stopped this one.
        if (run->handle->done_) continue;
        bool due = false;
        switch (run->wait) {
            case Wait::Fixed:
                due = phase == Wait::Fixed;
                break;
            case Wait::EndOfFrame:
                due = phase == Wait::EndOfFrame;
                break;
            case Wait::NextFrame:
                due = phase == Wait::NextFrame && frameCount > run->since;
                break;
            case Wait::Seconds:
                // For example, WaitSeconds(0.5) yielded at time 2.0 in frame 10 sets until to 2.5,
                // and the run resumes in the first pass from frame 11 on where time has reached
                // 2.5.
                due = phase == Wait::NextFrame && frameCount > run->since && time >= run->until;
                break;
            case Wait::Realtime:
                due = phase == Wait::NextFrame && frameCount > run->since &&
                      Time::realTimeSinceStartAsDouble() >= run->until;
                break;
            case Wait::Operation:
                // There is no frame test here, so an operation that finishes in the frame it was
                // yielded can resume the routine in that same frame.
                due = phase == Wait::NextFrame && As<AsyncOperation>(run->on)->isDone();
                break;
            case Wait::Routine:
                // List order matters: if the awaited routine stands earlier and ends in this pass,
                // the waiting one resumes in the same pass; if it stands later, one pass after.
                due = phase == Wait::NextFrame && As<Coroutine>(run->on)->isDone();
                break;
        }
        if (due) Advance(*run);
    }
    coroutines.erase(
        std::remove_if(coroutines.begin(), coroutines.end(),
                       [](const std::shared_ptr<CoroutineRun>& r) { return r->handle->done_; }),
        coroutines.end());
}

// Compares the stored address and does not lock the weak owner, so it also matches when the owner
// can no longer be locked.
void World::StopRoutinesOf(const ScriptBehaviour* owner) {
    for (auto& run : coroutines) {
        if (run->ownerKey == owner) EndRun(*run);
    }
}

void World::RunInvokes() {
    auto snapshot = invokes;
    for (auto& entry : snapshot) {
        if (entry->cancelled) continue;
        auto owner = entry->owner.lock();
        if (!owner || owner->IsDestroyed()) {
            entry->cancelled = true;
            continue;
        }
        if (entry->at > time) continue;
        // The entry is moved on or cancelled before the call, so the method sees the new state: it
        // can cancel its own repeat, and a one-shot no longer counts as invoking. A late repeat
        // catches up one call per pass: with at 1.0, repeat 0.25 and time 1.6, it is called once
        // and at becomes 1.25, which is due again in the next pass.
        if (entry->repeat > 0) {
            entry->at += entry->repeat;
        } else {
            entry->cancelled = true;
        }
        bool received = false;
        Guard([&] { received = owner->ReceiveMessage(entry->name, {}); });
        if (!received) {
            Debug::LogError("Trying to Invoke method: " + owner->TypeName() + "." + entry->name +
                            " couldn't be called.");
        }
    }
    invokes.erase(
        std::remove_if(invokes.begin(), invokes.end(),
                       [](const std::shared_ptr<InvokeEntry>& e) { return e->cancelled; }),
        invokes.end());
}

// With all set, the name is ignored. RunInvokes walks shared entries, so a cancel made during its
// pass also stops entries it has yet to reach.
void World::CancelInvokesOf(const ScriptBehaviour* owner, std::string_view name, bool all) {
    for (auto& e : invokes) {
        if (e->ownerKey == owner && (all || e->name == name)) e->cancelled = true;
    }
}

// ---- ScriptBehaviour ----

std::shared_ptr<Coroutine> ScriptBehaviour::StartCoroutine(std::shared_ptr<IEnumerator> routine) {
    auto go = sceneObject();
    // These two cases return null silently; an inactive or absent scene object is also logged.
    if (!routine || IsDestroyed()) return nullptr;
    if (!go || !go->activeInHierarchy()) {
        Debug::LogError("Coroutine not started: scene object '" + name() + "' is inactive.");
        return nullptr;
    }
    auto& w = World::Get();
    auto run = std::make_shared<World::CoroutineRun>();
    run->owner = std::static_pointer_cast<ScriptBehaviour>(shared_from_this());
    run->ownerKey = this;
    run->handle = std::make_shared<Coroutine>();
    run->stack.push_back(std::move(routine));
    // Listed before its first step, so that a StopAllCoroutines call inside that step finds it.
    // The step runs before this method returns, so the returned handle may already be done.
    w.coroutines.push_back(run);
    w.Advance(*run);
    return run->handle;
}

void ScriptBehaviour::StopCoroutine(const std::shared_ptr<Coroutine>& routine) {
    if (!routine) return;
    for (auto& run : World::Get().coroutines) {
        // The owner must match too: a handle started by another behaviour is ignored.
        if (run->handle == routine && run->ownerKey == this) World::Get().EndRun(*run);
    }
}

void ScriptBehaviour::StopAllCoroutines() {
    World::Get().StopRoutinesOf(this);
}

namespace {
// A negative delay counts as zero, so at time 3 a delay of -1 gives at 3. The method is not called
// here but in a RunInvokes pass. A repeat of 0 makes a one-shot.
void Schedule(ScriptBehaviour& b, std::string name, float time, float repeat) {
    if (b.IsDestroyed()) return;
    auto& w = World::Get();
    auto e = std::make_shared<World::InvokeEntry>();
    e->owner = std::static_pointer_cast<ScriptBehaviour>(b.shared_from_this());
    e->ownerKey = &b;
    e->name = std::move(name);
    e->at = w.time + std::max(0.0f, time);
    e->repeat = repeat;
    w.invokes.push_back(std::move(e));
}
}  // namespace

void ScriptBehaviour::Invoke(std::string methodName, float time) {
    Schedule(*this, std::move(methodName), time, 0.0f);
}

void ScriptBehaviour::InvokeRepeating(std::string methodName, float time, float repeatRate) {
    // Written as a negated comparison so that NaN is refused as well. A zero repeat would reach
    // RunInvokes as a one-shot.
    if (!(repeatRate > 0.00001f)) {
        Debug::LogError("Invoke repeat rate has to be larger than 0.00001F");
        return;
    }
    Schedule(*this, std::move(methodName), time, repeatRate);
}

void ScriptBehaviour::CancelInvoke() {
    World::Get().CancelInvokesOf(this, {}, true);
}

void ScriptBehaviour::CancelInvoke(std::string_view methodName) {
    World::Get().CancelInvokesOf(this, methodName, false);
}

bool ScriptBehaviour::IsInvoking() const {
    for (auto& e : World::Get().invokes) {
        // Cancelled entries stay listed until RunInvokes erases them, so they have to be skipped.
        if (e->ownerKey == this && !e->cancelled) return true;
    }
    return false;
}

bool ScriptBehaviour::IsInvoking(std::string_view methodName) const {
    for (auto& e : World::Get().invokes) {
        if (e->ownerKey == this && !e->cancelled && e->name == methodName) return true;
    }
    return false;
}

}  // namespace engine
