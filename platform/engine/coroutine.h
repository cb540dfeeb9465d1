// Routines run over frames by behaviours: an enumerator is advanced step by step, and the value
// of its current element says what it waits for before the next step:
//   null                    the next frame (after the Update pass)
//   WaitSeconds          game time (scaled), checked after the Update pass
//   WaitRealSeconds  real time, checked after the Update pass
//   WaitFixedStep      after the next fixed step
//   WaitEndOfFrame       the end of this frame (before the frame's destroys)
//   an AsyncOperation       until it is done
//   a Coroutine             until that routine ends
//   an IEnumerator          runs it as a nested routine first (a ConditionWait waits
//                           while waiting is true)
//   anything else           the next frame
// A routine belongs to its behaviour: it stops when the behaviour is destroyed or its object is
// deactivated (not when the behaviour is disabled). An exception from a step is written to the
// exception log and ends the routine. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/async_operation.h"
#include "platform/runtime/object.h"

namespace engine {

class IEnumerator : public runtime::IObject {
public:
    virtual bool MoveNext() = 0;
    virtual runtime::Object Current() const = 0;
    virtual void Reset() {}
    std::string TypeName() const override { return "System.Collections.IEnumerator"; }
    std::string ToString() const override { return TypeName(); }
};

// An enumerator over a step function: step(current) sets the next current value and answers
// whether there is one.
std::shared_ptr<IEnumerator> MakeEnumerator(std::function<bool(runtime::Object& current)> step);

class WaitSeconds final : public RoutineWait {
public:
    explicit WaitSeconds(float s) : seconds(s) {}
    std::string TypeName() const override { return "WaitSeconds"; }
    float seconds;
};

class WaitRealSeconds final : public RoutineWait {
public:
    explicit WaitRealSeconds(float s) : seconds(s) {}
    std::string TypeName() const override { return "WaitRealSeconds"; }
    float seconds;
};

class WaitFixedStep final : public RoutineWait {
public:
    std::string TypeName() const override { return "WaitFixedStep"; }
};

class WaitEndOfFrame final : public RoutineWait {
public:
    std::string TypeName() const override { return "WaitEndOfFrame"; }
};

// Waits while waiting answers true, tested once per frame.
class ConditionWait : public IEnumerator {
public:
    virtual bool waiting() const = 0;
    bool MoveNext() override { return waiting(); }
    runtime::Object Current() const override { return nullptr; }
};

class WaitUntilTrue final : public ConditionWait {
public:
    explicit WaitUntilTrue(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool waiting() const override { return !predicate_(); }

private:
    std::function<bool()> predicate_;
};

class WaitWhileTrue final : public ConditionWait {
public:
    explicit WaitWhileTrue(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool waiting() const override { return predicate_(); }

private:
    std::function<bool()> predicate_;
};

// The handle of a started routine.
class Coroutine final : public RoutineWait {
public:
    std::string TypeName() const override { return "Coroutine"; }
    bool isDone() const { return done_; }

private:
    friend class World;
    bool done_ = false;
};

}  // namespace engine
