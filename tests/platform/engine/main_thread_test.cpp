// The main-thread queue, next-frame yields and real-time delays through the frame loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/task/task.h"
#include "platform/task/timer.h"

namespace {

using namespace std::chrono_literals;
using engine::Engine;

class MainThreadTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(MainThreadTest, WorkPostedFromOtherThreadsRunsInTheNextFrameOnTheMainThread) {
    // The posted work holds references to these locals, so the queue has to be drained by the tick
    // below before the test returns.
    std::atomic<int> ran{0};
    std::atomic<bool> offMain{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i) {
        workers.emplace_back([&] {
            EXPECT_FALSE(Engine::IsMainThread());
            for (int k = 0; k < 50; ++k) {
                Engine::Post([&] {
                    if (!Engine::IsMainThread()) offMain = true;
                    ++ran;
                });
            }
        });
    }
    for (auto& w : workers) w.join();
    // Joining the workers shows that all 3 x 50 = 150 items are queued, yet none runs until the
    // main thread ticks.
    EXPECT_EQ(ran, 0);
    Engine::Tick(0.02f);
    EXPECT_EQ(ran, 150);
    EXPECT_FALSE(offMain);
    EXPECT_TRUE(Engine::IsMainThread());
}

// The coroutine keeps a reference to the log across its suspensions, so the caller's vector must
// outlive the task.
task::Task<void> WaitFramesThenDelay(std::vector<std::string>& log) {
    log.push_back("begin frame " + std::to_string(engine::Time::frameCount()));
    co_await task::NextFrame();
    log.push_back("resumed frame " + std::to_string(engine::Time::frameCount()));
    co_await task::Delay(15);
    log.push_back(Engine::IsMainThread() ? "delay on main" : "delay off main");
}

TEST_F(MainThreadTest, YieldsResumeInTheNextFrameAndDelaysOnTheMainThread) {
    auto clock = std::make_shared<engine::ManualClock>();
    Engine::SetClock(clock);
    std::vector<std::string> log;
    Engine::Tick(0.02f);
    // The body runs up to its first co_await inside this call, so it logs frame 1. The next tick
    // resumes it in frame 2, where the delay starts.
    auto t = WaitFramesThenDelay(log);
    Engine::Tick(0.02f);
    // 14 of the 15 ms have passed, so the task must still be waiting. The 1 ms added below
    // completes the delay.
    clock->Advance(0.014);
    Engine::Tick(0.001f);
    EXPECT_FALSE(t.IsCompleted());
    clock->Advance(0.001);
    // The resumption reaches the main queue from outside the tick. Without this wait the next tick
    // could come too early and find the queue empty. The 30 s is an upper limit, not a pause.
    ASSERT_TRUE(Engine::mainThreadContext()->WaitForPosted(30s));
    Engine::Tick(0.001f);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(log, (std::vector<std::string>{"begin frame 1", "resumed frame 2", "delay on main"}));
}

TEST_F(MainThreadTest, RealTimeComesFromTheInstalledClock) {
    auto clock = std::make_shared<engine::ManualClock>();
    clock->Set(100.0);
    Engine::SetClock(clock);
    // Real time counts from the clock's reading when it was installed, so a clock at 100 starts at
    // 0.
    EXPECT_DOUBLE_EQ(engine::Time::realTimeSinceStartAsDouble(), 0.0);
    clock->Advance(1.5);
    EXPECT_DOUBLE_EQ(engine::Time::realTimeSinceStartAsDouble(), 1.5);
    Engine::Tick(0.25f);
    EXPECT_DOUBLE_EQ(engine::Time::realTimeSinceStartAsDouble(), 1.5);  // frames do not move it
}

}  // namespace
