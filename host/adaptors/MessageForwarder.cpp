/*
 * Turns engine messages and life-cycle calls into calls of the bound interpreted instance's
 * methods. A message name becomes an index into engine::kEngineMessages, the index selects a
 * cached method handle, and the domain invokes it with the converted arguments. Waking and
 * enabling are coroutines: the wake-up sets awaked after "Awake" has run and the per-frame methods
 * are registered, and the enable step waits for that flag. destroyed_ and enableSeq_ tell a step
 * that is still waiting to give up. An instance must be bound before the wake-up begins, since
 * BeginWakeUp does nothing without one.
 */
#include "host/adaptors/MessageForwarder.h"

#include <utility>
#include <vector>

#include "host/adaptors/AdaptorSupport.h"
#include "host/core/ConstMgr.h"
#include "platform/engine/application.h"
#include "platform/engine/assets.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/ui.h"
#include "platform/runtime/exception.h"
#include "platform/task/timer.h"
#include "services/core/LifeCycleMgr.h"

namespace Quarn::Core::detail {

namespace {

// An unknown name gives the table's size, one past the last valid index, so callers must compare
// with kMessageCount before they index methods_ or methodsGot_.
std::size_t IndexOf(std::string_view name) {
    for (std::size_t i = 0; i < engine::kEngineMessages.size(); ++i) {
        if (name == engine::kEngineMessages[i].name) return i;
    }
    return engine::kEngineMessages.size();
}

// These indices are found by name at start-up, so reordering the engine's table does not break the
// comparisons below.
const std::size_t kOnEnable = IndexOf("OnEnable");
const std::size_t kOnDisable = IndexOf("OnDisable");
const std::size_t kOnDestroy = IndexOf("OnDestroy");
const std::size_t kOnAnimatorMove = IndexOf("OnAnimatorMove");
const std::size_t kOnRenderImage = IndexOf("OnRenderImage");
const std::size_t kOnAudioFilterRead = IndexOf("OnAudioFilterRead");

// Each kind of argument has its own overload, so a bool is boxed as a bool and not widened to an
// integer; an empty argument becomes null.
runtime::Object ToArgument(const engine::MessageArg& arg) {
    struct Visit {
        runtime::Object operator()(std::monostate) const { return nullptr; }
        runtime::Object operator()(bool v) const { return runtime::Box(v); }
        runtime::Object operator()(int32_t v) const { return runtime::Box(v); }
        runtime::Object operator()(float v) const { return runtime::Box(v); }
        runtime::Object operator()(const std::string& v) const { return runtime::Box(v); }
        runtime::Object operator()(const runtime::Object& v) const { return v; }
        runtime::Object operator()(const std::shared_ptr<engine::Object>& v) const {
            return engine::ToManaged(v);
        }
        // The engine's block itself, so a filter's changes reach the audio output.
        runtime::Object operator()(const std::shared_ptr<std::vector<float>>& v) const {
            return interp::BoxValue(v, "System.Single[]");
        }
    };
    return std::visit(Visit{}, arg);
}

std::vector<runtime::Object> ToArguments(const engine::MessageArgs& args) {
    std::vector<runtime::Object> values;
    values.reserve(args.size());
    for (const auto& a : args) values.push_back(ToArgument(a));
    return values;
}

// A failure of a wake-up or enable step ends it and goes to the exception log. The routine is
// left to finish on its own (its frame frees itself; one the engine drops frees too).
void LogFailure() {
    engine::Debug::LogException(runtime::FromCurrentException());
}

}  // namespace

// --- binding
// ----------------------------------------------------------------------------------------

MessageForwarder::MessageForwarder(engine::ScriptBehaviour& owner, StepWait wait,
                                   const std::shared_ptr<interp::AppDomain>& domain,
                                   interp::InstancePtr instance)
    : owner_(owner), wait_(wait), instance_(std::move(instance)), appdomain_(domain) {}

// Instance, domain and lookups start empty, so the copy needs binding of its own. Because awaked
// is copied, a copy of a woken adaptor does not run "Awake" a second time.
MessageForwarder::MessageForwarder(engine::ScriptBehaviour& owner, const MessageForwarder& other)
    : interp::IAdaptor(other),
      awaked(other.awaked),
      isAwaking(other.isAwaking),
      owner_(owner),
      wait_(other.wait_) {}

void MessageForwarder::SetInstance(interp::InstancePtr value) {
    std::lock_guard guard(instanceLock_);
    instance_ = std::move(value);
}

void MessageForwarder::HotInstance(interp::InstancePtr value) {
    SetInstance(std::move(value));
}

void MessageForwarder::Unbind() {
    {
        // The flags and the instance change under one lock, so the audio message cannot pair a
        // handle of the old class with the next instance.
        std::lock_guard guard(instanceLock_);
        methodsGot_.fill(false);
        instance_.reset();
    }
    // The text's method is a lookup like the messages': the next class bound has its own.
    toString_.reset();
    toStringGot_ = false;
    appdomain_.reset();
    destroyed_ = false;
    awaked = false;
    isAwaking = false;
}

std::shared_ptr<interp::AppDomain> MessageForwarder::Domain() const {
    return LiveDomain(appdomain_);
}

interp::IMethodPtr MessageForwarder::MethodOf(const interp::IType& type,
                                              std::string_view name) const {
    // Tests the current binding, not the type passed in: WakeUp still holds its type after "Awake"
    // may have unbound the adaptor, and the throw then ends the wake-up.
    if (!instance_) {
        runtime::Throw("System.NullReferenceException",
                       "The adaptor is not bound to an interpreted instance.");
    }
    return type.GetMethod(name, 0);
}

std::optional<std::string> MessageForwarder::InterpretedText() const {
    auto hot = instance_;
    if (!hot) return std::nullopt;
    if (!toStringGot_) {
        // A miss is remembered as well, so a class without "ToString" is searched once per
        // binding.
        toString_ = hot->Type() ? hot->Type()->GetMethod("ToString", 0) : nullptr;
        toStringGot_ = true;
    }
    if (toString_) {
        // Locks the domain directly instead of calling Domain(), which throws: with the domain
        // gone the text falls back to the class's full name.
        if (auto domain = appdomain_.lock()) {
            return runtime::TextOf(domain->Invoke(*toString_, hot, ConstMgr::NullObjects()));
        }
    }
    if (!hot->Type()) return std::nullopt;
    return hot->Type()->FullName();
}

// The index must be below kMessageCount. The argument count from the table is part of the search,
// so a method of the same name with another number of parameters is not taken.
const interp::IMethodPtr& MessageForwarder::Lookup(std::size_t i) {
    return LookupOnce(methodsGot_[i], methods_[i], instance_, engine::kEngineMessages[i].name,
                      engine::kEngineMessages[i].argumentCount);
}

// --- messages
// -------------------------------------------------------------------------------------

bool MessageForwarder::ForwardAt(std::size_t i, const engine::MessageArgs& args) {
    if (!instance_) return false;
    const auto& method = Lookup(i);
    if (!method) {
        if (i == kOnAnimatorMove) {
            // Without its own handling the object moves by the animator's root motion.
            if (auto animator = owner_.GetComponent<engine::Animator>())
                animator->ApplyBuiltinRootMotion();
        }
        return false;
    }
    auto hot = instance_;  // the method may destroy the object and drop the instance
    if (args.empty()) {
        Domain()->Invoke(*method, hot, ConstMgr::NullObjects());
    } else {
        Domain()->Invoke(*method, hot, ToArguments(args));
    }
    return true;
}

bool MessageForwarder::ForwardAudio(std::size_t i, const engine::MessageArgs& args) {
    interp::InstancePtr hot;
    interp::IMethodPtr method;
    {
        // The lock covers only the lookup and the two copies. It is released before the call
        // because the mutex is not recursive: interpreted code that dropped the instance on this
        // thread would otherwise lock it twice.
        std::lock_guard guard(instanceLock_);
        if (!instance_) return false;
        method = Lookup(i);
        hot = instance_;
    }
    if (!method) return false;
    Domain()->Invoke(*method, hot, ToArguments(args));
    return true;
}

bool MessageForwarder::ForwardMessage(std::string_view name, const engine::MessageArgs& args) {
    std::size_t i = IndexOf(name);
    if (i >= kMessageCount || i == kOnEnable || i == kOnDestroy) return false;
    // Branches off before anything touches the owner's components or reads the instance without
    // the lock, as the paths below do.
    if (i == kOnAudioFilterRead) return ForwardAudio(i, args);
    if (i == kOnRenderImage) {
        if (!hasChecked_) {
            isCamera_ = owner_.GetComponent<engine::Camera>() != nullptr;
            hasChecked_ = true;
        }
        if (isCamera_ && args.size() == 2) {
            // Shown unchanged unless the interpreted class draws over it.
            auto image = [](const engine::MessageArg& a) {
                auto* o = std::get_if<std::shared_ptr<engine::Object>>(&a);
                return o ? std::dynamic_pointer_cast<engine::RenderTexture>(*o) : nullptr;
            };
            // Runs before the interpreted method, so whatever that method draws lands on top. An
            // argument that is not a render texture is passed on as null.
            engine::Graphics::Blit(image(args[0]), image(args[1]));
        }
    }
    return ForwardAt(i, args);
}

// Has none of ForwardMessage's special cases: "OnEnable" and "OnDestroy" are accepted here, and
// neither the image copy nor the instance lock is applied.
bool MessageForwarder::Forward(std::string_view name, const engine::MessageArgs& args) {
    std::size_t i = IndexOf(name);
    return i < kMessageCount && ForwardAt(i, args);
}

// --- wake-up, enable, disable and destroy steps
// -------------------------------------------------------------------------------------

void MessageForwarder::BeginWakeUp() {
    if (awaked || !instance_ || isAwaking) return;
    // Set before the coroutine starts: on an active object it can finish within this call and
    // clear the flag, and setting it afterwards would leave it true for good.
    isAwaking = true;
    task::Forget(WakeUp(owner_.shared_from_this()));
}

// self lives in the coroutine's frame and keeps the owner, and with it this forwarder, alive
// across the waits.
task::Task<void> MessageForwarder::WakeUp(std::shared_ptr<engine::Object> self) {
    try {
        while (engine::Application::isPlaying() && !destroyed_) {
            auto go = owner_.sceneObject();
            if (!engine::Object::IsAlive(go.get())) co_return;  // the scene object is gone
            if (go->activeInHierarchy()) break;
            if (wait_ == StepWait::Frame) {
                co_await task::NextFrame();
            } else {
                co_await task::Delay(1);
            }
        }
        // The loop also ends when play stops or the component is destroyed, so both are tested
        // again before any interpreted code runs.
        if (destroyed_ || !engine::Application::isPlaying()) co_return;
        auto go = owner_.sceneObject();
        if (!engine::Object::IsAlive(go.get())) co_return;
        auto mgr = LifeCycleMgr::Instance();
        if (!mgr) {
            runtime::Throw("System.InvalidOperationException",
                           "No life-cycle dispatcher to wake " + owner_.ToString() + " with.");
        }
        // Read after the waits, so an instance bound or dropped in the meantime counts; the local
        // copy keeps it alive through "Awake" and the registrations.
        auto hot = instance_;
        if (!hot) co_return;  // reset while waiting
        auto type = hot->Type();
        if (auto awake = MethodOf(*type, "Awake")) {
            Domain()->Invoke(*awake, hot, ConstMgr::NullObjects());
        }
        // "Awake" may have destroyed its own object: nothing to register for it then.
        if (destroyed_ || !engine::Object::IsAlive(go.get())) co_return;
        mgr->AddAwakeItem(hot, nullptr);
        mgr->AddStartItem(hot, MethodOf(*type, "Start"));
        mgr->AddFixedUpdateItem(hot, MethodOf(*type, "FixedUpdate"), go);
        mgr->AddUpdateItem(hot, MethodOf(*type, "Update"), go);
        mgr->AddLateUpdateItem(hot, MethodOf(*type, "LateUpdate"), go);
        // Set last: a waiting enable step goes on as soon as it sees this flag, so "OnEnable"
        // comes after "Awake" and the registrations.
        awaked = true;
        isAwaking = false;
    } catch (...) {
        LogFailure();
    }
    (void)self;
}

void MessageForwarder::BeginEnableStep() {
    task::Forget(EnableStep(owner_.shared_from_this(), ++enableSeq_));
}

task::Task<void> MessageForwarder::EnableStep(std::shared_ptr<engine::Object> self, unsigned seq) {
    try {
        while (engine::Application::isPlaying() && !awaked) {
            if (destroyed_) co_return;  // a destroyed component is never woken
            if (wait_ == StepWait::Frame) {
                co_await task::NextFrame();
            } else {
                co_await task::Delay(1);
            }
        }
        // Enable, disable, enable gives the numbers 1, 2, 3: the step started with 1 finds 3 and
        // ends, while the step started with 3 goes on to call "OnEnable".
        if (!instance_ || seq != enableSeq_) co_return;  // disabled or enabled again meanwhile
        const auto& method = Lookup(kOnEnable);
        // Play may have stopped before the wake-up completed, which also ends the loop above;
        // "OnEnable" is not called then.
        if (method && !destroyed_ && engine::Application::isPlaying()) {
            auto hot = instance_;
            Domain()->Invoke(*method, hot, ConstMgr::NullObjects());
        }
    } catch (...) {
        LogFailure();
    }
    (void)self;
}

void MessageForwarder::DisableStep() {
    // Counted even when the class has no "OnDisable", so an enable step still waiting is cancelled
    // either way.
    ++enableSeq_;
    ForwardAt(kOnDisable, {});
}

void MessageForwarder::DestroyStep() {
    // Set before "OnDestroy" runs, so waiting wake-up and enable steps end at their next check.
    destroyed_ = true;
    auto hot = instance_;
    // The items and the instance go even when the interpreted "OnDestroy" throws: a destroyed
    // object must not stay in the dispatcher, nor keep its instance (which holds the adaptor).
    struct Finally {
        MessageForwarder& self;
        const interp::InstancePtr& hot;
        // Runs after the call below, on a normal return and on a throw alike. hot is declared
        // before this object and so outlives it, which keeps the reference valid and the instance
        // alive until the items are removed.
        ~Finally() {
            if (engine::Application::isPlaying() && hot) {
                if (auto mgr = LifeCycleMgr::Instance()) {
                    mgr->RemoveUpdateItem(hot);
                    mgr->RemoveFixedUpdateItem(hot);
                    mgr->RemoveLateUpdateItem(hot);
                }
            }
            self.SetInstance(nullptr);
        }
    } finally{*this, hot};
    const auto& method = Lookup(kOnDestroy);
    if (method) Domain()->Invoke(*method, hot, ConstMgr::NullObjects());
}

}  // namespace Quarn::Core::detail
