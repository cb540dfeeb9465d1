#include "services/core/TimeMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"

namespace {

using Quarn::Core::TimeMgr;
using Clock = std::chrono::steady_clock;

class TimeMgrTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }

    // Runs frames until done answers true (or a generous limit passes).
    template <class F>
    static bool PumpUntil(F done) {
        auto limit = Clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (Clock::now() > limit) return false;
            engine::Engine::Tick(0.001f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// Awaits one wait and records where and when it resumed.
struct Waiter {
    std::atomic<bool> done{false};
    bool onMain = false;
    Clock::duration elapsed{};
};
task::Task<void> WaitOnce(int ms, Waiter& w) {
    auto begun = Clock::now();
    co_await TimeMgr::Delay(ms);
    w.elapsed = Clock::now() - begun;
    w.onMain = engine::Engine::IsMainThread();
    w.done = true;
}

TEST_F(TimeMgrTest, CompletesOnTheMainThreadAfterTheDelay) {
    Waiter w;
    task::Forget(WaitOnce(20, w));
    EXPECT_FALSE(w.done);
    ASSERT_TRUE(PumpUntil([&] { return w.done.load(); }));
    EXPECT_TRUE(w.onMain);
    EXPECT_GE(w.elapsed, std::chrono::milliseconds(20));
}

TEST_F(TimeMgrTest, WorkersOfADelayAreReusedAfterTheirWaits) {
    constexpr int kMs = 21;  // a delay no other test uses
    size_t before = TimeMgr::WorkerCount();
    Waiter a, b;
    task::Forget(WaitOnce(kMs, a));
    task::Forget(WaitOnce(kMs, b));
    EXPECT_EQ(TimeMgr::WorkerCount(), before + 2);
    EXPECT_EQ(TimeMgr::IdleWorkerCount(kMs), 0u);
    ASSERT_TRUE(PumpUntil([&] { return a.done && b.done; }));
    EXPECT_EQ(TimeMgr::IdleWorkerCount(kMs), 2u);

    Waiter c;
    task::Forget(WaitOnce(kMs, c));
    EXPECT_EQ(TimeMgr::WorkerCount(), before + 2);  // no new timer
    EXPECT_EQ(TimeMgr::IdleWorkerCount(kMs), 1u);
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
    auto limit = Clock::now() + std::chrono::seconds(5);
    while (engine::Engine::mainThreadContext()->Pending() < kWaits && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
    auto limit = Clock::now() + std::chrono::seconds(10);
    while (!w.done && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(w.done);
    EXPECT_FALSE(w.onMain);
    EXPECT_GE(w.elapsed, std::chrono::milliseconds(22));
}

TEST_F(TimeMgrTest, WaitsFromSeveralThreadsWithTheirOwnContexts) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    std::vector<std::thread> threads;
    std::atomic<int> completed{0};
    std::atomic<int> wrongThread{0};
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
            auto limit = Clock::now() + std::chrono::seconds(10);
            while (mine < kRounds && Clock::now() < limit) {
                ctx->Drain();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            completed += mine;
            task::SynchronizationContext::SetCurrent(nullptr);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(completed.load(), kThreads * kRounds);
    EXPECT_EQ(wrongThread.load(), 0);
}

}  // namespace
