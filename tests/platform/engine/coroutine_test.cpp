/*
 * Drives routines started on a Probe through Engine::Tick and checks in which frame, and at which
 * point of the frame, each step runs. Steps and a few local enumerators supply the yields, while
 * the probe writes its own callbacks to the same log, so one comparison covers both the routine
 * and the frame around it. The fixture resets the engine before and after a test, which is why
 * expected frame numbers count from 0. Delayed calls by name are checked the same way, against
 * game time.
 */
#include <gtest/gtest.h>

#include "platform/engine/coroutine.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "tests/platform/engine/probe.h"

namespace {

using namespace engine;
using enginetest::Log;
using enginetest::Probe;

// A routine from a list of yields, logging each step with the frame it runs in.
std::shared_ptr<IEnumerator> Steps(std::shared_ptr<Log> log, std::string label,
                                   std::vector<runtime::Object> yields) {
    // The lambda copies its captures and its call operator is const, so the position lives behind
    // a shared_ptr. That lets the body advance it, and copies of the function share one position.
    auto i = std::make_shared<std::size_t>(0);
    return MakeEnumerator([=](runtime::Object& current) {
        // The entry is written before the end check, so a list of n yields logs n + 1 entries:
        // {nullptr} gives in0 and then in1, the step that returns false.
        log->push_back(label + std::to_string(*i) + "@" + std::to_string(Time::frameCount()));
        if (*i >= yields.size()) return false;
        current = yields[(*i)++];
        return true;
    });
}

// Waits while a flag is set, like a dialog box a routine waits on.
class Visible final : public IEnumerator {
public:
    // Keeps a reference, so the caller's bool must outlive the routine. The test flips it between
    // ticks to end the wait.
    explicit Visible(bool& v) : visible_(v) {}
    bool MoveNext() override { return visible_; }
    runtime::Object Current() const override { return nullptr; }

private:
    bool& visible_;
};

class CoroutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        go = SceneObject::Create("Runner");
        probe = go->AddComponent<Probe>("P", log);
        // Drops the Awake and OnEnable entries that AddComponent has just caused, so tests start
        // from an empty log.
        log->clear();
    }
    void TearDown() override { Engine::Reset(); }
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<SceneObject> go;
    std::shared_ptr<Probe> probe;
};

TEST_F(CoroutineTest, YieldsDecideWhenTheNextStepRuns) {
    // Equal to the tick length used below, so each of the five frames holds exactly one
    // FixedUpdate.
    Time::fixedDeltaTime(0.02f);
    auto routine = probe->StartCoroutine(
        Steps(log, "r",
              {nullptr, std::make_shared<WaitSeconds>(0.05f), std::make_shared<WaitEndOfFrame>(),
               std::make_shared<WaitFixedStep>()}));
    ASSERT_TRUE(routine);
    EXPECT_EQ(*log, (Log{"r0@0"}));  // the first step runs inside the call
    log->clear();
    for (int i = 0; i < 5; ++i) Engine::Tick(0.02f);
    // frame 1: next frame, after Update; seconds 0.05 from time 0.02 -> time 0.08 is frame 4;
    // end of that frame; the fixed step of frame 5.
    EXPECT_EQ(*log, (Log{"P:Start",       "P:OnApplicationPause(false)",
                         "P:FixedUpdate", "P:Update",
                         "r1@1",          "P:LateUpdate",
                         "P:FixedUpdate", "P:Update",
                         "P:LateUpdate",  "P:FixedUpdate",
                         "P:Update",      "P:LateUpdate",
                         "P:FixedUpdate", "P:Update",
                         "r2@4",          "P:LateUpdate",
                         "r3@4",          "P:FixedUpdate",
                         "r4@5",          "P:Update",
                         "P:LateUpdate"}));
    EXPECT_TRUE(routine->isDone());
}

