/*
 * Drives the adaptor that links interpreted classes to engine components through waking, messages,
 * reset, copying and destruction. The fixture defines small interpreted classes whose bodies
 * append text to a shared list, and the tests bind them to scene objects, tick the engine and
 * compare that list with the expected calls. The dispatcher's item counts show when an adaptor is
 * registered and when it is taken off again. Binding sets the instance and domain before the
 * wake-up, and taking the recorded calls empties the list, so each expectation covers just what
 * happened since the last take.
 */
#include "host/adaptors/BehaviourAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/assets.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/managed_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "platform/runtime/exception.h"
#include "services/core/LifeCycleMgr.h"
#include "tests/support/playing_domain.h"

namespace {

using Adaptor = BehaviourAdapter::Adaptor;
using Quarn::Core::LifeCycleMgr;
using Calls = std::vector<std::string>;

class BehaviourAdapterTest : public testsupport::PlayingDomainTest<> {
protected:
    // The base set-up comes first because the types are defined in its domain. Hero records nearly
    // everything, Faulty and BadExit throw from one method each, Bare has no methods, and Other
    // has a single trigger method to tell its lookups from Hero's.
    void SetUp() override {
        PlayingDomainTest::SetUp();
        const std::string behaviour = engine::ManagedTypeName("ScriptBehaviour");
        auto hero = interp::TypeBuilder("Game", "Hero").Base(behaviour);
        for (const char* m :
             {"Awake", "Start", "Update", "OnEnable", "OnDisable", "OnDestroy", "OnAnimatorMove"}) {
            hero.Method(m, {}, "System.Void", false, Record(m));
        }
        hero.Method("OnTriggerEnter", {"engine.Collider"}, "System.Void", false,
                    Record("OnTriggerEnter"));
        hero.Method("OnApplicationPause", {"System.Boolean"}, "System.Void", false,
                    Record("OnApplicationPause"));
        hero.Method("OnAudioFilterRead", {"System.Single[]", "System.Int32"}, "System.Void", false,
                    interp::MakeBody([](interp::Invocation& call) {
                        // The sample array arrives as a boxed shared pointer to the vector, so the
                        // body changes the caller's own block. Adding 1 to the first sample makes
                        // that sample a count of the runs, which the audio test reads back.
                        auto* block =
                            interp::UnboxValue<std::shared_ptr<std::vector<float>>>(call.Arg(0));
                        if (block && !(*block)->empty()) (**block)[0] += 1.0f;
                        return runtime::Object();
                    }));
        hero.Method("ToString", {}, "System.String", false,
                    interp::MakeBody([](interp::Invocation&) { return runtime::Box("hero!"); }));
        auto faulty = interp::TypeBuilder("Game", "Faulty").Base(behaviour);
        faulty.Method("Awake", {}, "System.Void", false, Throwing("awake failed"));
        auto badExit = interp::TypeBuilder("Game", "BadExit").Base(behaviour);
        badExit.Method("OnDestroy", {}, "System.Void", false, Throwing("destroy failed"));
        auto bare = interp::TypeBuilder("Game", "Bare").Base(behaviour);
        auto other = interp::TypeBuilder("Game", "Other").Base(behaviour);
        other.Method("OnTriggerEnter", {"engine.Collider"}, "System.Void", false,
                     Record("Other.OnTriggerEnter"));
        domain->DefineTypes("Game", {hero, faulty, badExit, bare, other});
        mgr = LifeCycleMgr::Instance();
    }
    void TearDown() override {
        // Every adaptor bound, destroyed ones too: the instance holds its adaptor.
        for (auto& a : made) a->HotInstance(nullptr);
        // The fixture drops its references to the adaptors and the dispatcher before the base
        // class tears down.
        made.clear();
        mgr.reset();
        PlayingDomainTest::TearDown();
    }

