// Delays, timers and synchronisation contexts across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/runtime/exception.h"
#include "platform/task/cancellation.h"
#include "platform/task/clock.h"
#include "platform/task/sync_context.h"
#include "platform/task/task.h"
#include "platform/task/timer.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kFailureBound = 30s;

// Runs the context's queue on the calling thread, each time work arrives, until done(); false
// when nothing arrives within the failure bound.
template <class F>
bool DrainUntil(task::QueueSynchronizationContext& ctx, F done) {
    auto limit = std::chrono::steady_clock::now() + kFailureBound;
    while (!done()) {
        if (!ctx.WaitForPosted(limit - std::chrono::steady_clock::now())) return false;
        ctx.Drain();
    }
    return true;
}

// Installs a manual clock for the test's lifetime; the timers read it.
class ManualTime {
public:
    ManualTime() { task::SetClock(clock_); }
    ~ManualTime() { task::SetClock(nullptr); }
    void Step(std::chrono::milliseconds ms) { clock_->Advance(ms.count() / 1000.0); }
    double Now() const { return clock_->Now(); }

private:
    std::shared_ptr<task::ManualClock> clock_ = std::make_shared<task::ManualClock>();
};

// Counts raises from any thread; a test waits for a count. Raise notifies under the lock, so a
// test that saw its count and ended cannot destroy the signal while it is still notified.
class Signal {
public:
    void Raise() {
        std::lock_guard l(lock_);
        ++count_;
        raised_.notify_all();
    }
    bool WaitFor(int count) {
        std::unique_lock l(lock_);
        return raised_.wait_for(l, kFailureBound, [&] { return count_ >= count; });
    }
    int Count() {
        std::lock_guard l(lock_);
        return count_;
    }

private:
    std::mutex lock_;
    std::condition_variable raised_;
    int count_ = 0;
};

task::Task<void> WaitThenRecord(int ms, std::thread::id& resumedOn) {
    co_await task::Delay(ms);
    resumedOn = std::this_thread::get_id();
}

TEST(DelayTest, CompletesOnTheContextOfTheThreadThatBeganIt) {
    auto ctx = std::make_shared<task::QueueSynchronizationContext>();
    auto previous = task::SynchronizationContext::Current();
    task::SynchronizationContext::SetCurrent(ctx);
    ManualTime time;

    std::thread::id resumedOn;
    auto t = WaitThenRecord(20, resumedOn);
    time.Step(19ms);
    ctx->Drain();
    EXPECT_FALSE(t.IsCompleted());
    time.Step(1ms);
    ASSERT_TRUE(DrainUntil(*ctx, [&] { return t.IsCompleted(); }));
    EXPECT_EQ(resumedOn, std::this_thread::get_id());

    task::SynchronizationContext::SetCurrent(previous);
}

TEST(DelayTest, WithoutAContextCompletesOnTheTimerThread) {
    auto previous = task::SynchronizationContext::Current();
    task::SynchronizationContext::SetCurrent(nullptr);
    Signal done;
    std::thread::id firedOn;
    auto source = task::Delay(1);
    source.OnCompleted([&] {
        firedOn = std::this_thread::get_id();
        done.Raise();
    });
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_NE(firedOn, std::this_thread::get_id());
    task::SynchronizationContext::SetCurrent(previous);
}

TEST(OneShotTimerTest, ReArmingReusesTheTimerAndFiresOncePerArm) {
    ManualTime time;
    Signal fired;
    task::OneShotTimer timer([&] { fired.Raise(); });
    timer.Change(1);
    time.Step(1ms);
    ASSERT_TRUE(fired.WaitFor(1));
    timer.Change(1);
    time.Step(1ms);
    ASSERT_TRUE(fired.WaitFor(2));
    timer.Change(60'000);
    timer.Disarm();
    time.Step(60'000ms);
    // A shot behind the disarmed one shows the timer thread has passed its due time.
    Signal later;
    task::OneShotTimer behind([&] { later.Raise(); });
    behind.Change(0);
    ASSERT_TRUE(later.WaitFor(1));
    EXPECT_EQ(fired.Count(), 2);
}

TEST(OneShotTimerTest, ShotsFireInDueOrderAsTheClockSteps) {
    ManualTime time;
    std::mutex lock;
    std::vector<int> order;
    Signal fired;
    std::vector<std::unique_ptr<task::OneShotTimer>> timers;
    for (int due : {30, 10, 20}) {
        timers.push_back(std::make_unique<task::OneShotTimer>([&, due] {
            {
                std::lock_guard l(lock);
                order.push_back(due);
            }
            fired.Raise();
        }));
        timers.back()->Change(due);
    }
    time.Step(10ms);
    ASSERT_TRUE(fired.WaitFor(1));
    time.Step(20ms);
    ASSERT_TRUE(fired.WaitFor(3));
    std::lock_guard l(lock);
    EXPECT_EQ(order, (std::vector<int>{10, 20, 30}));
}

TEST(OneShotTimerTest, AShotKeepsTheTimeItHadLeftWhenAnotherClockIsInstalled) {
    Signal fired;
    task::OneShotTimer timer([&] { fired.Raise(); });
    timer.Change(60'000);  // armed on the steady clock
    ManualTime time;
    time.Step(59'999ms);
    Signal probe;
    task::OneShotTimer behind([&] { probe.Raise(); });
    behind.Change(0);
    ASSERT_TRUE(probe.WaitFor(1));
    EXPECT_EQ(fired.Count(), 0);
    time.Step(1ms);
    ASSERT_TRUE(fired.WaitFor(1));
}

TEST(SynchronizationContextTest, SendFromAnotherThreadRunsOnTheOwnerAndWaits) {
    task::QueueSynchronizationContext ctx;
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    std::thread sender([&] {
        ctx.Send([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    // The work runs inside a drain here; the sender returns only after that.
    EXPECT_TRUE(DrainUntil(ctx, [&] { return ranOn != std::thread::id(); }));
    sender.join();
    EXPECT_TRUE(returned);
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
    ASSERT_TRUE(ctx.WaitForPosted(kFailureBound));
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
    ManualTime time;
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
    time.Step(30ms);
    // A wait due at this step posts behind anything the cancelled timer would have posted.
    auto probe = task::Delay(30);
    time.Step(30ms);
    ASSERT_TRUE(DrainUntil(*ctx, [&] { return probe.IsCompleted(); }));
    EXPECT_FALSE(next.IsCompleted());
    EXPECT_TRUE(task::Delay(1, source.Token()).IsFaulted());  // cancelled before the call
    task::SynchronizationContext::SetCurrent(previous);
}

}  // namespace
