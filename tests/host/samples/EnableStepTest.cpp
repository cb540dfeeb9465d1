// The enable step of both behaviour adaptor kinds: the engine's adaptor (frame waits) and the
// sample adapter of ExampleAPI (1 ms waits). A binder adds the component unbound, so the engine's
// enable step waits for a wake-up that has not begun; a disable and an enable before or around
// the wake-up must still give one interpreted "OnEnable", after "Awake".
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "host/adaptors/AdaptorSupport.h"
#include "host/adaptors/BehaviourAdapter.h"
#include "host/samples/ExampleAPIAdapter.h"
#include "platform/engine/engine.h"
#include "platform/engine/managed_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/task/timer.h"
#include "services/core/LifeCycleMgr.h"
#include "tests/host/samples/SampleFixture.h"

namespace {

using samples_test::Calls;
using Binder = std::function<std::shared_ptr<engine::ScriptBehaviour>(
    engine::SceneObject&, const std::shared_ptr<interp::AppDomain>&, const interp::InstancePtr&)>;

// What a binder does before the wake-up: the component first, then the instance and domain.
template <class A>
std::shared_ptr<engine::ScriptBehaviour> AddUnbound(
    engine::SceneObject& go, const std::shared_ptr<interp::AppDomain>& domain,
    const interp::InstancePtr& instance) {
    auto a = go.AddComponent<A>();
    a->HotInstance(instance);
    a->AppDomain(domain);
    instance->SetCLRInstance(engine::ToManaged(a));
    return a;
}

struct Kind {
    const char* name;
    std::string base;
    Binder bind;
};

class BehaviourAdaptorsEnableStepTest : public samples_test::SampleFixture {
protected:
    void SetUp() override {
        SampleFixture::SetUp();
        domain->RegisterCrossBindingAdaptor(std::make_shared<ProjectAdapter::ExampleAPIAdapter>());
        std::vector<interp::TypeBuilder> types;
        for (const auto& kind : Kinds()) {
            auto t = interp::TypeBuilder("Game", std::string(kind.name) + "Hero").Base(kind.base);
            for (const char* m : {"Awake", "OnEnable", "OnDisable"}) {
                t.Method(m, {}, "System.Void", false, Record(m));
            }
            types.push_back(t);
        }
        Define(types);
        Quarn::Core::LifeCycleMgr::Initialize();
    }

    static std::vector<Kind> Kinds() {
        return {
            {"Behaviour", engine::ManagedTypeName("ScriptBehaviour"),
             &AddUnbound<BehaviourAdapter::Adaptor>},
            {"ExampleAPI", "ExampleAPI", &AddUnbound<ProjectAdapter::ExampleAPIAdapter::Adapter>}};
    }
    std::shared_ptr<engine::ScriptBehaviour> Bind(const Kind& kind,
                                                  const std::shared_ptr<engine::SceneObject>& go) {
        return kind.bind(*go, domain, Instantiate("Game." + std::string(kind.name) + "Hero"));
    }
    // Lets every waiting step have its turn. The timer thread fires in due order and posts each
    // delay's completion to the main queue as it fires, so once a shot armed after the steps'
    // own 1 ms waits has fired, their completions are queued; a frame then runs them and resumes
    // the frame waits. The bound only ends a failing wait.
    static void Settle() {
        auto probe = task::Delay(1);
        std::promise<void> fired;
        auto done = fired.get_future();
        task::OneShotTimer shot([&fired] { fired.set_value(); });
        shot.Change(1);
        ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        engine::Engine::Tick(0.02f);
        ASSERT_TRUE(probe.IsCompleted());
        probe.GetResult();
    }
};

TEST_F(BehaviourAdaptorsEnableStepTest, DisableAndEnableAroundTheWakeUpRunOnEnableOnceAfterAwake) {
    using Wake = Quarn::Core::detail::IWakeable;
    struct Order {
        const char* name;
        std::function<void(engine::ScriptBehaviour&)> run;
    };
    const std::vector<Order> orders = {
        // The class binding's order: disabled, woken, enabled again.
        {"disable, wake, enable",
         [](engine::ScriptBehaviour& a) {
             a.enabled(false);
             dynamic_cast<Wake&>(a).Activate();
             a.enabled(true);
         }},
        // Both before the wake-up: the first enable step is stale by then.
        {"disable, enable, wake",
         [](engine::ScriptBehaviour& a) {
             a.enabled(false);
             a.enabled(true);
             dynamic_cast<Wake&>(a).Activate();
         }},
    };
    for (const auto& kind : Kinds()) {
        for (const auto& order : orders) {
            SCOPED_TRACE(std::string(kind.name) + ": " + order.name);
            calls.clear();
            auto go = engine::SceneObject::Create(kind.name);
            auto a = Bind(kind, go);  // the engine's enable step waits already
            order.run(*a);
            Settle();
            EXPECT_EQ(calls, (Calls{"OnDisable", "Awake", "OnEnable"}));
            engine::Object::DestroyImmediate(go);
        }
    }
}

}  // namespace
