/*
 * Runs the start-up component, from its creation to the hand-over to the hot-update assembly, and
 * reads system components from a scene document. The hand-over tests install a package, set the
 * assembly key on an InitQuarn component and call LoadHotUpdateCallback, then look at the
 * services, the domain and the log it leaves. A declared register helper can replace the
 * assembly's entry points with probes that note which services exist when they run. InitQuarn,
 * GameStats and the main-thread queue keep static state, so the fixture clears up around each
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/GameStats.h"
#include "host/core/InitQuarn.h"
#include "host/core/Logger.h"
#include "host/startup/SceneTypes.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/serialization.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "platform/interp/domain/interp.h"
#include "platform/serial/extensible_adaptor.h"
#include "platform/serial/serializer.h"
#include "services/binding/ClassBind.h"
#include "services/binding/ClassBindMgr.h"
#include "services/core/LifeCycleMgr.h"
#include "services/core/LocalizedText.h"
#include "services/core/Loom.h"
#include "services/core/ManyTransitionButton.h"
#include "tests/host/core/HostTestFixture.h"

namespace {

using Quarn::Core::ClassBindMgr;
using Quarn::Core::GameStats;
using Quarn::Core::LifeCycleMgr;

class Startup : public hosttest::HostTest {
protected:
    // The statistics are static and outlive the base fixture's world, so they are reset before
    // each test as well as after it.
    void SetUp() override {
        HostTest::SetUp();
        GameStats::ResetForTests();
    }
    void TearDown() override {
        // The dispatcher holds the adaptors the registrars' sweep never made, but the queue's
        // drain task refers to the dispatcher: stop it before the world goes.
        Quarn::Core::Loom::Stop();
        HostTest::TearDown();
        GameStats::ResetForTests();
    }
};

TEST_F(Startup, ANewerStartupComponentReplacesTheOlderOne) {
    auto firstObject = engine::SceneObject::Create("Start A");
    auto first = firstObject->AddComponent<InitQuarn>();
    EXPECT_EQ(InitQuarn::Instance(), first);
    // The start-up object has been moved to the scene that is kept across loads, so loading
    // another scene does not take it away.
    EXPECT_EQ(firstObject->scene().name(), "KeptAcrossSceneLoads");
    ASSERT_TRUE(engine::SceneObject::Find("GameStats"));

    auto second = engine::SceneObject::Create("Start B")->AddComponent<InitQuarn>();
    // Creating the second component replaces the instance at once; the older object is still there
    // until the frame ends.
    EXPECT_EQ(InitQuarn::Instance(), second);
    Frame();  // the older object goes at the end of the frame
    EXPECT_FALSE(engine::Object::IsAlive(firstObject));
    EXPECT_EQ(InitQuarn::Instance(), second);
    // One statistics object for the process.
    int stats = 0;
    for (const auto& c : engine::detail::AllComponents(true)) {
        // The comparison adds 1 for each GameStats component and 0 for anything else.
        stats += std::dynamic_pointer_cast<GameStats>(c) != nullptr;
    }
    EXPECT_EQ(stats, 1);
}

TEST_F(Startup, FramesPerSecondCountsFixedStepsInOneSecondWindows) {
    engine::Time::fixedDeltaTime(0.25f);  // four steps to a window
    GameStats::Initialize();
    // FPS after each step: counting up in the first window, the window's count when it closes,
    // then one more per step until the next one closes.
    const std::vector<float> expected{1, 2, 3, 4, 5, 6, 7, 4, 5};
    std::vector<float> seen;
    // Steps 1 to 4 give 1, 2, 3, 4, and the window closes with 4. Steps 5 to 7 show 4+1, 4+2 and
    // 4+3. Step 8 closes the second window, so the value falls back to its count of 4, and step 9
    // shows 5.
    for (size_t i = 0; i < expected.size(); ++i) {
        engine::Engine::Tick(0.25f);
        seen.push_back(GameStats::FPS());
    }
    EXPECT_EQ(seen, expected);
    // The total runs on across windows: nine steps, nine frames.
    EXPECT_EQ(GameStats::TotalFrames(), 9);
    // A second Initialize finds the object and adds no counter.
    GameStats::Initialize();
    engine::Engine::Tick(0.25f);
    // A second counter would have made this one step count twice and give 11.
    EXPECT_EQ(GameStats::TotalFrames(), 10);
}

// Binds the entry points to bodies that record what the hand-over had done when they ran.
std::vector<std::string> g_events;
// Runs as one of the declared register helpers during the hand-over, which is early enough for its
// bodies to be in place when the entry points are called.
class EntryProbe : public Quarn::Interface::IRegisterHelper {
public:
    void Register(interp::AppDomain& domain) override {
        // step is a string literal captured as a pointer, so it stays valid after Register has
        // returned. The services are looked up when the body runs, not when it is made.
        auto state = [](const char* step) {
            return interp::MakeBody([step](interp::Invocation&) -> runtime::Object {
                std::string e = step;
                if (std::dynamic_pointer_cast<Quarn::Core::Logger>(
                        engine::Debug::logger().logHandler())) {
                    e += " logger";
                }
                if (LifeCycleMgr::Instance()) e += " dispatcher";
                if (ClassBindMgr::instance()) e += " binding";
                g_events.push_back(e);
                return nullptr;
            });
        };
        domain.SetMethodBody("HotUpdateScripts.Program", "SetupGame", 0, state("SetupGame"));
        domain.SetMethodBody("HotUpdateScripts.Program", "RunGame", 0, state("RunGame"));
    }
};

TEST_F(Startup, TheHandOverStartsTheServicesAroundTheEntryPointsInOrder) {
    // g_events is a global shared with the failing-load test, so each of them empties it first.
    g_events.clear();
    InstallPackage("Main");
    Quarn::Interface::RegisterHelperCatalogue::Declare<EntryProbe>("Game.EntryProbe");
    auto startup = engine::SceneObject::Create("Start")->AddComponent<InitQuarn>();
    startup->key = QUARN_TEST_ASSEMBLY_KEY;
    engine::ScopedLogCapture capture;
    startup->LoadHotUpdateCallback();

    EXPECT_TRUE(InitQuarn::Success);
    // The two entries differ by "binding": the logger and the dispatcher exist before SetupGame,
    // while the binding manager appears between SetupGame and RunGame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"SetupGame logger dispatcher",
                                                  "RunGame logger dispatcher binding"}));
    // The system's registrars ran on the domain too (the method redirections among them).
    EXPECT_TRUE(Quarn::Interface::RegisterHelperCatalogue::IsDeclared(
        "Quarn.Core.RegisterMethodRedirection"));
    // The scan found the serialiser's adaptor, and the serialisers know the assembly's types.
    EXPECT_TRUE(InitQuarn::Appdomain->FindAdaptor(*serial::ExtensibleAdaptor().BaseHostType()));
    EXPECT_TRUE(serial::Serializer::FindType("HotUpdateScripts.Program"));
    EXPECT_TRUE(interp::HostTypes::Find(Quarn::Core::ClassBindIgnoreAttribute::kTypeName));
    // back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(capture->Texts(engine::LogType::Log).empty());
    EXPECT_NE(capture->Texts(engine::LogType::Log).back().find("[HotUpdateLoadedHelper.Init]"),
              std::string::npos);
    // The main-thread queue drains from the next frame on.
    bool ran = false;
    // ran is captured by reference, which is fine because the queued action runs in the Frame
    // below, within this scope.
    Quarn::Core::Loom::QueueOnMainThread([&] { ran = true; });
    Frame();
    EXPECT_TRUE(ran);
}

TEST_F(Startup, TheAssemblysOwnEntryPointsRunThroughTheHandOver) {
    InstallPackage("Main");
    auto startup = engine::SceneObject::Create("Start")->AddComponent<InitQuarn>();
    startup->key = QUARN_TEST_ASSEMBLY_KEY;
    engine::ScopedLogCapture capture;
    startup->LoadHotUpdateCallback();
    ASSERT_TRUE(InitQuarn::Success);
    // GetType may return any kind of type; the cast gives null unless the class is an interpreted
    // one, whose static fields can be read.
    auto program = std::dynamic_pointer_cast<interp::ILType>(
        InitQuarn::Appdomain->GetType("HotUpdateScripts.Program"));
    ASSERT_TRUE(program);
    // SetupGame counts its calls: once per hand-over.
    EXPECT_EQ(runtime::TextOf(program->StaticInstance()->GetField("StartCount")), "1");
    EXPECT_TRUE(capture->Texts(engine::LogType::Error).empty());
}

TEST_F(Startup, AFailingAssemblyLoadLeavesTheEntryPointsWithNothingToCall) {
    g_events.clear();
    InstallPackage("Main");
    Quarn::Interface::RegisterHelperCatalogue::Declare<EntryProbe>("Game.EntryProbe");
    auto startup = engine::SceneObject::Create("Start")->AddComponent<InitQuarn>();
    // Sixteen characters are a valid AES key length, so the load fails over the wrong key and not
    // over a malformed one.
    startup->key = "Wrong-Key-16char";
    engine::ScopedLogCapture capture;
    startup->LoadHotUpdateCallback();
    EXPECT_FALSE(InitQuarn::Success);
    // The probe was declared as in the passing test, so an empty list means that neither entry
    // point was called.
    EXPECT_TRUE(g_events.empty());
    // The binding manager exists all the same: the hand-over carries on past the failed load, with
    // Success left false and one error logged.
    EXPECT_TRUE(ClassBindMgr::instance());
    EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), 1u);
}

}  // namespace

namespace {

TEST(SystemSceneTypes, ASceneDocumentCarriesEachSystemComponentWithItsFields) {
    // The document names its components by type text, so the types have to be registered before it
    // is parsed.
    Quarn::Core::RegisterSystemSceneTypes();
    std::string error;
    auto go = engine::TemplateFromJson(R"({"name": "Hud", "components": [
        {"type": "InitQuarn", "fields": {"key": "scene-key-16char"}},
        {"type": "Text"},
        {"type": "LocalizedText", "fields": {"key": "title"}},
        {"type": "ManyTransitionButton", "fields": {"interactable": false,
            "m_DefaultTransition": 2, "m_DisableTransition": 0,
            "onClick": [{"target": "", "method": "OnStart"}]}},
        {"type": "Quarn.Core.ClassBind", "fields": {"scriptsToBind": [
            {"className": "Hero", "fields": [{"fieldType": 1, "fieldName": "title",
                                              "value": "x"}]}]}}]})",
                                       &error);
    // A null result comes with the reason in error, which is printed on failure.
    ASSERT_TRUE(go) << error;
    EXPECT_EQ(go->GetComponent<InitQuarn>()->key, "scene-key-16char");
    EXPECT_EQ(go->GetComponent<Quarn::Core::LocalizedText>()->key, "title");
    auto button = go->GetComponent<ManyTransitionButton>();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->interactable());
    // Transitions are stored as numbers: 2 reads back as SpriteSwap and 0 as None.
    EXPECT_EQ(button->m_DefaultTransition, engine::Selectable::Transition::SpriteSwap);
    EXPECT_EQ(button->m_DisableTransition, engine::Selectable::Transition::None);
    // The stored call is kept although its target is blank.
    EXPECT_EQ(button->persistentCalls.size(), 1u);
    auto bind = go->GetComponent<Quarn::Core::ClassBind>();
    ASSERT_TRUE(bind);
    ASSERT_EQ(bind->scriptsToBind.size(), 1u);
    // The document gives the class name "Hero" alone; the namespace comes from the default of the
    // binding entry.
    EXPECT_EQ(bind->scriptsToBind[0]->FullName(), "HotUpdateScripts.Hero");
}

}  // namespace
