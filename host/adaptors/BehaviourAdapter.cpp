#include "host/adaptors/BehaviourAdapter.h"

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
#include "services/core/LifeCycleMgr.h"

using Quarn::Core::ConstMgr;
using Quarn::Core::LifeCycleMgr;

namespace {

std::size_t IndexOf(std::string_view name) {
    for (std::size_t i = 0; i < engine::kEngineMessages.size(); ++i) {
        if (name == engine::kEngineMessages[i].name) return i;
    }
    return engine::kEngineMessages.size();
}

const std::size_t kOnEnable = IndexOf("OnEnable");
const std::size_t kOnDisable = IndexOf("OnDisable");
const std::size_t kOnDestroy = IndexOf("OnDestroy");
const std::size_t kOnAnimatorMove = IndexOf("OnAnimatorMove");
const std::size_t kOnRenderImage = IndexOf("OnRenderImage");
const std::size_t kOnAudioFilterRead = IndexOf("OnAudioFilterRead");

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

// A failure of a wake-up or enable step ends it and goes to the exception log. The routine is
// left to finish on its own (its frame frees itself; one the engine drops frees too).
void LogFailure() {
    engine::Debug::LogException(runtime::FromCurrentException());
}

}  // namespace

interp::ITypePtr BehaviourAdapter::BaseHostType() const {
    return Quarn::Core::detail::RuntimeHostType(engine::ManagedTypeName("ScriptBehaviour"), {});
}

interp::ITypePtr BehaviourAdapter::AdaptorType() const {
    return Quarn::Core::detail::AdaptorHostType(std::string(Adaptor::kTypeName),
                                                {.baseType = BaseHostType()});
}

runtime::Object BehaviourAdapter::CreateHostInstance(interp::AppDomain& domain,
                                                     const interp::InstancePtr& instance) const {
    return std::make_shared<Adaptor>(domain.shared_from_this(), instance);
}

// --- construction and binding
// ---------------------------------------------------------------------

BehaviourAdapter::Adaptor::Adaptor(const std::shared_ptr<interp::AppDomain>& domain,
                                   interp::InstancePtr instance_)
    : instance(std::move(instance_)), appdomain(domain) {
    copier(&Component::CopyAs<Adaptor>);
}

BehaviourAdapter::Adaptor::Adaptor(const Adaptor& other)
    : engine::ScriptBehaviour(other),
      runtime::IObject(other),
      interp::IAdaptor(other),
      awaked(other.awaked),
      isAwaking(other.isAwaking) {}

void BehaviourAdapter::Adaptor::SetInstance(interp::InstancePtr value) {
    std::lock_guard guard(instanceLock_);
    instance = std::move(value);
}

void BehaviourAdapter::Adaptor::HotInstance(interp::InstancePtr value) {
    SetInstance(std::move(value));
}

void BehaviourAdapter::Adaptor::Reset() {
    {
        std::lock_guard guard(instanceLock_);
        methodsGot_.fill(false);
        instance.reset();
    }
    appdomain.reset();
    _destoryed = false;
    awaked = false;
    isAwaking = false;
}

std::shared_ptr<interp::AppDomain> BehaviourAdapter::Adaptor::Domain() const {
    return Quarn::Core::detail::LiveDomain(appdomain);
}

interp::IMethodPtr BehaviourAdapter::Adaptor::GetMethodInfo(const interp::IType& type,
                                                            std::string_view funcName) const {
    if (!instance) {
        runtime::Throw("System.NullReferenceException",
                       "The adaptor is not bound to an interpreted instance.");
    }
    return type.GetMethod(funcName, 0);
}

const interp::IMethodPtr& BehaviourAdapter::Adaptor::Lookup(std::size_t i) {
    return Quarn::Core::detail::LookupOnce(methodsGot_[i], methods_[i], instance,
                                           engine::kEngineMessages[i].name,
                                           engine::kEngineMessages[i].argumentCount);
}

// --- wake-up and enable step
// ----------------------------------------------------------------------

void BehaviourAdapter::Adaptor::Activate() {
    if (awaked || !instance || isAwaking) return;
    isAwaking = true;
    static_cast<void>(WakeUp(std::static_pointer_cast<Adaptor>(shared_from_this())));
}

task::Task<void> BehaviourAdapter::Adaptor::WakeUp(std::shared_ptr<Adaptor> self) {
    try {
        while (engine::Application::isPlaying() && !_destoryed) {
            auto go = sceneObject();
            if (!engine::Object::IsAlive(go.get())) co_return;  // the scene object is gone
            if (go->activeInHierarchy()) break;
            co_await task::NextFrame();
        }
        if (_destoryed || !engine::Application::isPlaying()) co_return;
        auto go = sceneObject();
        if (!engine::Object::IsAlive(go.get())) co_return;
        auto mgr = LifeCycleMgr::Instance();
        if (!mgr) {
            runtime::Throw("System.InvalidOperationException",
                           "No life-cycle dispatcher to wake " + ToString() + " with.");
        }
        auto hot = instance;
        if (!hot) co_return;  // reset while waiting
        auto type = hot->Type();
        if (auto awake = GetMethodInfo(*type, "Awake")) {
            Domain()->Invoke(*awake, hot, ConstMgr::NullObjects());
        }
        // "Awake" may have destroyed its own object: nothing to register for it then.
        if (_destoryed || !engine::Object::IsAlive(go.get())) co_return;
        mgr->AddAwakeItem(hot, nullptr);
        mgr->AddStartItem(hot, GetMethodInfo(*type, "Start"));
        mgr->AddFixedUpdateItem(hot, GetMethodInfo(*type, "FixedUpdate"), go);
        mgr->AddUpdateItem(hot, GetMethodInfo(*type, "Update"), go);
        mgr->AddLateUpdateItem(hot, GetMethodInfo(*type, "LateUpdate"), go);
        awaked = true;
        isAwaking = false;
    } catch (...) {
        LogFailure();
    }
    (void)self;
}

