// Interpreted async methods suspended on host tasks: the continuation runs when the host
// completes the task (inside the completion), with the state machine's locals intact, and a
// host failure reaches the interpreted catch.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/interp/corlib/corlib_tasks.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "platform/task/sync_context.h"
#include "tests/support/interp_fixture.h"

namespace interp {
namespace {

class AsyncTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::LoadAssemblyFile(*domain, QUARN_ASYNC_SHAPES); }

    // Reads the static Log list of the interpreted Flow class through the type's static instance
    // and turns each entry into text.
    std::vector<std::string> Log() {
        auto& flow = static_cast<const ILType&>(*domain->GetType("AsyncShapes.Flow"));
        std::vector<std::string> out;
        for (const auto& o : Enumerate(flow.StaticInstance()->GetField("Log")))
            out.push_back(o->ToString());
        return out;
    }

    // Reads the list through its interpreted get_Count and get_Item methods. If the count cannot
    // be unboxed it is taken as 0, which gives an empty result.
    std::vector<runtime::Object> Enumerate(const runtime::Object& list) {
        auto count = runtime::Unbox<int32_t>(Member(list, "get_Count"));
        std::vector<runtime::Object> out;
        ITypePtr t = domain->GetType(list->TypeName());
        for (int32_t i = 0; i < count.value_or(0); ++i)
            out.push_back(domain->Invoke(*t->GetMethod("get_Item", 1), list, {runtime::Box(i)}));
        return out;
    }

    // Finds the type by the object's runtime name and calls a method without parameters on it. A
    // missing type or method marks the test as failed but lets it run on, with null as the result.
    runtime::Object Member(const runtime::Object& self, const std::string& name) {
        ITypePtr t = domain->GetType(self->TypeName());
        EXPECT_TRUE(t) << self->TypeName();
        IMethodPtr m = t ? t->GetMethod(name, 0) : nullptr;
        EXPECT_TRUE(m) << name;
        return m ? domain->Invoke(*m, self, {}) : nullptr;
    }

    bool Completed(const runtime::Object& task) {
        return runtime::Unbox<bool>(Member(task, "get_IsCompleted")).value_or(false);
    }

    std::shared_ptr<AppDomain> domain = AppDomain::Create();
};

TEST_F(AsyncTest, ContinuationRunsWhenTheHostCompletesTheTask) {
    struct Case {
        bool fail;
        std::vector<std::string> log;
        std::string result;
    };
    const Case cases[] = {
        {false, {"before 8", "after 8"}, "outer 9"},
        {true, {"before 8"}, "caught host failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail ? "failure" : "success");
        // The log is a static field, so a fresh domain keeps the first case's entries out of the
        // second. The assembly must then be loaded again, hence the direct call to SetUp.
        domain = AppDomain::Create();
        SetUp();
        task::CompletionSource<void> source;
        runtime::Object outer =
            domain->Invoke("AsyncShapes.Flow", "Outer", nullptr, {TaskOf(source.GetTask())});
        ASSERT_TRUE(outer);
        // Outer runs on the calling thread up to its first await before Invoke returns, so this
        // entry is there although the task is still open.
        EXPECT_EQ(Log(), std::vector<std::string>{"before 8"});
        EXPECT_FALSE(Completed(outer));
        EXPECT_EQ(runtime::Unbox<int32_t>(Member(outer, "get_Status")), 1);  // waiting

        if (c.fail) {
            source.SetException(std::make_exception_ptr(runtime::ManagedError(
                runtime::MakeException("System.ArgumentException", "host failed"))));
        } else {
            source.SetResult();
        }
        // Nothing is pumped or waited for after the completion: the continuation has to have run
        // inside SetResult or SetException. After a failure "after 8" is missing, because the
        // await throws before that step.
        EXPECT_EQ(Log(), c.log);
        ASSERT_TRUE(Completed(outer));
        EXPECT_EQ(Member(outer, "get_Result")->ToString(), c.result);
    }
}

TEST_F(AsyncTest, AnAsyncVoidFailureLeavesThroughTheCompletionAfterTheOtherContinuations) {
    task::CompletionSource<void> source;
    runtime::Object wait = TaskOf(source.GetTask());
    // Fire and Outer wait on the same task, so the final check shows that Fire's failure does not
    // cost Outer its continuation.
    domain->Invoke("AsyncShapes.Flow", "Fire", nullptr, {wait});
    runtime::Object outer = domain->Invoke("AsyncShapes.Flow", "Outer", nullptr, {wait});
    runtime::ExceptionPtr error;
    // SetResult itself is expected to throw. If it does not, the pointer stays null and the
    // assertion below stops the test.
    try {
        source.SetResult();
    } catch (const runtime::ManagedError& e) {
        error = e.exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->TypeName(), "System.InvalidOperationException");
    EXPECT_EQ(error->Message(), "nobody awaits 1");
    EXPECT_EQ(Member(outer, "get_Result")->ToString(), "outer 9");
}

TEST_F(AsyncTest, DelayResumesOnTheContextOfTheThreadThatAwaited) {
    auto context = std::make_shared<task::QueueSynchronizationContext>();
    // Must be current before Sleeps is invoked, because the await picks up the context of the
    // thread it suspends on.
    task::SynchronizationContext::SetCurrent(context);
    runtime::Object sleeps =
        domain->Invoke("AsyncShapes.Flow", "Sleeps", nullptr, {runtime::Box(int32_t{1})});
    EXPECT_EQ(Log(), std::vector<std::string>{"sleeping"});
    // The timer posts the completion; only a drain on this thread runs the continuation.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Blocks only when a drain found nothing to run, and gives up after 30 seconds so that a lost
    // wake-up fails the test instead of hanging it.
    while (!Completed(sleeps) && std::chrono::steady_clock::now() < bound) {
        if (context->Drain() == 0)
            (void)context->WaitForPosted(bound - std::chrono::steady_clock::now());
    }
    // Cleared ahead of the assertion, so that an early exit does not leave this context installed
    // for later tests on the thread.
    task::SynchronizationContext::SetCurrent(nullptr);
    ASSERT_TRUE(Completed(sleeps));
    EXPECT_EQ((std::vector<std::string>{"sleeping", "woke"}), Log());
    EXPECT_EQ(runtime::Unbox<int32_t>(Member(sleeps, "get_Result")), 1);
}

}  // namespace
}  // namespace interp
