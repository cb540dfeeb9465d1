#include "host/samples/GenericSampleAdapter.h"

#include <utility>

#include "host/adaptors/AdaptorSupport.h"
#include "platform/engine/application.h"
#include "platform/engine/assets.h"
#include "platform/engine/debug.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/ui.h"
#include "platform/runtime/exception.h"
#include "services/core/TimeMgr.h"

namespace ProjectAdapter::detail {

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

constexpr const char* kLifeCycleNames[] = {"Start", "Update", "FixedUpdate", "LateUpdate"};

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

}  // namespace

GenericSampleAdapter::GenericSampleAdapter(std::string typeName, std::string typeArgument)
    : GenericExample(std::move(typeArgument)), typeName_(std::move(typeName)) {}

GenericSampleAdapter::GenericSampleAdapter(std::string typeName, std::string typeArgument,
                                           const std::shared_ptr<interp::AppDomain>& domain,
                                           interp::InstancePtr instance_)
    : GenericExample(std::move(typeArgument)),
      typeName_(std::move(typeName)),
      instance(std::move(instance_)),
      appdomain(domain) {}

GenericSampleAdapter::GenericSampleAdapter(const GenericSampleAdapter& other)
    : GenericExample(other),
      runtime::IObject(other),
      interp::IAdaptor(other),
      typeName_(other.typeName_),
      awaked(other.awaked),
      isAwaking(other.isAwaking) {}

std::shared_ptr<interp::AppDomain> GenericSampleAdapter::Domain() const {
    return Quarn::Core::detail::LiveDomain(appdomain);
}

void GenericSampleAdapter::Invoke(const interp::IMethodPtr& method, const interp::InstancePtr& hot,
                                  const engine::MessageArgs& args) {
    if (args.empty()) {
        Domain()->Invoke(*method, hot, param0);
        return;
    }
    std::vector<runtime::Object> values;
    values.reserve(args.size());
    for (const auto& a : args) values.push_back(ToArgument(a));
    Domain()->Invoke(*method, hot, values);
}

// --- wake-up
// --------------------------------------------------------------------------------------

void GenericSampleAdapter::Activate() {
    if (!instance) return;
    if (!mAwakeMethodGot) {
        mAwakeMethod = instance->Type() ? instance->Type()->GetMethod("Awake", 0) : nullptr;
        mAwakeMethodGot = true;
    }
    if (!mAwakeMethod || isAwaking) return;
    isAwaking = true;
    static_cast<void>(WakeUp(std::static_pointer_cast<GenericSampleAdapter>(shared_from_this())));
}

task::Task<void> GenericSampleAdapter::WakeUp(std::shared_ptr<GenericSampleAdapter> self) {
    try {
        while (engine::Application::isPlaying() && !destoryed) {
            auto go = sceneObject();
            if (!engine::Object::IsAlive(go.get())) co_return;  // the scene object is gone
            if (go->activeInHierarchy()) break;
            co_await Quarn::Core::TimeMgr::Delay(20);
        }
        if (destoryed || !engine::Application::isPlaying()) co_return;
        auto hot = instance;
        if (!hot) co_return;
        Domain()->Invoke(*mAwakeMethod, hot, param0);
        awaked = true;
        isAwaking = false;
        if (instance) Forward(kOnEnable, {});
    } catch (const runtime::ManagedError& e) {
        // A missing scene object or instance ends the wake-up quietly; the rest is reported.
        if (!e.exception()->IsA("System.NullReferenceException")) {
            engine::Debug::LogException(e.exception());
        }
    } catch (...) {
        engine::Debug::LogException(runtime::FromCurrentException());
    }
    (void)self;
}

// --- messages
// -------------------------------------------------------------------------------------

void GenericSampleAdapter::ForwardLifeCycle(LifeCycle which) {
    if (!instance) return;
    if (!lifeCycleMethodsGot_[which]) {
        lifeCycleMethods_[which] =
            instance->Type() ? instance->Type()->GetMethod(kLifeCycleNames[which], 0) : nullptr;
        lifeCycleMethodsGot_[which] = true;
    }
    if (const auto& method = lifeCycleMethods_[which]) {
        auto hot = instance;
        Domain()->Invoke(*method, hot, param0);
    }
}

void GenericSampleAdapter::Start() {
    ForwardLifeCycle(kStart);
}
void GenericSampleAdapter::Update() {
    ForwardLifeCycle(kUpdate);
}
void GenericSampleAdapter::FixedUpdate() {
    ForwardLifeCycle(kFixedUpdate);
}
void GenericSampleAdapter::LateUpdate() {
    ForwardLifeCycle(kLateUpdate);
}

bool GenericSampleAdapter::Forward(std::size_t i, const engine::MessageArgs& args) {
    if (!instance) return false;
    const auto& method = Quarn::Core::detail::LookupOnce(methodsGot_[i], methods_[i], instance,
                                                         engine::kEngineMessages[i].name,
                                                         engine::kEngineMessages[i].argumentCount);
    if (!method) {
        if (i == kOnAnimatorMove) {
            // Without its own handling the object moves by the animator's root motion.
            if (auto animator = GetComponent<engine::Animator>())
                animator->ApplyBuiltinRootMotion();
        }
        return false;
    }
    auto hot = instance;  // the method may destroy the object
    Invoke(method, hot, args);
    return true;
}

bool GenericSampleAdapter::ForwardAudio(std::size_t i, const engine::MessageArgs& args) {
    interp::InstancePtr hot;
    interp::IMethodPtr method;
    {
        std::lock_guard guard(instanceLock_);
        if (!instance) return false;
        method = Quarn::Core::detail::LookupOnce(methodsGot_[i], methods_[i], instance,
                                                 engine::kEngineMessages[i].name,
                                                 engine::kEngineMessages[i].argumentCount);
        hot = instance;
    }
    if (!method) return false;
    Invoke(method, hot, args);
    return true;
}

bool GenericSampleAdapter::ReceiveMessage(std::string_view name, const engine::MessageArgs& args) {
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

void GenericSampleAdapter::OnEnable() {
    // Dropped before the wake-up has completed: the wake-up forwards it at its end.
    if (awaked) Forward(kOnEnable, {});
}

void GenericSampleAdapter::OnDisable() {
    Forward(kOnDisable, {});
}

void GenericSampleAdapter::OnDestroy() {
    destoryed = true;
    Forward(kOnDestroy, {});
}

std::string GenericSampleAdapter::ToString() const {
    auto hot = instance;
    if (!hot) return GenericExample::ToString();
    if (!mToStringMethodGot) {
        mToStringMethod = hot->Type() ? hot->Type()->GetMethod("ToString", 0) : nullptr;
        mToStringMethodGot = true;
    }
    if (mToStringMethod) {
        if (auto domain = appdomain.lock()) {
            return runtime::TextOf(domain->Invoke(*mToStringMethod, hot, param0));
        }
    }
    return hot->Type() ? hot->Type()->FullName() : GenericExample::ToString();
}

}  // namespace ProjectAdapter::detail
