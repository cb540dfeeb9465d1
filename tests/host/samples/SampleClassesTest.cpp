// The sample classes and the adapter that lets interpreted classes derive from ExampleAPI.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/core/InitQuarn.h"
#include "host/registrars/RegisterAdaptors.h"
#include "host/samples/ExampleAPI.h"
#include "host/samples/ExampleAPIAdapter.h"
#include "host/samples/GenericExampleAdapters.h"
#include "host/samples/SampleAdaptors.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "services/core/LifeCycleMgr.h"
#include "tests/host/samples/SampleFixture.h"
#include "tests/support/frame_pump.h"

namespace {

using Adapter = ProjectAdapter::ExampleAPIAdapter::Adapter;
using samples_test::Calls;

// The line that the host's ExampleMethod logs; finding it in a capture is how the tests tell that
// the host body ran.
constexpr const char* kLogged = "[Quarn] ExampleAPI::ExampleMethod";

class ExampleAPIAdapterTest : public samples_test::SampleFixture {
protected:
    void SetUp() override {
        SampleFixture::SetUp();
        domain->RegisterCrossBindingAdaptor(std::make_shared<ProjectAdapter::ExampleAPIAdapter>());
        // Plain overrides Awake and leaves ExampleMethod to the host, which makes it the fallback
        // case below as well as the class for the wake-up test.
        auto plain = interp::TypeBuilder("Game", "Plain").Base("ExampleAPI");
        plain.Method("Awake", {}, "System.Void", false, Record("Plain.Awake"));
        auto custom = interp::TypeBuilder("Game", "Custom").Base("ExampleAPI");
        custom.Method("ExampleMethod", {}, "System.Void", false, Record("Custom.ExampleMethod"));
        custom.Method(
            "ToString", {}, "System.String", false,
            interp::MakeBody([](interp::Invocation&) { return runtime::Box("custom!"); }));
        // An override that calls its base: the base runs, not the override again.
        auto calling = interp::TypeBuilder("Game", "CallsBase").Base("ExampleAPI");
        calling.Method("ExampleMethod", {}, "System.Void", false,
                       interp::MakeBody([this](interp::Invocation& call) {
                           calls.push_back("CallsBase.ExampleMethod");
                           // This goes back through the same adapter that is running the override.
                           // The adapter has to notice the call in progress and take the host
                           // method, or the two would call each other without end.
                           AdapterOf(call.ThisInstance())->ExampleMethod();
                           return runtime::Object();
                       }));
        Define({plain, custom, calling});
        // The fixture turned the dispatcher off, so it is made here, after Define.
        Quarn::Core::LifeCycleMgr::Initialize();
    }