void BehaviourAdapter::Adaptor::OnEnable() {
    static_cast<void>(
        EnableStep(std::static_pointer_cast<Adaptor>(shared_from_this()), ++enableSeq_));
}

task::Task<void> BehaviourAdapter::Adaptor::EnableStep(std::shared_ptr<Adaptor> self,
                                                       unsigned seq) {
    try {
        while (engine::Application::isPlaying() && !awaked) {
            if (_destoryed) co_return;  // a destroyed component is never woken
            co_await task::NextFrame();
        }
        if (!instance || seq != enableSeq_) co_return;  // disabled or enabled again meanwhile
        const auto& method = Lookup(kOnEnable);
        if (method && !_destoryed && engine::Application::isPlaying()) {
            auto hot = instance;
            Domain()->Invoke(*method, hot, ConstMgr::NullObjects());
        }
    } catch (...) {
        LogFailure();
    }
    (void)self;
}

// --- messages
// -------------------------------------------------------------------------------------

bool BehaviourAdapter::Adaptor::Forward(std::size_t i, const engine::MessageArgs& args) {
    if (!instance) return false;
    const auto& method = Lookup(i);
    if (!method) {
        if (i == kOnAnimatorMove) {
            // Without its own handling the object moves by the animator's root motion.
            if (auto animator = GetComponent<engine::Animator>())
                animator->ApplyBuiltinRootMotion();
        }
        return false;
    }
    auto hot = instance;  // the method may destroy the object and drop the instance
    if (args.empty()) {
        Domain()->Invoke(*method, hot, ConstMgr::NullObjects());
    } else {
        std::vector<runtime::Object> values;
        values.reserve(args.size());
        for (const auto& a : args) values.push_back(ToArgument(a));
        Domain()->Invoke(*method, hot, values);
    }
    return true;
}

bool BehaviourAdapter::Adaptor::ForwardAudio(std::size_t i, const engine::MessageArgs& args) {
    interp::InstancePtr hot;
    interp::IMethodPtr method;
    {
        std::lock_guard guard(instanceLock_);
        if (!instance) return false;
        method = Lookup(i);
        hot = instance;
    }
    if (!method) return false;
    std::vector<runtime::Object> values;
    values.reserve(args.size());
    for (const auto& a : args) values.push_back(ToArgument(a));
    Domain()->Invoke(*method, hot, values);
    return true;
}

bool BehaviourAdapter::Adaptor::ReceiveMessage(std::string_view name,
                                               const engine::MessageArgs& args) {
    std::size_t i = IndexOf(name);
    // Not an engine message; enabling and destroying come through the engine's own calls.
    if (i >= kMessageCount || i == kOnEnable || i == kOnDestroy) return false;
    if (i == kOnAudioFilterRead) return ForwardAudio(i, args);
    if (i == kOnRenderImage) {
        if (!_hasChecked) {
            _isCamera = GetComponent<engine::Camera>() != nullptr;
            _hasChecked = true;
        }
        if (_isCamera && args.size() == 2) {
            // Shown unchanged unless the interpreted class draws over it.
            auto image = [](const engine::MessageArg& a) {
                auto* o = std::get_if<std::shared_ptr<engine::Object>>(&a);
                return o ? std::dynamic_pointer_cast<engine::RenderTexture>(*o) : nullptr;
            };
            engine::Graphics::Blit(image(args[0]), image(args[1]));
        }
    }
    return Forward(i, args);
}

void BehaviourAdapter::Adaptor::OnDisable() {
    ++enableSeq_;
    Forward(kOnDisable, {});
}

void BehaviourAdapter::Adaptor::OnDestroy() {
    _destoryed = true;
    auto hot = instance;
    // The items and the instance go even when the interpreted "OnDestroy" throws: a destroyed
    // object must not stay in the dispatcher, nor keep its instance (which holds this adaptor).
    struct Finally {
        Adaptor& self;
        const interp::InstancePtr& hot;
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

std::string BehaviourAdapter::Adaptor::ToString() const {
    auto hot = instance;
    if (!hot) return engine::ScriptBehaviour::ToString();
    if (!_mToStringMethodGot) {
        _mToStringMethod = hot->Type() ? hot->Type()->GetMethod("ToString", 0) : nullptr;
        _mToStringMethodGot = true;
    }
    if (_mToStringMethod) {
        if (auto domain = appdomain.lock()) {
            return runtime::TextOf(domain->Invoke(*_mToStringMethod, hot, ConstMgr::NullObjects()));
        }
    }
    return hot->Type() ? hot->Type()->FullName() : engine::ScriptBehaviour::ToString();
}