    // Builds a body that records its label followed by its arguments, each after a space: a true
    // pause flag gives "OnApplicationPause True", and a null argument gives "null". The text is
    // put together before the lock is taken, so no argument's ToString runs under it.
    std::shared_ptr<interp::IMethodBody> Record(std::string what) {
        return interp::MakeBody([this, what](interp::Invocation& call) {
            std::string text = what;
            for (auto& a : call.Args()) text += " " + (a ? a->ToString() : std::string("null"));
            std::lock_guard guard(lock);
            calls.push_back(text);
            return runtime::Object();
        });
    }
    // The lambda names its return type because it has no return statement; otherwise it would be
    // deduced as void instead of the object a body has to yield.
    static std::shared_ptr<interp::IMethodBody> Throwing(std::string message) {
        return interp::MakeBody([message](interp::Invocation&) -> runtime::Object {
            runtime::Throw("System.InvalidOperationException", message);
        });
    }
    // What a binder does: the component, then the instance and domain, then the wake-up.
    std::shared_ptr<Adaptor> Bind(const std::shared_ptr<engine::SceneObject>& go,
                                  const std::string& type, bool activate = true) {
        // On an active object the engine's own Awake runs inside this call, while the adaptor has
        // no instance yet. That is why the explicit Activate below is needed to wake the
        // interpreted class.
        auto a = go->AddComponent<Adaptor>();
        made.push_back(a);
        auto t = std::dynamic_pointer_cast<interp::ILType>(domain->GetType(type));
        auto instance = t->Instantiate();
        a->HotInstance(instance);
        a->AppDomain(domain);
        instance->SetCLRInstance(engine::ToManaged(a));
        if (activate) a->Activate();
        return a;
    }
    // Returns the calls recorded so far and leaves the list empty. Calling it without using the
    // result discards the calls a test does not care about.
    Calls Take() {
        std::lock_guard guard(lock);
        return std::exchange(calls, {});
    }
    static void Tick() { engine::Engine::Tick(0.02f); }
    // Sums the three per-frame lists. A woken adaptor accounts for 3, so two of them give 6;
    // pending awake and start marks are not included.
    size_t Items() const {
        return mgr->UpdateItemCount() + mgr->FixedUpdateItemCount() + mgr->LateUpdateItemCount();
    }

