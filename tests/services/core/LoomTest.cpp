#include "services/core/Loom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/runtime/exception.h"
#include "services/core/LifeCycleMgr.h"

namespace {

using Quarn::Core::LifeCycleMgr;
using Quarn::Core::Loom;

class LoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Application::isPlaying(true);
        Loom::ResetForTests();
        LifeCycleMgr::Initialize();
        Loom::Initialize();
    }
    void TearDown() override {
        Loom::ResetForTests();
        engine::Engine::Reset();
    }
    static void Tick(float dt = 0.1f) { engine::Engine::Tick(dt); }
    std::function<void()> Note(std::string what) {
        return [this, what] { ran.push_back(what); };
    }
    std::vector<std::string> Take() { return std::exchange(ran, {}); }

    std::vector<std::string> ran;
};

using Ran = std::vector<std::string>;

TEST_F(LoomTest, DelaysCountInGameTimeFromTheLastDrain) {
    Tick();                                         // a drain at game time 0.1
    Loom::QueueOnMainThread(Note("later"), 0.25f);  // due at 0.35
    Loom::QueueOnMainThread(Note("now"));
    Loom::QueueOnMainThread(Note("soon"), 0.05f);  // due at 0.15
    Tick();                                        // 0.2
    EXPECT_EQ(Take(), (Ran{"now", "soon"}));
    Tick();  // 0.3
    EXPECT_EQ(Take(), Ran{});
    Tick();  // 0.4
    EXPECT_EQ(Take(), Ran{"later"});
    EXPECT_EQ(Loom::PendingCount(), 0u);
}

TEST_F(LoomTest, TimeScaleZeroHoldsDelayedItemsButNotImmediateOnes) {
    Tick();
    engine::Time::timeScale(0.0f);
    Loom::QueueOnMainThread(Note("delayed"), 0.01f);
    Loom::QueueOnMainThread(Note("immediate"));
    Tick();
    Tick();
    EXPECT_EQ(Take(), Ran{"immediate"});
    engine::Time::timeScale(1.0f);
    Tick();
    EXPECT_EQ(Take(), Ran{"delayed"});
}

TEST_F(LoomTest, InactiveQueueKeepsItsItemsUntilActivated) {
    Loom::Deactivate();
    Loom::QueueOnMainThread(Note("a"));
    Loom::QueueOnMainThread(Note("b"));
    Tick();
    Tick();
    EXPECT_EQ(Take(), Ran{});
    Loom::Activate();
    Tick();
    EXPECT_EQ(Take(), (Ran{"a", "b"}));
}

TEST_F(LoomTest, StopEndsDrainingUntilInitializedAgain) {
    Loom::Stop();
    Loom::QueueOnMainThread(Note("kept"));
    Tick();
    EXPECT_EQ(Take(), Ran{});
    EXPECT_EQ(LifeCycleMgr::Instance()->UpdateItemCount(), 0u);
    Loom::Initialize();
    Loom::Initialize();  // again: still one drain
    EXPECT_EQ(LifeCycleMgr::Instance()->UpdateItemCount(), 1u);
    Tick();
    EXPECT_EQ(Take(), Ran{"kept"});
}

TEST_F(LoomTest, FailingAndNullActions) {
    engine::ScopedLogCapture log;
    Loom::QueueOnMainThread([] { runtime::Throw("System.Exception", "first failed"); });
    Loom::QueueOnMainThread(std::function<void()>());  // skipped, nothing logged
    Loom::QueueOnMainThread(std::function<void(const runtime::Object&)>(), runtime::Box(1));
    Loom::QueueOnMainThread(
        [this](const runtime::Object& p) { ran.push_back("got " + runtime::TextOf(p)); },
        runtime::Box("p"));
    Tick();
    EXPECT_EQ(Take(), Ran{"got p"});
    auto exceptions = log->Texts(engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_NE(exceptions[0].find("first failed"), std::string::npos);
    EXPECT_NE(exceptions[1].find("System.NullReferenceException"), std::string::npos);
    EXPECT_EQ(log->Entries().size(), 2u);
}

TEST_F(LoomTest, WorkQueuedByAnActionWaitsForTheNextDrain) {
    Loom::QueueOnMainThread([this] {
        ran.push_back("outer");
        Loom::QueueOnMainThread(Note("inner"));
    });
    Tick();
    EXPECT_EQ(Take(), Ran{"outer"});
    Tick();
    EXPECT_EQ(Take(), Ran{"inner"});
}

TEST_F(LoomTest, NeedsTheDispatcher) {
    engine::Engine::Reset();
    Loom::ResetForTests();
    try {
        Loom::Initialize();
        ADD_FAILURE() << "initialised without a dispatcher";
    } catch (const runtime::ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "System.InvalidOperationException");
    }
}

TEST_F(LoomTest, ProducersOnManyThreadsWhileTheMainThreadDrains) {
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::atomic<int> done{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                Loom::QueueOnMainThread([&, t, i] {
                    if (!engine::Engine::IsMainThread()) ++offMain;
                    seen[t].push_back(i);
                });
            }
            ++done;
        });
    }
    while (done.load() < kThreads) Tick(0.0f);
    for (auto& p : producers) p.join();
    Tick(0.0f);
    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);  // each producer's order kept
    }
}

}  // namespace
