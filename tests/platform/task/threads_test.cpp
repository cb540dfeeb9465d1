// Delays, timers and synchronisation contexts across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/runtime/exception.h"
#include "platform/task/cancellation.h"
#include "platform/task/sync_context.h"
#include "platform/task/task.h"
#include "platform/task/timer.h"

namespace {

using namespace std::chrono_literals;

// Runs the context's queue on the calling thread until done() or a generous limit.
template <class F>
bool DrainUntil(task::QueueSynchronizationContext& ctx, F done) {
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        ctx.Drain();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

task::Task<void> WaitThenRecord(int ms, std::thread::id& resumedOn) {
    co_await task::Delay(ms);
    resumedOn = std::this_thread::get_id();
}

TEST(DelayTest, CompletesOnTheContextOfTheThreadThatBeganIt) {
    auto ctx = std::make_shared<task::QueueSynchronizationContext>();
    auto previous = task::SynchronizationContext::Current();
    task::SynchronizationContext::SetCurrent(ctx);

    std::thread::id resumedOn;
    auto started = std::chrono::steady_clock::now();
    auto t = WaitThenRecord(20, resumedOn);
    EXPECT_FALSE(t.IsCompleted());
    ASSERT_TRUE(DrainUntil(*ctx, [&] { return t.IsCompleted(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 20ms);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());

    task::SynchronizationContext::SetCurrent(previous);
}

TEST(DelayTest, WithoutAContextCompletesOnTheTimerThread) {
    auto previous = task::SynchronizationContext::Current();
    task::SynchronizationContext::SetCurrent(nullptr);
    std::atomic<bool> done{false};
    std::thread::id firedOn;
    auto source = task::Delay(1);
    source.OnCompleted([&] {
        firedOn = std::this_thread::get_id();
        done = true;
    });
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done);
    EXPECT_NE(firedOn, std::this_thread::get_id());
    task::SynchronizationContext::SetCurrent(previous);
}

TEST(OneShotTimerTest, ReArmingReusesTheTimerAndFiresOncePerArm) {
    std::atomic<int> fired{0};
    task::OneShotTimer timer([&] { ++fired; });
    timer.Change(1);
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (fired < 1 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(fired, 1);
    timer.Change(1);
    while (fired < 2 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(fired, 2);
    timer.Change(60'000);
    timer.Disarm();
}

TEST(SynchronizationContextTest, SendFromAnotherThreadRunsOnTheOwnerAndWaits) {
    task::QueueSynchronizationContext ctx;
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    std::thread sender([&] {
        ctx.Send([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    ASSERT_TRUE(DrainUntil(ctx, [&] { return returned.load(); }));
    sender.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(SynchronizationContextTest, PostsFromManyThreadsAllRunOnTheOwner) {
    task::QueueSynchronizationContext ctx;
    std::atomic<int> ran{0};
    std::atomic<bool> offOwner{false};
    auto owner = std::this_thread::get_id();
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i) {
        posters.emplace_back([&] {
            for (int k = 0; k < 100; ++k) {
                ctx.Post([&] {
                    if (std::this_thread::get_id() != owner) offOwner = true;
                    ++ran;
                });
            }
        });
    }
    for (auto& p : posters) p.join();
    EXPECT_EQ(ctx.Drain(), 400u);
    EXPECT_EQ(ran, 400);
    EXPECT_FALSE(offOwner);
}

TEST(SynchronizationContextTest, CloseReleasesAWaitingSender) {
    task::QueueSynchronizationContext ctx;
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        ctx.Send([] {});
        returned = true;
    });
    while (ctx.Pending() == 0) std::this_thread::sleep_for(1ms);
    ctx.Close();
    sender.join();
    EXPECT_TRUE(returned);
}

}  // namespace

namespace {

TEST(DelayTest, CancellingFailsTheWaitAtOnceAndTheTimerNeverCompletesIt) {
    auto ctx = std::make_shared<task::QueueSynchronizationContext>();
    auto previous = task::SynchronizationContext::Current();
    task::SynchronizationContext::SetCurrent(ctx);
    task::CancellationTokenSource source;
    auto t = task::Delay(5, source.Token());
    source.Cancel();
    ASSERT_TRUE(t.IsFaulted());
    try {
        t.GetResult();
        FAIL();
    } catch (const runtime::ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "System.OperationCanceledException");
    }
    // A later wait reuses the pooled source; the first timer must not complete it.
    auto next = task::Delay(60'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ctx->Drain();
    EXPECT_FALSE(next.IsCompleted());
    EXPECT_TRUE(task::Delay(1, source.Token()).IsFaulted());  // cancelled before the call
    task::SynchronizationContext::SetCurrent(previous);
}

}  // namespace