    // CLRInstance gives a pointer to const, hence the const cast. The dynamic cast yields null
    // when the host object is not an ExampleAPIAdapter adapter, which the callers can assert on.
    static std::shared_ptr<Adapter> AdapterOf(const interp::InstancePtr& inst) {
        return std::dynamic_pointer_cast<Adapter>(
            std::const_pointer_cast<runtime::IObject>(inst->CLRInstance()));
    }
    // Unlike the fixture's Instantiate, the domain's own call also supplies the host object, so
    // the adapter can be read from the instance at once. The instance goes into made so that
    // TearDown can release it.
    std::shared_ptr<Adapter> Make(const char* type) {
        auto inst = domain->Instantiate(type);
        made.push_back(inst);
        return AdapterOf(inst);
    }
};

TEST_F(ExampleAPIAdapterTest, ExampleMethodRunsTheOverrideOrElseTheHostMethod) {
    struct Case {
        const char* type;
        Calls calls;
        bool logged;
    };
    // Plain has no override, so the host logs. Custom's override replaces the host method, so
    // nothing is logged. CallsBase does both: its record is made once and the host line appears
    // once.
    for (const auto& c : std::vector<Case>{
             {"Game.Plain", {}, true},
             {"Game.Custom", {"Custom.ExampleMethod"}, false},
             {"Game.CallsBase", {"CallsBase.ExampleMethod"}, true},
         }) {
        auto adapter = Make(c.type);
        ASSERT_TRUE(adapter) << c.type;
        // Drops whatever making the instance recorded, leaving the calls that ExampleMethod
        // causes.
        calls.clear();
        engine::ScopedLogCapture log;
        adapter->ExampleMethod();
        EXPECT_EQ(calls, c.calls) << c.type;
        Calls expected;
        if (c.logged) expected.push_back(kLogged);
        // With logged false, expected stays empty, so any log line at all fails the case.
        EXPECT_EQ(log->Texts(), expected) << c.type;
    }
}

TEST_F(ExampleAPIAdapterTest, InterpretedCallsOfExampleMethodReachTheAdapter) {
    auto inst = domain->Instantiate("Game.Custom");
    made.push_back(inst);
    // The method comes from the host type, not from Game.Custom, yet the override must run: a call
    // through the base finds its way to the interpreted class.
    auto method = ExampleAPIHostType()->GetMethod("ExampleMethod", 0);
    ASSERT_TRUE(method);
    domain->Invoke(*method, inst, {});
    EXPECT_EQ(calls, Calls{"Custom.ExampleMethod"});
}

TEST_F(ExampleAPIAdapterTest, TextIsTheInterpretedTextOrTheEnginesWhileUnbound) {
    EXPECT_EQ(Make("Game.Custom")->ToString(), "custom!");
    // Default construction gives the adapter neither a domain nor an instance, so there is no
    // interpreted ToString to ask.
    Adapter unbound;
    EXPECT_EQ(unbound.ToString(), " (ExampleAPIAdapter/Adapter)");  // the engine object's text
}

TEST_F(ExampleAPIAdapterTest, InactiveObjectWakesInOneMillisecondStepsOnceActive) {
    auto go = engine::SceneObject::Create("Sample");
    go->SetActive(false);
    auto inst = Instantiate("Game.Plain");
    // The component is added to an inactive object and bound by hand, so that Activate begins
    // while the object cannot wake yet.
    auto adapter = go->AddComponent<Adapter>(domain, inst);
    inst->SetCLRInstance(std::static_pointer_cast<const runtime::IObject>(adapter));
    adapter->Activate();
    engine::Engine::Tick(0.02f);
    EXPECT_EQ(calls, Calls{});
    // The tick recorded nothing, but the wake-up is still under way and not given up.
    EXPECT_TRUE(adapter->isAwaking);

    // Activation by itself is not the end of the wait: frames are pumped until the waiting wake-up
    // notices it and sets awaked.
    go->SetActive(true);
    // The wake-up waits in task delays, which post their ends.
    EXPECT_TRUE(testsupport::PumpUntil([] { engine::Engine::Tick(0.0f); },
                                       [&] { return adapter->awaked; }));
    EXPECT_TRUE(adapter->awaked);
    // One entry in the whole list, so Awake ran once and Plain recorded nothing before it.
    EXPECT_EQ(calls, Calls{"Plain.Awake"});
    engine::Object::DestroyImmediate(go);
}

TEST(SampleClassesTest, GenericLogTestNamesItsTypeArgument) {
    // The type argument is passed as text to the constructor, so this needs neither a domain nor
    // the fixture.
    GenericExample example("interp.ILTypeInstance");
    engine::ScopedLogCapture log;
    example.LogTest();
    EXPECT_EQ(log->Texts(),
              Calls{"[Quarn] GenericExample::LogTest, and the type of T is interp.ILTypeInstance"});
}

TEST(SampleClassesTest, GTestTextAndJsonTestDefaults) {
    GTest<std::string> g{1, "x"};
    EXPECT_EQ(g.ToString(), "a=1,b=x");
    // The same format with numbers for both fields: a of -3 and b of 7 give "a=-3,b=7".
    EXPECT_EQ((GTest<int32_t>{-3, 7}.ToString()), "a=-3,b=7");
    JSONTest j;
    EXPECT_EQ(j.a, 0);
    EXPECT_EQ(j.b, 0.0f);
    EXPECT_EQ(j.c, 0.0);
    EXPECT_FALSE(j.d);
    // e is an optional and starts without a value, unlike the numbers, which start at zero.
    EXPECT_FALSE(j.e.has_value());
}

TEST(SampleAdaptorsTest, DeclaredSoTheRegistrarFindsThem) {
    // The declared types are shared by the whole process. Forgetting them first makes sure the
    // lookups below rest on DeclareSampleAdaptorTypes, and forgetting them again at the end keeps
    // them from later tests.
    Quarn::Core::RegisterAdaptors::ForgetAdaptorTypesForTests();
    ProjectAdapter::DeclareSampleAdaptorTypes();
    auto domain = interp::AppDomain::Create();
    // Declaring fills a catalogue; the domain knows the adaptors once the registrar has run on it.
    Quarn::Core::RegisterAdaptors().Register(*domain);
    EXPECT_TRUE(domain->FindAdaptor(*ExampleAPIHostType()));
    EXPECT_TRUE(domain->FindAdaptor(*ProjectAdapter::GenericExampleAdapter1().BaseHostType()));
    EXPECT_TRUE(domain->FindAdaptor(*ProjectAdapter::GenericExampleAdapter2().BaseHostType()));
    Quarn::Core::RegisterAdaptors::ForgetAdaptorTypesForTests();
}

}  // namespace