    std::shared_ptr<LifeCycleMgr> mgr;
    // Shared ownership keeps an adaptor alive after its scene object is destroyed, so tests can
    // still read its flags and TearDown can unbind it.
    std::vector<std::shared_ptr<Adaptor>> made;
    std::mutex lock;
    Calls calls;
};

// Follows one component frame by frame: Awake inside Bind, OnEnable in the first tick, Start in
// the second and Update in the third.
TEST_F(BehaviourAdapterTest, ActiveObjectWakesAtOnceAndTheDispatcherRunsStart) {
    auto go = engine::SceneObject::Create("Hero");
    auto a = Bind(go, "Game.Hero");
    EXPECT_TRUE(a->awaked);
    EXPECT_FALSE(a->isAwaking);
    EXPECT_EQ(Take(), Calls{"Awake"});
    EXPECT_EQ(Items(), 3u);
    EXPECT_EQ(mgr->PendingStartCount(), 1u);
    Tick();  // the enable step goes on now that the wake-up has completed
    // The engine's start phase tells the started component that the application runs.
    EXPECT_EQ(Take(), (Calls{"OnEnable", "OnApplicationPause False"}));
    Tick();  // start in the late call after the awake mark's
    EXPECT_EQ(Take(), Calls{"Start"});
    Tick();
    EXPECT_EQ(Take(), Calls{"Update"});
    a->Activate();  // woken already: nothing
    EXPECT_EQ(Items(), 3u);
}

TEST_F(BehaviourAdapterTest, InactiveObjectWakesInItsFirstActiveFrameAndOnEnableFollows) {
    auto go = engine::SceneObject::Create("Hero");
    go->SetActive(false);
    auto a = Bind(go, "Game.Hero");
    a->Activate();  // waiting already: nothing more
    Tick();
    Tick();
    EXPECT_EQ(Take(), Calls{});
    // While waiting, the adaptor is marked as awaking but has no per-frame items; those appear
    // once Awake has run.
    EXPECT_TRUE(a->isAwaking);
    EXPECT_EQ(Items(), 0u);
    go->SetActive(true);  // the engine's OnEnable: waits for the wake-up
    EXPECT_EQ(Take(), Calls{});
    Tick();
    EXPECT_EQ(Take(), (Calls{"Awake", "OnEnable", "OnApplicationPause False"}));
    EXPECT_TRUE(a->awaked);
    EXPECT_EQ(Items(), 3u);
}

TEST_F(BehaviourAdapterTest, DestroyedWhileWaitingCallsAndRegistersNothing) {
    auto go = engine::SceneObject::Create("Hero");
    go->SetActive(false);
    auto a = Bind(go, "Game.Hero");
    engine::Object::DestroyImmediate(go);
    // Discards whatever the destruction itself recorded, so the check after the two ticks covers
    // only the abandoned wake-up.
    Take();
    Tick();
    Tick();
    EXPECT_EQ(Take(), Calls{});
    EXPECT_EQ(Items(), 0u);
    EXPECT_FALSE(a->awaked);
}

TEST_F(BehaviourAdapterTest, UnboundAdaptorIgnoresTheEngineWakeUpAndWaitsForItsBinder) {
    auto go = engine::SceneObject::Create("Hero");
    auto a = Bind(go, "Game.Hero", false);  // the engine's Awake ran before the instance was set
    EXPECT_FALSE(a->isAwaking);
    Tick();
    // The enable step is still waiting; engine messages reach the instance already.
    EXPECT_EQ(Take(), Calls{"OnApplicationPause False"});
    a->Activate();
    EXPECT_EQ(Take(), Calls{"Awake"});
    Tick();
    EXPECT_EQ(Take(), Calls{"OnEnable"});
}

// The component is enabled twice, once when added and once after Activate, yet OnEnable must
// appear once. OnDisable comes first because disabling reaches the instance at once, before it has
// been woken.
TEST_F(BehaviourAdapterTest, ComponentDisabledUntilBoundRunsOnEnableOnce) {
    auto go = engine::SceneObject::Create("Hero");
    auto a = Bind(go, "Game.Hero", false);  // the engine's enable step waits already
    a->enabled(false);
    a->Activate();
    a->enabled(true);
    Tick();
    Tick();
    EXPECT_EQ(Take(),
              (Calls{"OnDisable", "Awake", "OnEnable", "OnApplicationPause False", "Start"}));
}

TEST_F(BehaviourAdapterTest, ClassWithoutLifeCycleMethodsStillGetsItsItems) {
    auto go = engine::SceneObject::Create("Bare");
    auto a = Bind(go, "Game.Bare");
    EXPECT_TRUE(a->awaked);
    EXPECT_EQ(Items(), 3u);
    EXPECT_EQ(mgr->PendingAwakeCount(), 1u);
    EXPECT_EQ(mgr->PendingStartCount(), 1u);
    engine::ScopedLogCapture log;
    Tick();
    Tick();
    Tick();
    // A class that lacks the life cycle methods is no error: three ticks pass through the awake,
    // start and update phases without a log entry.
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(BehaviourAdapterTest, MessagesReachTheInterpretedMethodsWithTheirArguments) {
    auto go = engine::SceneObject::Create("Hero");
    Bind(go, "Game.Hero");
    Tick();
    Take();
    auto other = engine::SceneObject::Create("Rock");
    go->SendMessage("OnTriggerEnter", std::shared_ptr<engine::Object>(other));
    engine::Engine::SetApplicationPause(true);
    // Hero declares no OnMouseDown, so this message must add nothing to the recorded calls.
    go->SendMessage("OnMouseDown", {}, engine::SendOptions::ReceiverOptional);
    EXPECT_EQ(Take(), (Calls{"OnTriggerEnter Rock (SceneObject)", "OnApplicationPause True"}));
    go->SetActive(false);
    EXPECT_EQ(Take(), Calls{"OnDisable"});
}

TEST_F(BehaviourAdapterTest, ResetForgetsTheBindingAndItsLookups) {
    auto go = engine::SceneObject::Create("Hero");
    auto a = Bind(go, "Game.Hero");
    // Sent before the reset so that Hero's method has already been looked up; otherwise the later
    // check could not show that a stale lookup is dropped.
    go->SendMessage("OnTriggerEnter", std::shared_ptr<engine::Object>(go));
    a->Reset();
    EXPECT_EQ(a->HotInstance(), nullptr);
    EXPECT_FALSE(a->awaked);
    EXPECT_FALSE(a->isAwaking);
    // Bound to another class: its own method is looked up, not the cached one.
    auto t = std::dynamic_pointer_cast<interp::ILType>(domain->GetType("Game.Other"));
    auto instance = t->Instantiate();
    a->HotInstance(instance);
    a->AppDomain(domain);
    instance->SetCLRInstance(engine::ToManaged(a));
    Take();
    go->SendMessage("OnTriggerEnter", std::shared_ptr<engine::Object>(go));
    EXPECT_EQ(Take(), Calls{"Other.OnTriggerEnter Hero (SceneObject)"});
}

// With no interpreted method, the adaptor applies the animator's root motion itself, so Bare's
// counter is 1. Hero's method takes over that job, and its counter stays 0.
TEST_F(BehaviourAdapterTest, AnimatorMoveFallsBackToRootMotionOnlyWithoutAMethod) {
    auto bareObject = engine::SceneObject::Create("Bare");
    auto bareAnimator = bareObject->AddComponent<engine::Animator>();
    Bind(bareObject, "Game.Bare");
    auto heroObject = engine::SceneObject::Create("Hero");
    auto heroAnimator = heroObject->AddComponent<engine::Animator>();
    Bind(heroObject, "Game.Hero");
    Take();
    bareObject->SendMessage("OnAnimatorMove", {}, engine::SendOptions::ReceiverOptional);
    heroObject->SendMessage("OnAnimatorMove");
    EXPECT_EQ(bareAnimator->rootMotionApplied(), 1);
    EXPECT_EQ(heroAnimator->rootMotionApplied(), 0);
    EXPECT_EQ(Take(), Calls{"OnAnimatorMove"});
}

TEST_F(BehaviourAdapterTest, CameraWithoutRenderImageMethodShowsItsImageUnchanged) {
    auto source = std::make_shared<engine::RenderTexture>(2, 2);
    // Filling the source with 7 makes it differ from a fresh destination, so equal pixels can only
    // mean that the image was copied. The copy is expected with a camera on the object and must
    // not happen without one.
    source->pixels.assign(source->pixels.size(), 7);
    for (bool camera : {true, false}) {
        auto go = engine::SceneObject::Create("View");
        if (camera) go->AddComponent<engine::Camera>();
        Bind(go, "Game.Bare");
        auto destination = std::make_shared<engine::RenderTexture>(2, 2);
        go->SendMessage("OnRenderImage", {std::shared_ptr<engine::Object>(source)},
                        engine::SendOptions::ReceiverOptional);
        // The message with both images, as the engine raises it.
        for (auto& a : go->GetComponents<Adaptor>()) {
            a->ReceiveMessage("OnRenderImage", {std::shared_ptr<engine::Object>(source),
                                                std::shared_ptr<engine::Object>(destination)});
        }
        EXPECT_EQ(destination->pixels == source->pixels, camera) << "camera " << camera;
    }
}

TEST_F(BehaviourAdapterTest, DestroyRemovesThePerFrameItemsWhilePlaying) {
    auto go = engine::SceneObject::Create("Hero");
    auto a = Bind(go, "Game.Hero");
    auto keep = Bind(engine::SceneObject::Create("Bare"), "Game.Bare");
    EXPECT_EQ(Items(), 6u);
    Take();
    engine::Object::DestroyImmediate(go);
    EXPECT_EQ(Take(), (Calls{"OnDisable", "OnDestroy"}));
    // Of the 6 items, only the destroyed component's 3 go; the other adaptor keeps its own.
    EXPECT_EQ(Items(), 3u);
    EXPECT_EQ(a->HotInstance(), nullptr);

    // Outside play mode the dispatcher is left alone; "OnDestroy" still runs.
    auto editorObject = engine::SceneObject::Create("Hero");
    auto b = Bind(editorObject, "Game.Hero");
    EXPECT_EQ(Items(), 6u);
    engine::Application::isPlaying(false);
    Take();
    engine::Object::DestroyImmediate(editorObject);
    EXPECT_EQ(Take(), (Calls{"OnDisable", "OnDestroy"}));
    // The 3 items of the destroyed component stay registered here, next to the 3 of the one still
    // alive.
    EXPECT_EQ(Items(), 6u);
    EXPECT_EQ(b->HotInstance(), nullptr);
}

TEST_F(BehaviourAdapterTest, FailingAwakeIsLoggedAndLeavesTheComponentUnwoken) {
    engine::ScopedLogCapture log;
    auto go = engine::SceneObject::Create("Faulty");
    auto a = Bind(go, "Game.Faulty");
    auto exceptions = log->Texts(engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("awake failed"), std::string::npos);
    EXPECT_TRUE(a->isAwaking);
    EXPECT_FALSE(a->awaked);
    EXPECT_EQ(Items(), 0u);
    // The failed adaptor is still marked as awaking, so a second Activate does not run Awake again
    // and the exception count stays at 1.
    a->Activate();
    EXPECT_EQ(log->Texts(engine::LogType::Exception).size(), 1u);

    // A failing "OnDestroy" still takes the items away and drops the instance.
    auto other = engine::SceneObject::Create("BadExit");
    auto b = Bind(other, "Game.BadExit");
    EXPECT_EQ(Items(), 3u);
    engine::Object::DestroyImmediate(other);
    // The same capture is still open, so the count is cumulative: one from the failed Awake and
    // one from this OnDestroy.
    EXPECT_EQ(log->Texts(engine::LogType::Exception).size(), 2u);  // the engine logged it
    EXPECT_EQ(b->HotInstance(), nullptr);
    EXPECT_EQ(Items(), 0u);
}

// Covers the three sources of the text: object name and adaptor type when unbound, the interpreted
// class's full name when bound, and its own ToString where it declares one.
TEST_F(BehaviourAdapterTest, TextOfUnboundBoundAndOverridingComponents) {
    auto go = engine::SceneObject::Create("Thing");
    auto unbound = go->AddComponent<Adaptor>();
    EXPECT_EQ(unbound->ToString(), "Thing (BehaviourAdapter/Adaptor)");
    EXPECT_EQ(Bind(go, "Game.Bare")->ToString(), "Game.Bare");
    EXPECT_EQ(Bind(go, "Game.Hero")->ToString(), "hero!");
}

TEST_F(BehaviourAdapterTest, ResetForgetsTheTextLookupToo) {
    // Bound again after a reset, the component reads its text from the new class: its own
    // "ToString", or its full name when it has none.
    struct Case {
        const char* first;
        const char* then;
        const char* text;
    };
    for (const Case& c :
         {Case{"Game.Hero", "Game.Bare", "Game.Bare"}, Case{"Game.Bare", "Game.Hero", "hero!"}}) {
        auto go = engine::SceneObject::Create("Thing");
        auto a = Bind(go, c.first, false);
        // This check also makes the adaptor look up its text for the first class, so the reset has
        // something to forget. Going from Hero to Bare, the text changes from "hero!" to
        // "Game.Bare"; the second case runs the other way.
        EXPECT_NE(a->ToString(), c.text) << c.first;
        a->Reset();
        auto t = std::dynamic_pointer_cast<interp::ILType>(domain->GetType(c.then));
        auto instance = t->Instantiate();
        a->HotInstance(instance);
        a->AppDomain(domain);
        instance->SetCLRInstance(engine::ToManaged(a));
        EXPECT_EQ(a->ToString(), c.text) << c.first << " then " << c.then;
    }
}

// The copy says it is awake although it has no instance, so the flag alone does not prove that a
// component is bound. Reset clears it.
TEST_F(BehaviourAdapterTest, EngineCopyKeepsOnlyTheWakeUpFlags) {
    auto go = engine::SceneObject::Create("Hero");
    Bind(go, "Game.Hero");
    auto copy = engine::Instantiate(go);
    auto copied = copy->GetComponent<Adaptor>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->awaked);
    EXPECT_EQ(copied->HotInstance(), nullptr);
    copied->Reset();
    EXPECT_FALSE(copied->awaked);
}

TEST_F(BehaviourAdapterTest, TheDomainMakesAnAdaptorForAnInterpretedBehaviour) {
    domain->RegisterCrossBindingAdaptor(std::make_shared<BehaviourAdapter>());
    auto instance = domain->Instantiate("Game.Hero");
    auto host = std::dynamic_pointer_cast<const Adaptor>(instance->CLRInstance());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->HotInstance(), instance);
    EXPECT_EQ(host->AppDomain(), domain);
    // The domain created this adaptor without adding it to a scene object, so it has none.
    EXPECT_EQ(host->sceneObject(), nullptr);
    // This adaptor is not in the fixture's list, so TearDown would not unbind it. The instance and
    // its adaptor hold each other, and the test breaks that link itself; the cast is needed
    // because the instance hands out a pointer to const.
    const_cast<Adaptor&>(*host).HotInstance(nullptr);
}

