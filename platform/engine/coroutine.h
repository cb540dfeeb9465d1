// Routines run over frames by behaviours: an enumerator is advanced step by step, and the value
// of its current element says what it waits for before the next step:
//   null                    the next frame (after the Update pass)
//   WaitForSeconds          game time (scaled), checked after the Update pass
//   WaitForSecondsRealtime  real time, checked after the Update pass
//   WaitForFixedUpdate      after the next fixed step
//   WaitForEndOfFrame       the end of this frame (before the frame's destroys)
//   an AsyncOperation       until it is done
//   a Coroutine             until that routine ends
//   an IEnumerator          runs it as a nested routine first (a CustomYieldInstruction waits
//                           while keepWaiting is true)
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

class WaitForSeconds final : public YieldInstruction {
public:
    explicit WaitForSeconds(float s) : seconds(s) {}
    std::string TypeName() const override { return "WaitForSeconds"; }
    float seconds;
};

class WaitForSecondsRealtime final : public YieldInstruction {
public:
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    std::string TypeName() const override { return "WaitForSecondsRealtime"; }
    float seconds;
};

class WaitForFixedUpdate final : public YieldInstruction {
public:
    std::string TypeName() const override { return "WaitForFixedUpdate"; }
};

class WaitForEndOfFrame final : public YieldInstruction {
public:
    std::string TypeName() const override { return "WaitForEndOfFrame"; }
};

// Waits while keepWaiting answers true, tested once per frame.
class CustomYieldInstruction : public IEnumerator {
public:
    virtual bool keepWaiting() const = 0;
    bool MoveNext() override { return keepWaiting(); }
    runtime::Object Current() const override { return nullptr; }
};

class WaitUntil final : public CustomYieldInstruction {
public:
    explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool keepWaiting() const override { return !predicate_(); }

private:
    std::function<bool()> predicate_;
};

class WaitWhile final : public CustomYieldInstruction {
public:
    explicit WaitWhile(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool keepWaiting() const override { return predicate_(); }

private:
    std::function<bool()> predicate_;
};

// The handle of a started routine.
class Coroutine final : public YieldInstruction {
public:
    std::string TypeName() const override { return "Coroutine"; }
    bool isDone() const { return done_; }

private:
    friend class World;
    bool done_ = false;
};

}  // namespace engine
