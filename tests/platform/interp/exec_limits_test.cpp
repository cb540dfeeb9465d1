// The executor at its limits: recursion without end stops in a managed StackOverflowException at
// a bounded depth (through interpreted calls, delegates and host code alike), and several threads
// run the interpreted methods of one domain at once.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "platform/interp/domain/executor.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "tests/support/interp_fixture.h"
#include "tests/support/thrown.h"

namespace interp {
namespace {

std::shared_ptr<AppDomain> LoadShapes() {
    return testsupport::DomainWith(QUARN_EXEC_SHAPES);
}

runtime::ExceptionPtr Caught(const std::function<void()>& fn) {
    return testsupport::Thrown(fn);
}

int32_t Reached(AppDomain& domain) {
    auto& deep = static_cast<const ILType&>(*domain.GetType("ExecShapes.Deep"));
    return *runtime::Unbox<int32_t>(deep.StaticInstance()->GetField("Reached"));
}

TEST(ExecLimits, EndlessRecursionEndsInAStackOverflowAtABoundedDepth) {
    auto domain = LoadShapes();
    for (const char* method : {"Down", "Indirect"}) {
        SCOPED_TRACE(method);
        int32_t depth = 0;
        for (int round = 0; round < 2; ++round) {
            auto e = Caught([&] {
                domain->Invoke("ExecShapes.Deep", method, nullptr, {runtime::Box(int32_t{0})});
            });
            ASSERT_TRUE(e);
            EXPECT_EQ(e->TypeName(), "System.StackOverflowException") << e->Message();
            // Deep enough for real programs; the same depth again: the overflow left no frames.
            EXPECT_GT(Reached(*domain), 1000);
            if (round == 1) {
                EXPECT_EQ(Reached(*domain), depth);
            }
            depth = Reached(*domain);
        }
    }
    // Interpreted code that catches the overflow of a deeper call goes on, and so does the domain.
    EXPECT_EQ(runtime::Unbox<int32_t>(domain->Invoke("ExecShapes.Deep", "Recover", nullptr,
                                                     {runtime::Box(int32_t{0})})),
              -1);
    EXPECT_EQ(runtime::Unbox<int32_t>(
                  domain->Invoke("ExecShapes.Work", "Fib", nullptr, {runtime::Box(int32_t{10})})),
              55);
}

TEST(ExecLimits, ABodyThatOnlyReturnsIsACallLikeAnyOther) {
    auto domain = LoadShapes();
    EXPECT_EQ(domain->Invoke("ExecShapes.Deep", "Nothing", nullptr, {}), nullptr);
    // Under a step limit it counts as one: at zero it raises, with one left it runs.
    for (int64_t steps : {0, 1}) {
        SCOPED_TRACE(steps);
        SetStepLimitForTesting(steps);
        auto e = Caught([&] { domain->Invoke("ExecShapes.Deep", "Nothing", nullptr, {}); });
        SetStepLimitForTesting(-1);
        if (steps == 0) {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->TypeName(), "System.OperationCanceledException") << e->Message();
        } else {
            EXPECT_FALSE(e) << e->Message();
        }
    }
}

TEST(ExecLimits, EndlesslyDeeperGenericInstancesEndInATypeLoadException) {
    // Each call makes an instance one level deeper or twice as wide: the domain refuses one at a
    // bounded nesting or name length, and the exception reaches the caller as a managed one.
    struct Case {
        const char* method;
        int32_t deeperThan;
    };
    auto domain = LoadShapes();
    auto& nesting = static_cast<const ILType&>(*domain->GetType("ExecShapes.Nesting"));
    for (const Case& c : {Case{"Deeper", 100}, Case{"Wider", 8}}) {
        SCOPED_TRACE(c.method);
        auto def = nesting.GetMethod(c.method);
        ASSERT_TRUE(def);
        auto method = def->MakeGenericMethod({domain->GetType("System.Int32")});
        for (int round = 0; round < 2; ++round) {
            auto e = Caught([&] { domain->Invoke(*method, nullptr, {runtime::Box(int32_t{0})}); });
            ASSERT_TRUE(e);
            EXPECT_EQ(e->TypeName(), "System.TypeLoadException") << e->Message();
            EXPECT_GT(*runtime::Unbox<int32_t>(nesting.StaticInstance()->GetField("Reached")),
                      c.deeperThan);
        }
    }
    EXPECT_EQ(runtime::TextOf(domain->Invoke("ExecShapes.Nesting", "Shallow", nullptr, {})),
              "Cell`1");
}

TEST(ExecLimits, AnArrayLongerThanAnyIsOutOfMemory) {
    auto domain = LoadShapes();
    auto e = Caught([&] {
        domain->Invoke("ExecShapes.Deep", "Huge", nullptr, {runtime::Box(int64_t{1} << 40)});
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "System.OutOfMemoryException") << e->Message();
    EXPECT_EQ(runtime::Unbox<int32_t>(
                  domain->Invoke("ExecShapes.Deep", "Huge", nullptr, {runtime::Box(int64_t{3})})),
              3);
}

TEST(ExecLimits, RecursionThroughHostCodeEndsInAStackOverflow) {
    // Deep.Through calls a host delegate whose host method calls Deep.Through again: each round
    // nests the run loop inside host code on the native stack. Deep.Mixed recurses in
    // interpreted code a thousand calls deep between two rounds through the host.
    struct Case {
        const char* method;
        int32_t deeperThan;
    };
    for (const Case& c : {Case{"Through", 20}, Case{"Mixed", 2000}}) {
        SCOPED_TRACE(c.method);
        auto domain = LoadShapes();
        AppDomain* d = domain.get();
        runtime::Object back;
        const runtime::Object* backRef = &back;
        const std::string method = c.method;
        auto host = HostType::Create("ExecTests.Bounce");
        IMethodPtr bounce = host->AddMethod(
            {.name = "Back",
             .parameters = {{"n", "System.Int32"}},
             .returnType = "System.Int32",
             .isStatic = true,
             .implementation = [d, backRef, method](Interpreter&, Slot* esp, ManagedObjects&,
                                                    const IMethod&, bool) {
                 int32_t n = esp[-1].value;
                 runtime::Object r =
                     d->Invoke("ExecShapes.Deep", method, nullptr, {*backRef, runtime::Box(n)});
                 esp[-1] = Slot::Int(*runtime::Unbox<int32_t>(r));
                 return esp;
             }});
        DelegateSignature sig{true, {"System.Int32"}, "System.Int32"};
        back = std::make_shared<Delegate>(sig, domain, bounce, nullptr,
                                          "System.Func`2<System.Int32,System.Int32>");
        for (int round = 0; round < 2; ++round) {
            auto e = Caught([&] {
                domain->Invoke("ExecShapes.Deep", c.method, nullptr,
                               {back, runtime::Box(int32_t{0})});
            });
            ASSERT_TRUE(e);
            EXPECT_EQ(e->TypeName(), "System.StackOverflowException") << e->Message();
            EXPECT_GT(Reached(*domain), c.deeperThan);
        }
        EXPECT_EQ(runtime::Unbox<int32_t>(domain->Invoke("ExecShapes.Work", "Fib", nullptr,
                                                         {runtime::Box(int32_t{10})})),
                  55);
    }
}

TEST(ExecLimits, ThreadsRunOneDomainAtOnce) {
    // What each call answers, from a domain of its own.
    constexpr int kThreads = 6;
    constexpr int kRounds = 20;
    std::vector<int64_t> expected;
    int64_t spun = 0;
    {
        auto reference = LoadShapes();
        for (int t = 0; t < kThreads; ++t) {
            expected.push_back(*runtime::Unbox<int64_t>(
                reference->Invoke("ExecShapes.Work", "Mix", nullptr, {runtime::Box(int32_t{t})})));
        }
        spun = *runtime::Unbox<int64_t>(
            reference->Invoke("ExecShapes.Work", "Spin", nullptr, {runtime::Box(int32_t{50})}));
    }
    // A fresh domain: its first lookups, decodings and type initialisations happen on all
    // threads at once.
    auto domain = LoadShapes();
    std::latch start(kThreads);
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            try {
                for (int round = 0; round < kRounds; ++round) {
                    if (!domain->GetType("ExecShapes.Node") || !domain->GetType("System.Int32")) {
                        failures[t] = "a type went missing";
                        return;
                    }
                    (void)domain->TypeIndexOf(*domain->GetType("ExecShapes.HeavyNode"));
                    auto mix = runtime::Unbox<int64_t>(domain->Invoke(
                        "ExecShapes.Work", "Mix", nullptr, {runtime::Box(int32_t{t})}));
                    auto fib = runtime::Unbox<int32_t>(domain->Invoke(
                        "ExecShapes.Work", "Fib", nullptr, {runtime::Box(int32_t{12})}));
                    auto spin = runtime::Unbox<int64_t>(domain->Invoke(
                        "ExecShapes.Work", "Spin", nullptr, {runtime::Box(int32_t{50})}));
                    if (!mix || *mix != expected[t] || !fib || *fib != 144 || !spin ||
                        *spin != spun) {
                        failures[t] = "round " + std::to_string(round) + " answered wrong";
                        return;
                    }
                }
            } catch (const runtime::ManagedError& e) {
                failures[t] = e.exception()->TypeName() + ": " + e.exception()->Message();
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace
}  // namespace interp