TEST_F(BehaviourAdapterTest, AudioBlocksAreFilteredOnAnotherThreadWhileTheObjectGoes) {
    auto go = engine::SceneObject::Create("Hero");
    auto a = Bind(go, "Game.Hero");
    auto block = std::make_shared<std::vector<float>>(4, 0.0f);
    std::atomic<bool> stop{false};
    std::atomic<int> filtered{0};
    std::atomic<int> offered{0};
    std::thread audio([&] {
        while (!stop) {
            // A true result means the interpreted method ran on the block. Offers are counted
            // whatever the result, which lets the main thread see that the audio thread goes on
            // after the object is gone.
            if (a->ReceiveMessage("OnAudioFilterRead", {block, int32_t{2}})) ++filtered;
            ++offered;
        }
    });
    while (filtered.load() < 50) std::this_thread::yield();
    engine::Object::DestroyImmediate(go);
    int afterDestroy = filtered.load();
    // Many more blocks are offered after the object went; none of them may be filtered.
    const int offeredAtDestroy = offered.load();
    while (offered.load() < offeredAtDestroy + 50) std::this_thread::yield();
    stop = true;
    audio.join();
    // A block may be filtered before the destruction but counted just after the count was read, so
    // one more is allowed. With 50 read at that point, 51 passes and 52 fails.
    EXPECT_LE(filtered.load(), afterDestroy + 1);  // at most one block was under way
    // The samples are not atomic, so they are read only after the join. Each filtered block added
    // exactly 1, so the first sample must equal the count.
    EXPECT_EQ((*block)[0], static_cast<float>(filtered.load()));
}

}  // namespace
