#include "services/core/TimeMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"

namespace {

using Quarn::Core::TimeMgr;
using Clock = std::chrono::steady_clock;
constexpr auto kFailureBound = std::chrono::seconds(30);

// Time moves only when a test steps the clock.
class TimeMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        clock_ = std::make_shared<engine::ManualClock>();
        engine::Engine::SetClock(clock_);
    }
    void TearDown() override { engine::Engine::Reset(); }

    // Runs a frame each time work reaches the main thread, until done answers true; false when
    // nothing arrives within the failure bound.
    template <class F>
    static bool PumpUntil(F done) {
        auto limit = Clock::now() + kFailureBound;
        while (!done()) {
            if (!engine::Engine::mainThreadContext()->WaitForPosted(limit - Clock::now()))
                return false;
            engine::Engine::Tick(0.001f);
        }
        return true;
    }
    void Step(int ms) { clock_->Advance(ms / 1000.0); }

    std::shared_ptr<engine::ManualClock> clock_;
};

// Awaits one wait and records where and when (by the installed clock) it resumed.
struct Waiter {
    std::atomic<bool> done{false};
    bool onMain = false;
    double elapsed = 0;
    std::mutex lock;
    std::condition_variable ended;
    // Notifies under the lock: the waiting test may return and destroy the waiter as soon as it
    // sees done.
    void Finish() {
        std::lock_guard l(lock);
        done = true;
        ended.notify_all();
    }
    bool WaitDone() {
        std::unique_lock l(lock);
        return ended.wait_for(l, kFailureBound, [&] { return done.load(); });
    }
};
task::Task<void> WaitOnce(int ms, Waiter& w) {
    double begun = task::CurrentClock()->Now();
    co_await TimeMgr::Delay(ms);
    w.elapsed = task::CurrentClock()->Now() - begun;
    w.onMain = engine::Engine::IsMainThread();
    w.Finish();
}

TEST_F(TimeMgrTest, CompletesOnTheMainThreadAfterTheDelay) {
    Waiter w;
    task::Forget(WaitOnce(20, w));
    Step(19);
    engine::Engine::Tick(0.001f);
    EXPECT_FALSE(w.done);
    EXPECT_EQ(engine::Engine::mainThreadContext()->Pending(), 0u);
    Step(1);
    ASSERT_TRUE(PumpUntil([&] { return w.done.load(); }));
    EXPECT_TRUE(w.onMain);
    EXPECT_DOUBLE_EQ(w.elapsed, 0.020);
}

TEST_F(TimeMgrTest, WorkersOfADelayAreReusedAfterTheirWaits) {
    constexpr int kMs = 21;  // a delay no other test uses
    size_t before = TimeMgr::WorkerCount();
    Waiter a, b;
    task::Forget(WaitOnce(kMs, a));
    task::Forget(WaitOnce(kMs, b));
    EXPECT_EQ(TimeMgr::WorkerCount(), before + 2);
    EXPECT_EQ(TimeMgr::IdleWorkerCount(kMs), 0u);
    Step(kMs);
    ASSERT_TRUE(PumpUntil([&] { return a.done && b.done; }));
    EXPECT_EQ(TimeMgr::IdleWorkerCount(kMs), 2u);

    Waiter c;
    task::Forget(WaitOnce(kMs, c));
    EXPECT_EQ(TimeMgr::WorkerCount(), before + 2);  // no new timer
    EXPECT_EQ(TimeMgr::IdleWorkerCount(kMs), 1u);
    Step(kMs);
    ASSERT_TRUE(PumpUntil([&] { return c.done.load(); }));
    EXPECT_EQ(TimeMgr::IdleWorkerCount(kMs), 2u);
}

TEST_F(TimeMgrTest, ManyWaitsDueTogetherCompleteInOneFrame) {
    // Each completion is handed to the context without blocking the timer: a burst does not
    // cost one frame per wait.
    constexpr int kWaits = 30;
    std::vector<Waiter> waiters(kWaits);
    for (auto& w : waiters) task::Forget(WaitOnce(5, w));
    // Every completion reaches the main thread's queue without any frame running meanwhile.
    Step(5);
    EXPECT_TRUE(engine::Engine::mainThreadContext()->WaitForPosted(kFailureBound, kWaits));
    EXPECT_EQ(engine::Engine::mainThreadContext()->Pending(), static_cast<size_t>(kWaits));
    int frames = 0;
    ASSERT_TRUE(PumpUntil([&] {
        ++frames;
        for (auto& w : waiters)
            if (!w.done) return false;
        return true;
    }));
    EXPECT_EQ(frames, 2);  // the first frame completes them all; the second sees them done
    for (auto& w : waiters) EXPECT_TRUE(w.onMain);
}

TEST_F(TimeMgrTest, AWaitOnAThreadWithoutContextCompletesOnTheTimerThread) {
    Waiter w;
    std::thread([&] { task::Forget(WaitOnce(22, w)); }).join();
    Step(22);
    ASSERT_TRUE(w.WaitDone());
    EXPECT_FALSE(w.onMain);
    EXPECT_DOUBLE_EQ(w.elapsed, 0.022);
}

TEST_F(TimeMgrTest, WaitsFromSeveralThreadsWithTheirOwnContexts) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    std::vector<std::thread> threads;
    std::atomic<int> completed{0};
    std::atomic<int> wrongThread{0};
    std::barrier started(kThreads + 1);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto ctx = std::make_shared<task::QueueSynchronizationContext>();
            task::SynchronizationContext::SetCurrent(ctx);
            auto self = std::this_thread::get_id();
            int mine = 0;
            for (int round = 0; round < kRounds; ++round) {
                task::Forget([](int ms, std::thread::id me, std::atomic<int>& wrong,
                                int& count) -> task::Task<void> {
                    co_await TimeMgr::Delay(ms);
                    if (std::this_thread::get_id() != me) ++wrong;
                    ++count;
                }(1 + (t + round) % 3, self, wrongThread, mine));
            }
            started.arrive_and_wait();
            auto limit = Clock::now() + kFailureBound;
            while (mine < kRounds && ctx->WaitForPosted(limit - Clock::now())) ctx->Drain();
            completed += mine;
            task::SynchronizationContext::SetCurrent(nullptr);
        });
    }
    started.arrive_and_wait();  // every wait is armed: one step makes them all due
    Step(3);
    for (auto& th : threads) th.join();
    EXPECT_EQ(completed.load(), kThreads * kRounds);
    EXPECT_EQ(wrongThread.load(), 0);
}

}  // namespace
