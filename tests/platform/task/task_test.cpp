/*
 * Pins the rules of the coroutine task type: bodies start eagerly, completion runs the
 * continuation inside the completing call, and a task takes one continuation and one outcome. A
 * typical test holds a CompletionSource, starts a coroutine that awaits its task, then completes
 * or drops the source and checks what ran. The pool, the frame yields and the unobserved-exception
 * handler are shared between tests, so the tests that use them drain or reset them.
 */
#include "platform/task/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/exception.h"
#include "tests/support/thrown.h"

namespace {

using task::CompletionSource;
using task::Task;

using testsupport::ThrownType;

// Logs on both sides of the await, so a test sees when the body starts and when it resumes. The
// task is taken by value and lives in the coroutine frame, but the log is a reference and must
// outlive the routine.
Task<int> AddOne(Task<int> t, std::vector<std::string>& log) {
    log.push_back("before await");
    int v = co_await t;
    log.push_back("after await " + std::to_string(v));
    co_return v + 1;
}

TEST(TaskTest, CompletingRunsTheContinuationInsideTheCompletingCall) {
    std::vector<std::string> log;
    CompletionSource<int> source;
    Task<int> outer = AddOne(source.GetTask(), log);
    // Eager start: the body ran up to its first suspension inside the call.
    ASSERT_EQ(log, std::vector<std::string>{"before await"});
    EXPECT_FALSE(outer.IsCompleted());

    // Resumes AddOne on this very stack: it logs 41, returns 42 and completes outer before
    // SetResult comes back.
    source.SetResult(41);
    log.push_back("SetResult returned");
    EXPECT_EQ(log,
              (std::vector<std::string>{"before await", "after await 41", "SetResult returned"}));
    ASSERT_TRUE(outer.IsCompleted());
    EXPECT_EQ(outer.GetResult(), 42);
}

TEST(TaskTest, AwaitingACompletedTaskGoesOnWithoutSuspending) {
    std::vector<std::string> log;
    Task<int> outer = AddOne(task::FromResult(1), log);
    EXPECT_TRUE(outer.IsCompleted());
    EXPECT_EQ(outer.GetResult(), 2);
}

TEST(TaskTest, CompletingTwiceIsAnInvalidOperation) {
    CompletionSource<int> source;
    source.SetResult(1);
    EXPECT_EQ(ThrownType([&] { source.SetResult(2); }), "System.InvalidOperationException");
    // The Try form reports the refusal as false where SetResult throws; the first value, 1, stays
    // in both cases.
    EXPECT_FALSE(source.TrySetResult(3));
    EXPECT_EQ(ThrownType([&] {
                  source.SetException(std::make_exception_ptr(std::runtime_error("late")));
              }),
              "System.InvalidOperationException");
    EXPECT_EQ(source.GetTask().GetResult(), 1);

    CompletionSource<void> done;
    done.SetResult();
    EXPECT_EQ(ThrownType([&] { done.SetResult(); }), "System.InvalidOperationException");
}

TEST(TaskTest, ASecondContinuationIsRefused) {
    CompletionSource<void> source;
    auto t = source.GetTask();
    t.OnCompleted([] {});
    EXPECT_EQ(ThrownType([&] { t.OnCompleted([] {}); }), "System.InvalidOperationException");
    // The refused second callback leaves the source usable, so it can still be completed.
    source.SetResult();
}

TEST(TaskTest, ReadingAPendingResultIsAnInvalidOperation) {
    CompletionSource<int> source;
    // Reading too early throws at once; it does not block until a result arrives.
    EXPECT_EQ(ThrownType([&] { (void)source.GetTask().GetResult(); }),
              "System.InvalidOperationException");
}

Task<void> Throws() {
    throw std::runtime_error("boom");
    // Never reached, but its presence makes this function a coroutine. Without it the exception
    // would leave the call itself and not be stored in the task.
    co_return;
}

// The awaited failure is rethrown at the co_await and caught in the body, so this routine's own
// task ends normally and only the text in caught tells of it. An exception of another type would
// pass the handler.
Task<void> AwaitsAndCatches(Task<void> t, std::string& caught) {
    try {
        co_await t;
    } catch (const std::runtime_error& e) {
        caught = e.what();
    }
}

TEST(TaskTest, AFailureReachesTheAwaiter) {
    std::string caught;
    CompletionSource<void> source;
    auto t = AwaitsAndCatches(source.GetTask(), caught);
    source.SetException(std::make_exception_ptr(std::runtime_error("bad bytes")));
    EXPECT_EQ(caught, "bad bytes");
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_FALSE(t.IsFaulted());

    // The throw happens inside this call because of the eager start, yet it stays in the task
    // until GetResult rethrows it.
    auto failed = Throws();
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_THROW(failed.GetResult(), std::runtime_error);
}

TEST(TaskTest, APooledSourceReturnsToThePoolWhenItsResultIsRead) {
    // Drain whatever other tests left so the count is ours.
    std::vector<CompletionSource<std::string>> held;
    while (CompletionSource<std::string>::PoolCount() > 0) {
        held.push_back(CompletionSource<std::string>::Pooled());
    }
    auto source = CompletionSource<std::string>::Pooled();
    auto t = source.GetTask();
    source.SetResult("asset");
    EXPECT_EQ(CompletionSource<std::string>::PoolCount(), 0u);  // completed, not yet read
    // Reading the result, not completing the source, is what returns it to the pool: the count
    // goes from 0 to 1 here.
    EXPECT_EQ(t.GetResult(), "asset");
    EXPECT_EQ(CompletionSource<std::string>::PoolCount(), 1u);

    // The stale task may not see the next user's result.
    auto reused = CompletionSource<std::string>::Pooled();
    // The fall from 1 to 0 shows that reused took the pooled state that source and t were made
    // for, so both old handles must now be refused.
    EXPECT_EQ(CompletionSource<std::string>::PoolCount(), 0u);
    EXPECT_EQ(ThrownType([&] { (void)t.GetResult(); }), "System.InvalidOperationException");
    EXPECT_FALSE(reused.IsCompleted());
    EXPECT_EQ(ThrownType([&] { source.SetResult("late"); }), "System.InvalidOperationException");
    reused.SetResult("next");
    EXPECT_EQ(reused.GetTask().GetResult(), "next");
}

// Collects the messages of exceptions that reach the unobserved handler. The handler captures
// this, so TearDown has to remove it before the fixture is gone.
class UnobservedHook : public ::testing::Test {
protected:
    void SetUp() override {
        task::SetUnobservedExceptionHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                seen.push_back(ex.what());
            }
        });
    }
    void TearDown() override { task::SetUnobservedExceptionHandler(nullptr); }
    std::vector<std::string> seen;
};