TEST_F(CoroutineTest, NestedRoutinesAndWaitingOnEnumeratorsAndOperations) {
    bool visible = true;
    SceneManager::AddScene("Other.scene", R"({"objects": []})");
    // Additive, so the load leaves the scene that is already open, with Runner in it, in place.
    auto op = SceneManager::LoadSceneAsync("Other", SceneLoadMode::Additive);
    ASSERT_TRUE(op);
    auto inner = Steps(log, "in", {nullptr});
    // A yielded enumerator takes its first step at once, inside StartCoroutine, hence in0@0 right
    // after out0@0. When it ends in frame 1, the outer routine goes on in that same frame.
    auto outer =
        probe->StartCoroutine(Steps(log, "out", {inner, std::make_shared<Visible>(visible), op}));
    EXPECT_EQ(*log, (Log{"out0@0", "in0@0"}));
    log->clear();
    Engine::Tick(0.0f);  // inner ends and outer goes on to wait on the box
    Engine::Tick(0.0f);
    // Changed after the second tick, so frame 3 is the first to see it and logs out2@3. The
    // operation yielded there has finished already, yet the outer routine resumes one frame later,
    // at out3@4.
    visible = false;
    Engine::Tick(0.0f);  // the box is hidden: outer now waits for the operation (done already)
    Engine::Tick(0.0f);
    Log steps;
    for (auto& e : *log) {
        // rfind with position 0 is a prefix test. It leaves out the probe's own callbacks and
        // keeps the routine steps.
        if (e.rfind("P:", 0) != 0) steps.push_back(e);
    }
    EXPECT_EQ(steps, (Log{"in1@1", "out1@1", "out2@3", "out3@4"}));
    EXPECT_TRUE(outer->isDone());
}

TEST_F(CoroutineTest, RoutinesStopWithTheirObjectButNotWhenDisabled) {
    // Builds a routine that returns true at each step and so cannot finish by itself. If isDone
    // becomes true, something stopped it.
    auto forever = [this](const char* label) {
        auto l = log;
        std::string name = label;
        return MakeEnumerator([l, name](runtime::Object& current) {
            l->push_back(name);
            current = nullptr;
            return true;
        });
    };
    auto a = probe->StartCoroutine(forever("a"));
    probe->enabled(false);
    Engine::Tick(0.0f);
    // One entry comes from StartCoroutine and one from the tick, although the behaviour was
    // disabled before that tick.
    EXPECT_EQ(std::count(log->begin(), log->end(), "a"), 2);
    go->SetActive(false);
    // No tick lies between, so deactivating the object ends its routines inside SetActive.
    EXPECT_TRUE(a->isDone());
    go->SetActive(true);
    auto b = probe->StartCoroutine(forever("b"));
    Object::DestroyImmediate(probe);
    EXPECT_TRUE(b->isDone());

    ScopedLogCapture capture;
    // Destroying the probe left its object alive, so it can take another behaviour. While it is
    // inactive, StartCoroutine returns null and logs the reason, so callers must expect a null
    // routine.
    go->SetActive(false);
    auto other = go->AddComponent<Probe>("Q", log);
    EXPECT_EQ(other->StartCoroutine(forever("c")), nullptr);
    EXPECT_TRUE(capture->Contains("is inactive"));
}

TEST_F(CoroutineTest, AFailingStepIsLoggedAndEndsTheRoutine) {
    ScopedLogCapture capture;
    int steps = 0;
    auto r = probe->StartCoroutine(MakeEnumerator([&](runtime::Object& current) -> bool {
        // Step 1 runs inside StartCoroutine and step 2 throws in the first tick. The second tick
        // would raise the count to 3 if the routine were still scheduled.
        if (++steps == 2) throw std::runtime_error("routine broke");
        current = nullptr;
        return true;
    }));
    Engine::Tick(0.0f);
    Engine::Tick(0.0f);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(r->isDone());
    EXPECT_TRUE(capture->Contains("routine broke"));
}

TEST_F(CoroutineTest, DelayedCallsByNameFollowGameTime) {
    ScopedLogCapture capture;
    probe->Invoke("Ping", 0.05f);
    // The repeat is due at 0, then 0.1, and the single call at 0.05. The frames end up at times
    // 0.02, 0.06 and 0.11, so one Ping falls due in each.
    probe->InvokeRepeating("Ping", 0.0f, 0.1f);
    probe->Invoke("Nobody", 0.0f);
    EXPECT_TRUE(probe->IsInvoking("Ping"));
    // Delayed calls arrive through the probe's ReceiveMessage without arguments, hence the 0 in
    // the entry.
    auto pings = [&] { return std::count(log->begin(), log->end(), "P:Ping(0)"); };
    Engine::Tick(0.02f);  // repeating: at 0 -> now; Nobody fails
    EXPECT_EQ(pings(), 1);
    EXPECT_TRUE(capture->Contains("Trying to Invoke method: Probe.Nobody couldn't be called."));
    Engine::Tick(0.04f);  // time 0.06: the single call
    EXPECT_EQ(pings(), 2);
    Engine::Tick(0.05f);  // time 0.11: the repeat
    EXPECT_EQ(pings(), 3);
    probe->CancelInvoke("Ping");
    // Without a name this asks about any pending call, so it also shows that the failed Nobody
    // call is no longer waiting.
    EXPECT_FALSE(probe->IsInvoking());
    Engine::Tick(0.5f);
    EXPECT_EQ(pings(), 3);
}

}  // namespace
