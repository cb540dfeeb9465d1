#include "host/samples/GenericSampleAdapter.h"

#include <utility>

#include "host/core/ConstMgr.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/runtime/exception.h"
#include "services/core/TimeMgr.h"

namespace ProjectAdapter::detail {

namespace {

constexpr const char* kLifeCycleNames[] = {"Start", "Update", "FixedUpdate", "LateUpdate"};

}  // namespace

using Quarn::Core::ConstMgr;

GenericSampleAdapter::GenericSampleAdapter(std::string typeName, std::string typeArgument)
    : GenericExample(std::move(typeArgument)),
      MessageForwarder(*this, Quarn::Core::detail::StepWait::Frame),
      typeName_(std::move(typeName)) {}

GenericSampleAdapter::GenericSampleAdapter(std::string typeName, std::string typeArgument,
                                           const std::shared_ptr<interp::AppDomain>& domain,
                                           interp::InstancePtr instance)
    : GenericExample(std::move(typeArgument)),
      MessageForwarder(*this, Quarn::Core::detail::StepWait::Frame, domain, std::move(instance)),
      typeName_(std::move(typeName)) {}

GenericSampleAdapter::GenericSampleAdapter(const GenericSampleAdapter& other)
    : GenericExample(other),
      runtime::IObject(other),
      MessageForwarder(*this, other),
      typeName_(other.typeName_) {}

// --- wake-up
// --------------------------------------------------------------------------------------

void GenericSampleAdapter::Activate() {
    auto hot = HotInstance();
    if (!hot) return;
    if (!mAwakeMethodGot) {
        mAwakeMethod = hot->Type() ? hot->Type()->GetMethod("Awake", 0) : nullptr;
        mAwakeMethodGot = true;
    }
    if (!mAwakeMethod || isAwaking) return;
    isAwaking = true;
    task::Forget(WakeUp(std::static_pointer_cast<GenericSampleAdapter>(shared_from_this())));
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
        auto hot = HotInstance();
        if (!hot) co_return;
        Domain()->Invoke(*mAwakeMethod, hot, ConstMgr::NullObjects());
        awaked = true;
        isAwaking = false;
        Forward("OnEnable");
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
    auto hot = HotInstance();
    if (!hot) return;
    if (!lifeCycleMethodsGot_[which]) {
        lifeCycleMethods_[which] =
            hot->Type() ? hot->Type()->GetMethod(kLifeCycleNames[which], 0) : nullptr;
        lifeCycleMethodsGot_[which] = true;
    }
    if (const auto& method = lifeCycleMethods_[which]) {
        Domain()->Invoke(*method, hot, ConstMgr::NullObjects());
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

void GenericSampleAdapter::OnEnable() {
    // Dropped before the wake-up has completed: the wake-up forwards it at its end.
    if (awaked) Forward("OnEnable");
}

void GenericSampleAdapter::OnDisable() {
    Forward("OnDisable");
}

void GenericSampleAdapter::OnDestroy() {
    destoryed = true;
    Forward("OnDestroy");
}

std::string GenericSampleAdapter::ToString() const {
    if (auto text = InterpretedText()) return *text;
    return GenericExample::ToString();
}

}  // namespace ProjectAdapter::detail