Task<void> FailsAfter(Task<void> gate) {
    co_await gate;
    throw std::runtime_error("download chain failed");
}

TEST_F(UnobservedHook, AFailingFireAndForgetTaskReachesTheHook) {
    CompletionSource<void> gate;
    task::Forget(FailsAfter(gate.GetTask()));
    EXPECT_TRUE(seen.empty());
    // The routine resumes and throws inside this call, and the handler runs before it returns, so
    // seen can be checked right away.
    gate.SetResult();
    EXPECT_EQ(seen, std::vector<std::string>{"download chain failed"});

    task::Forget(Throws());  // failed before Forget saw it
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(UnobservedHook, ASucceedingFireAndForgetTaskReportsNothing) {
    CompletionSource<void> gate;
    task::Forget(AwaitsAndCatches(gate.GetTask(), *std::make_unique<std::string>()));
    gate.SetResult();
    EXPECT_TRUE(seen.empty());
}

// Needs one ResumeFrameYields call for each frame. The counter is a reference and must outlive the
// routine.
Task<int> CountFrames(int frames, int& resumed) {
    for (int i = 0; i < frames; ++i) {
        co_await task::NextFrame();
        ++resumed;
    }
    co_return resumed;
}

TEST(TaskTest, NextFrameResumesOncePerFrameCall) {
    int resumed = 0;
    // Trace for two frames: this call stops at the first yield with resumed at 0, the first
    // ResumeFrameYields makes it 1 and queues another yield, and the second makes it 2 and lets
    // the routine return.
    auto t = CountFrames(2, resumed);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(task::ResumeFrameYields(), 1u);  // the re-yield inside waits for the next call
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(task::PendingFrameYields(), 1u);
    task::ResumeFrameYields();
    EXPECT_EQ(resumed, 2);
    EXPECT_EQ(t.GetResult(), 2);
    EXPECT_EQ(task::PendingFrameYields(), 0u);
}

// A routine destroyed while it waits (an engine reset) lets go of what waits on it, also of a
// continuation that holds the routine's own task, as task::Forget's does (under the leak
// checker, the forgotten one below is the case that matters).
TEST(TaskTest, ARoutineDestroyedWhileWaitingReleasesItsContinuation) {
    int resumed = 0;
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    {
        auto t = CountFrames(1, resumed);
        // The continuation owns t, and t's routine keeps the continuation, a cycle that reference
        // counts alone would not end. The lambda is now the sole owner of held, so watch expires
        // exactly when the continuation is freed.
        t.OnCompleted([t, held = std::move(held)] { (void)t; });
    }
    task::Forget(CountFrames(1, resumed));
    EXPECT_FALSE(watch.expired());
    // Destroys both waiting routines without resuming them, so resumed stays 0.
    task::DropFrameYields();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(task::PendingFrameYields(), 0u);
}

// The by-value held lives in the coroutine frame, so a weak pointer to it expires when the frame
// is destroyed; resumed tells whether the body got past the gate.
Task<void> AwaitsHolding(Task<void> gate, std::shared_ptr<int> held, bool& resumed) {
    co_await gate;
    resumed = true;
    (void)held;
}

// A source dropped without completing its task (queued work thrown away) lets go of the routine
// waiting on it, and of that routine's own waiter in turn; a source still held keeps them.
TEST(TaskTest, ASourceDroppedUncompletedReleasesTheRoutinesWaitingOnIt) {
    bool innerResumed = false, outerResumed = false;
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    std::optional<CompletionSource<void>> source(std::in_place);
    auto keep = *source;  // a second copy: the source lives while either does
    // The closure is a temporary that dies with this statement while its coroutine waits on. The
    // lambda therefore captures nothing, and what the body needs comes in as parameters.
    auto outer = [](Task<void> inner, bool& resumed) -> Task<void> {
        co_await inner;
        resumed = true;
    }(AwaitsHolding(source->GetTask(), std::move(held), innerResumed), outerResumed);
    source.reset();
    EXPECT_FALSE(watch.expired());
    // Assigning a new source drops the last handle on the old one. The inner routine's frame goes,
    // and held with it; outer can never complete after this.
    keep = CompletionSource<void>();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(innerResumed);
    EXPECT_FALSE(outerResumed);
    EXPECT_FALSE(outer.IsCompleted());

    // Completed sources and pooled ones that were read and reused are left alone.
    auto pooled = CompletionSource<void>::Pooled();
    bool pooledResumed = false;
    auto waits = AwaitsHolding(pooled.GetTask(), nullptr, pooledResumed);
    pooled.SetResult();
    EXPECT_TRUE(pooledResumed);
    EXPECT_TRUE(waits.IsCompleted());
}

TEST(TaskTest, WhenAllWaitsForEveryTaskAndReportsTheFirstFailure) {
    CompletionSource<void> a, b, c;
    auto all = task::WhenAll({a.GetTask(), b.GetTask(), c.GetTask()});
    // Tasks finish in the order c, b, a, yet a's failure is the one reported: first means first in
    // the list, not in time. The combined task also stays pending after b has failed, because a is
    // still open.
    c.SetResult();
    b.SetException(std::make_exception_ptr(std::runtime_error("second")));
    EXPECT_FALSE(all.IsCompleted());
    a.SetException(std::make_exception_ptr(std::runtime_error("first")));
    ASSERT_TRUE(all.IsFaulted());
    try {
        all.GetResult();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
}

}  // namespace
