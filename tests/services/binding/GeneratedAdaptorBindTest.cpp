#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/samples/ExampleAPIAdapter.h"
#include "host/samples/SampleAdaptors.h"
#include "platform/engine/engine.h"
#include "services/binding/ClassBind.h"
#include "tests/support/frame_pump.h"
#include "tests/support/playing_domain.h"

namespace {

using Quarn::Core::ClassBind;
using Quarn::Core::ClassData;
using Adapter = ProjectAdapter::ExampleAPIAdapter::Adapter;

// A domain that knows the sample adaptors' host types.
class GeneratedAdaptorBind : public testsupport::PlayingDomainTest<Adapter> {
protected:
    std::shared_ptr<interp::AppDomain> NewDomain() override {
        ProjectAdapter::DeclareSampleAdaptorTypes();
        return interp::AppDomain::Create();
    }
};

// An interpreted class deriving from the host behaviour ExampleAPI, whose adapter was generated.
TEST_F(GeneratedAdaptorBind, AHostBehaviourBaseGetsItsGeneratedAdapterBoundAndWoken) {
    domain->RegisterCrossBindingAdaptor(std::make_shared<ProjectAdapter::ExampleAPIAdapter>());
    std::vector<std::string> calls;
    auto record = [&calls](std::string what) {
        return interp::MakeBody([&calls, what](interp::Invocation& call) -> runtime::Object {
            auto self = call.ThisInstance();
            bool linked = self && interp::HotInstanceOf(self->CLRInstance()) == self;
            calls.push_back(what + (linked ? " linked" : " unlinked"));
            return nullptr;
        });
    };
    ExampleAPIHostType();
    domain->DefineTypes("Game", {interp::TypeBuilder("Game", "Robot")
                                     .Base(ExampleAPI::kTypeName)
                                     .Constructor({}, record("ctor"))
                                     .Method("Awake", {}, "System.Void", false, record("Awake"))});

    auto go = engine::SceneObject::Create("RobotObject");
    auto bind = go->AddComponent<ClassBind>();
    ClassData data;
    data.classNamespace = "Game";
    data.className = "Robot";
    auto instance = bind->AddClass(data);
    ASSERT_TRUE(instance);
    auto adapter = std::dynamic_pointer_cast<Adapter>(data.ClrInstance);
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->sceneObject(), go);
    EXPECT_FALSE(adapter->enabled());
    EXPECT_EQ(adapter->HotInstance(), instance);
    EXPECT_EQ(adapter->AppDomain(), domain);
    EXPECT_EQ(calls, std::vector<std::string>{"ctor linked"});

    bind->Active(data);
    EXPECT_TRUE(data.Activated);
    EXPECT_TRUE(adapter->enabled());
    // The adapter's wake-up waits in 1 ms task delays, which post their ends.
    EXPECT_TRUE(testsupport::PumpUntil([] { engine::Engine::Tick(0.02f); },
                                       [&] { return calls.size() >= 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"ctor linked", "Awake linked"}));
}

}  // namespace
