/*
 * Pins down the order of behaviour callbacks by letting labelled Probes write to one log and
 * comparing it after chosen calls to Engine::Tick. Tests change the state of objects between
 * frames, or from inside a frame through a probe's onUpdate hook, and then read what was logged
 * since the last look. The same fixture covers destruction, fixed steps, messages, pause notices,
 * lookups and transform parenting. The engine is reset around a test, so frame counts and game
 * time start at zero.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "tests/platform/engine/probe.h"

namespace {

using engine::Engine;
using engine::Object;
using engine::SceneObject;
using enginetest::Log;
using enginetest::Probe;

class LifeCycleTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
    std::shared_ptr<Log> log = std::make_shared<Log>();
    // Returns the entries so far and leaves the log empty, so a check sees just what happened
    // since the last call. Calling it and ignoring the result throws away setup entries.
    Log Take() { return std::exchange(*log, {}); }
};

TEST_F(LifeCycleTest, CallOrderAcrossThreeFramesWithABehaviourAddedMidFrame) {
    auto a = SceneObject::Create("A");
    auto pa = a->AddComponent<Probe>("A", log);
    std::shared_ptr<Probe> pb;
    auto b = SceneObject::Create("B");
    int frame = 0;
    // The hook captures locals by reference and chooses its action from frame, which the test sets
    // before a tick. pb is declared earlier because it is filled in here, in the middle of frame
    // 1.
    pa->onUpdate = [&] {
        if (frame == 1) pb = b->AddComponent<Probe>("B", log);
        if (frame == 3) {
            pb->enabled(false);
            Object::Destroy(a);
        }
    };
    EXPECT_EQ(Take(), (Log{"A:Awake", "A:OnEnable"}));

    frame = 1;
    // B is added during A's Update. It wakes and is enabled at once, but gets no Start, Update or
    // LateUpdate until the next frame.
    Engine::Tick(0.02f);
    // Each behaviour is told once, right after its Start, that the application is not paused.
    EXPECT_EQ(Take(), (Log{"A:Start", "A:OnApplicationPause(false)", "A:FixedUpdate", "A:Update",
                           "B:Awake", "B:OnEnable", "A:LateUpdate"}));
    frame = 2;
    Engine::Tick(0.02f);
    EXPECT_EQ(Take(),
              (Log{"B:Start", "B:OnApplicationPause(false)", "A:FixedUpdate", "B:FixedUpdate",
                   "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
    // Disabling B takes effect inside A's Update, so OnDisable is logged there and B's own Update
    // is skipped. Destroy(a) is put off to the end of the frame, so A still receives LateUpdate
    // before OnDisable and OnDestroy.
    frame = 3;
    Engine::Tick(0.02f);
    EXPECT_EQ(Take(), (Log{"A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:OnDisable",
                           "A:LateUpdate", "A:OnDisable", "A:OnDestroy"}));
    EXPECT_FALSE(Object::IsAlive(a));
    EXPECT_FALSE(Object::IsAlive(pa));
    // A is gone and B is disabled, so a further frame logs nothing.
    Engine::Tick(0.02f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifeCycleTest, FixedStepsFollowTheAccumulator) {
    auto go = SceneObject::Create("F");
    go->AddComponent<Probe>("F", log);
    Engine::Tick(0.0f);  // Start, no fixed step yet
    Take();
    engine::Time::fixedDeltaTime(0.02f);
    // 0.05 holds two steps of 0.02 and leaves 0.01. The next tick brings that to 0.02, which is
    // one more step.
    Engine::Tick(0.05f);  // 2 steps, 0.01 left
    Engine::Tick(0.01f);  // 1 step
    engine::Time::timeScale(0.0f);
    Engine::Tick(0.5f);  // none while time stands still
    int steps = 0;
    for (auto& e : *log) steps += e == "F:FixedUpdate";
    EXPECT_EQ(steps, 3);
    // Game time stops at 0.05 + 0.01 = 0.06 because the last tick is scaled by zero. Real time
    // still adds it: 0.06 + 0.5 = 0.56.
    EXPECT_FLOAT_EQ(engine::Time::time(), 0.06f);
    EXPECT_FLOAT_EQ(engine::Time::realTime(), 0.56f);
    // Ticks of zero length and ticks with time stopped count as frames too.
    EXPECT_EQ(engine::Time::frameCount(), 4);
}

TEST_F(LifeCycleTest, AwakeWaitsForTheObjectToBecomeActive) {
    auto parent = SceneObject::Create("Parent");
    auto child = SceneObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    parent->SetActive(false);
    // Under an inactive parent even Awake is held back, which is why the log is still empty after
    // this.
    auto p = child->AddComponent<Probe>("C", log);
    p->enabled(false);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Log{"C:Awake"}));  // woken although disabled
    p->enabled(true);
    EXPECT_EQ(Take(), (Log{"C:OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(Take(), (Log{"C:OnDisable"}));
    Engine::Tick(0.02f);
    EXPECT_TRUE(Take().empty());  // no Start while inactive
    parent->SetActive(true);
    // SetActive logs OnEnable again, but Awake is not repeated. Start was still owed from the time
    // before, so it comes in this first active frame, ahead of FixedUpdate.
    Engine::Tick(0.02f);
    EXPECT_EQ(Take(), (Log{"C:OnEnable", "C:Start", "C:OnApplicationPause(false)", "C:FixedUpdate",
                           "C:Update", "C:LateUpdate"}));
}

TEST_F(LifeCycleTest, DestroyImmediateRunsCallbacksAtOnceAndTheHandleGoesDead) {
    auto go = SceneObject::Create("D");
    auto child = SceneObject::Create("DChild");
    child->transform()->SetParent(go->transform());
    child->AddComponent<Probe>("K", log);
    // The test keeps its own shared_ptr to the child, so the memory stays. The Ref still turns
    // false because it follows whether the object is alive, not whether someone owns it.
    engine::Ref<SceneObject> weak(child);
    Take();
    // Destroying the parent takes its children along, so the callbacks come from a probe on
    // DChild.
    Object::DestroyImmediate(go);
    EXPECT_EQ(Take(), (Log{"K:OnDisable", "K:OnDestroy"}));
    EXPECT_FALSE(Object::IsAlive(child));
    EXPECT_FALSE(weak);
    EXPECT_EQ(SceneObject::Find("DChild"), nullptr);
    Object::Destroy(go);  // twice is harmless
    Object::DestroyImmediate(child);
    Engine::Tick(0.02f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifeCycleTest, ABehaviourDestroyedDuringAPassIsSkippedForTheRestOfIt) {
    auto go1 = SceneObject::Create("One");
    auto go2 = SceneObject::Create("Two");
    auto p1 = go1->AddComponent<Probe>("1", log);
    go2->AddComponent<Probe>("2", log);
    // Uses up Start and the first pause notice, so the next frame's log holds the update passes
    // alone.
    Engine::Tick(0.0f);
    Take();
    // Probe 1 was added first and is updated first, so go2 dies before its turn. Its OnDisable and
    // OnDestroy appear in the middle of the pass, and neither 2:Update nor 2:LateUpdate follows.
    p1->onUpdate = [&] { Object::DestroyImmediate(go2); };
    Engine::Tick(0.0f);
    EXPECT_EQ(Take(), (Log{"1:Update", "2:OnDisable", "2:OnDestroy", "1:LateUpdate"}));
}

TEST_F(LifeCycleTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    engine::ScopedLogCapture capture;
    auto go = SceneObject::Create("E");
    auto p = go->AddComponent<Probe>("E", log);
    auto q = SceneObject::Create("Q")->AddComponent<Probe>("Q", log);
    p->onUpdate = [] { throw std::runtime_error("bad update"); };
    Engine::Tick(0.0f);
    EXPECT_TRUE(capture->Contains("bad update"));
    // Q comes after E in the pass. Its LateUpdate as the last entry shows that neither the rest of
    // the Update pass nor the later pass was lost to the exception.
    EXPECT_EQ(log->back(), "Q:LateUpdate");
}

TEST_F(LifeCycleTest, DelayedDestroyWaitsForGameTime) {
    auto go = SceneObject::Create("Later");
    go->AddComponent<Probe>("L", log);
    // Game time goes 0.02, 0.04, 0.06, so the object outlives two ticks and is destroyed in the
    // third, the first to reach 0.05.
    Object::Destroy(go, 0.05f);
    Engine::Tick(0.02f);
    Engine::Tick(0.02f);
    EXPECT_TRUE(Object::IsAlive(go));
    Engine::Tick(0.02f);
    EXPECT_FALSE(Object::IsAlive(go));
}

TEST_F(LifeCycleTest, MessagesReachBehavioursByName) {
    engine::ScopedLogCapture capture;
    auto root = SceneObject::Create("Root");
    auto mid = SceneObject::Create("Mid");
    auto leaf = SceneObject::Create("Leaf");
    mid->transform()->SetParent(root->transform());
    leaf->transform()->SetParent(mid->transform());
    root->AddComponent<Probe>("R", log);
    leaf->AddComponent<Probe>("L", log)->enabled(false);  // disabled ones receive messages too
    Take();

    // The message starts at the leaf itself and climbs. Mid has no behaviour and is passed over
    // without ending the climb. The 1 is the number of arguments received.
    leaf->SendMessageUpwards("Ping", 3);
    EXPECT_EQ(Take(), (Log{"L:Ping(1)", "R:Ping(1)"}));
    // A broadcast goes the other way, from the root down, again through the empty Mid object.
    root->BroadcastMessage("Ping");
    EXPECT_EQ(Take(), (Log{"R:Ping(0)", "L:Ping(0)"}));

    // SendMessage looks at Mid alone, not at its parent or child. Nobody answers there, so an
    // error is logged.
    mid->SendMessage("Ping");
    EXPECT_EQ(capture->Texts(engine::LogType::Error),
              std::vector<std::string>{"SendMessage Ping has no receiver!"});
    // With the receiver optional the same call stays silent, so the error count remains 1.
    mid->SendMessage("Ping", {}, engine::SendOptions::ReceiverOptional);
    EXPECT_EQ(capture->Texts(engine::LogType::Error).size(), 1u);

    Engine::SetApplicationPause(true);
    EXPECT_EQ(Take(), (Log{"R:OnApplicationPause(true)"}));  // the disabled one is not told
}

TEST_F(LifeCycleTest, ABehaviourThatStartsWhileTheApplicationRunsIsToldSoOnce) {
    auto a = SceneObject::Create("A")->AddComponent<Probe>("A", log);
    Engine::Tick(0.02f);
    Engine::Tick(0.02f);
    auto kept = Take();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "A:OnApplicationPause(false)"), 1);
    // Counting from 0, entries 0 to 2 are Awake, OnEnable and Start, so the notice is the fourth.
    EXPECT_EQ(kept.at(3), "A:OnApplicationPause(false)");  // after Awake, OnEnable, Start
    // Started while paused: told nothing until the application resumes.
    Engine::SetApplicationPause(true);
    // B wakes and starts while paused. It gets neither a true nor a false notice then, and its
    // first one comes with the resume below.
    auto b = SceneObject::Create("B")->AddComponent<Probe>("B", log);
    Engine::Tick(0.02f);
    kept = Take();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "B:OnApplicationPause(false)"), 0);
    EXPECT_EQ(kept.at(0), "A:OnApplicationPause(true)");
    Engine::SetApplicationPause(false);
    EXPECT_EQ(Take(), (Log{"A:OnApplicationPause(false)", "B:OnApplicationPause(false)"}));
}

TEST_F(LifeCycleTest, FindAndComponentQueries) {
    auto canvas = SceneObject::Create("Canvas");
    auto button = SceneObject::Create("Button");
    button->transform()->SetParent(canvas->transform());
    auto p = button->AddComponent<Probe>("B", log);
    EXPECT_EQ(SceneObject::Find("Button"), button);
    EXPECT_EQ(SceneObject::Find("Canvas/Button"), button);
    // A leading slash ties the path to the root objects. Button is a child of Canvas, so nothing
    // matches, while the bare name above finds it at any depth.
    EXPECT_EQ(SceneObject::Find("/Button"), nullptr);
    EXPECT_EQ(canvas->GetComponentInChildren<Probe>(), p);
    // The search upwards begins with the object itself, so the button's own Transform is returned
    // and not the canvas's.
    EXPECT_EQ(button->GetComponentInParent<engine::Transform>(), button->transform());
    EXPECT_EQ(canvas->transform()->Find("Button"), button->transform());
    auto other = SceneObject::Create("Other")->AddComponent<Probe>("O", log);
    EXPECT_EQ(engine::FindObjectsOfType<Probe>(), (std::vector<std::shared_ptr<Probe>>{p, other}));
    // From here on the button is inactive. Lookups pass over it unless they are given true to
    // include inactive objects.
    button->SetActive(false);
    EXPECT_EQ(engine::FindObjectOfType<Probe>(), other);
    EXPECT_EQ(engine::FindObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_EQ(SceneObject::Find("Button"), nullptr);
    EXPECT_EQ(canvas->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(canvas->GetComponentInChildren<Probe>(true), p);
}

TEST_F(LifeCycleTest, TransformHierarchyKeepsWorldPosition) {
    auto parent = SceneObject::Create("P");
    parent->transform()->localPosition = {10, 0, 0};
    parent->transform()->localScale = {2, 2, 2};
    auto child = SceneObject::Create("C");
    child->transform()->localPosition = {1, 1, 1};
    // SetParent keeps the world position by default and works out a new local one: (1 - 10) / 2 =
    // -4.5 on x and (1 - 0) / 2 = 0.5 on y and z.
    child->transform()->SetParent(parent->transform());
    EXPECT_EQ(child->transform()->position(), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(child->transform()->localPosition, (engine::Vector3{-4.5f, 0.5f, 0.5f}));
    child->transform()->SetParent(parent->transform(), false);
    parent->transform()->SetParent(child->transform());  // a cycle is refused
    // The refused call leaves both links as they were: the parent is still a root and still has
    // its one child.
    EXPECT_EQ(parent->transform()->parent(), nullptr);
    EXPECT_EQ(parent->transform()->childCount(), 1);
}

}  // namespace

namespace {

TEST_F(LifeCycleTest, ATickFromInsideAFrameIsRefused) {
    engine::ScopedLogCapture capture;
    auto p = SceneObject::Create("Nested")->AddComponent<Probe>("N", log);
    p->onUpdate = [] { Engine::Tick(0.02f); };
    Engine::Tick(0.02f);
    // The outer tick counted one frame. A nested one that ran would have made it 2 and called the
    // hook again.
    EXPECT_EQ(engine::Time::frameCount(), 1);
    EXPECT_TRUE(capture->Contains("called from inside a frame"));
}

}  // namespace
