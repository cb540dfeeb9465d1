// The part every behaviour adaptor shares, so that a fix reaches them all: the binding to the hot
// instance and its domain; the engine messages (kEngineMessages) forwarded to the interpreted
// methods of the same names, each looked up once per binding; and the life cycle: the wake-up
// that calls "Awake" once the object is active and hands the per-frame methods to LifeCycleMgr,
// the enable step that holds "OnEnable" back until then, and the destroy step.
// ForwardingBehaviour wires an adaptor's engine calls to it. Main thread, except the audio-filter
// message, whose lookup and instance are read under the instance lock.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/adaptors/AdaptorSupport.h"
#include "platform/engine/messages.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/task/task.h"

namespace Quarn::Core::detail {

// How the wake-up and the enable step wait between their checks.
enum class StepWait { Frame, Millisecond };

class MessageForwarder : public interp::IAdaptor {
public:
    MessageForwarder(const MessageForwarder&) = delete;
    MessageForwarder& operator=(const MessageForwarder&) = delete;

    interp::InstancePtr HotInstance() const override { return instance_; }
    // The instance is held here: a pair nothing else holds is reclaimed (interp::IAdaptor).
    void Traverse(const interp::ReferenceVisitor& visit) const override { visit(instance_); }
    void ClearReferences() override { HotInstance(nullptr); }
    // What binders set ("instance" and "appdomain" of an adaptor's descriptor).
    void HotInstance(interp::InstancePtr value);
    std::shared_ptr<interp::AppDomain> AppDomain() const { return appdomain_.lock(); }
    void AppDomain(const std::shared_ptr<interp::AppDomain>& value) { appdomain_ = value; }

protected:
    MessageForwarder(engine::ScriptBehaviour& owner, StepWait wait,
                     const std::shared_ptr<interp::AppDomain>& domain = nullptr,
                     interp::InstancePtr instance = nullptr);
    // An engine copy's: only the wake-up flags travel with it.
    MessageForwarder(engine::ScriptBehaviour& owner, const MessageForwarder& other);
    ~MessageForwarder() override = default;

    // Back to unbound: message and text lookups forgotten, instance and domain dropped, flags
    // cleared.
    void Unbind();
    // The domain bound; System.ObjectDisposedException once it is gone.
    std::shared_ptr<interp::AppDomain> Domain() const;
    // The method of that name without parameters on the type; null when none. Needs a bound
    // instance (System.NullReferenceException).
    interp::IMethodPtr MethodOf(const interp::IType& type, std::string_view name) const;
    // The interpreted "ToString" when the class has one, else the class's full name; none while
    // unbound (the owner's own text then).
    std::optional<std::string> InterpretedText() const;

    // An engine message for the owner's ReceiveMessage: forwarded with its arguments; answers
    // whether the class has the method. Enabling and destroying come through the engine's own
    // calls, not here.
    bool ForwardMessage(std::string_view name, const engine::MessageArgs& args);
    // The engine message of that name, forwarded as it is.
    bool Forward(std::string_view name, const engine::MessageArgs& args = {});

    // The life cycle, for the owner's Activate, OnEnable, OnDisable and OnDestroy.
    void BeginWakeUp();
    void BeginEnableStep();
    void DisableStep();
    void DestroyStep();

    bool awaked = false;     // the wake-up has completed
    bool isAwaking = false;  // a wake-up has begun and not completed

private:
    static constexpr std::size_t kMessageCount = engine::kEngineMessages.size();

    void SetInstance(interp::InstancePtr value);
    const interp::IMethodPtr& Lookup(std::size_t i);
    bool ForwardAt(std::size_t i, const engine::MessageArgs& args);
    bool ForwardAudio(std::size_t i, const engine::MessageArgs& args);
    task::Task<void> WakeUp(std::shared_ptr<engine::Object> self);
    task::Task<void> EnableStep(std::shared_ptr<engine::Object> self, unsigned seq);

    engine::ScriptBehaviour& owner_;
    const StepWait wait_;
    interp::InstancePtr instance_;
    mutable std::mutex instanceLock_;
    std::weak_ptr<interp::AppDomain> appdomain_;
    bool destroyed_ = false;
    // Counts enables and disables: a waiting enable step runs "OnEnable" only while no later
    // disable or enable has come (a binder adds the component, disables it and enables it again
    // once bound: one "OnEnable").
    unsigned enableSeq_ = 0;
    // One lookup per message of kEngineMessages, in its order: the handle (null when the class
    // has none) and whether it has been looked up.
    std::array<interp::IMethodPtr, kMessageCount> methods_{};
    std::array<bool, kMessageCount> methodsGot_{};
    bool isCamera_ = false;
    bool hasChecked_ = false;
    mutable interp::IMethodPtr toString_;
    mutable bool toStringGot_ = false;
};

// A behaviour adaptor component Self over the host behaviour HostBase, its engine calls handed to
// the forwarder: what the engine's adaptor and the sample adapters share beside their own texts.
template <class Self, class HostBase, StepWait kWait>
class ForwardingBehaviour : public HostBase,
                            public runtime::IObject,
                            public MessageForwarder,
                            public IWakeable {
public:
    ForwardingBehaviour() : MessageForwarder(*this, kWait) { Copyable(); }
    // A new adaptor on no scene object, bound to the instance.
    ForwardingBehaviour(const std::shared_ptr<interp::AppDomain>& domain,
                        interp::InstancePtr instance)
        : MessageForwarder(*this, kWait, domain, std::move(instance)) {
        Copyable();
    }
    // The engine's copy: only the wake-up flags travel with it.
    ForwardingBehaviour(const ForwardingBehaviour& other)
        : HostBase(other), runtime::IObject(other), MessageForwarder(*this, other) {}

    std::string TypeName() const override { return std::string(Self::kTypeName); }

    // The wake-up: once the scene object is active, calls "Awake" and registers the awake mark,
    // "Start", "FixedUpdate", "Update" and "LateUpdate" with LifeCycleMgr. Returns at its first
    // wait (an inactive object) and goes on later. Nothing when already woken, waking or unbound.
    void Activate() override { BeginWakeUp(); }
    bool ReceiveMessage(std::string_view name, const engine::MessageArgs& args) override {
        return ForwardMessage(name, args);
    }

    // Saved and copied with the component.
    using MessageForwarder::awaked;
    using MessageForwarder::isAwaking;

protected:
    void Awake() override { Activate(); }
    void OnEnable() override { BeginEnableStep(); }
    void OnDisable() override { DisableStep(); }
    void OnDestroy() override { DestroyStep(); }

private:
    void Copyable() { this->copier(&engine::Component::template CopyAs<Self>); }
};

}  // namespace Quarn::Core::detail
