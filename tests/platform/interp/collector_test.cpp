// The cycle collector on C# compiled by mcs (Cycles.dll): cycle garbage made round after round is
// reclaimed, what frames, static fields and host holders keep is not touched, an instance and its
// adaptor holding each other go together, and collections keep away from other threads'
// interpreted code.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/interp/domain/interp.h"
#include "tests/support/interp_fixture.h"

namespace interp {
namespace {

// Holds its instance through a shared_ptr and says so, as the host's adaptors do.
class HoldingAdaptor final : public runtime::IObject, public IAdaptor {
public:
    explicit HoldingAdaptor(InstancePtr i) : instance(std::move(i)) { ++alive; }
    ~HoldingAdaptor() override { --alive; }
    InstancePtr HotInstance() const override { return instance; }
    void Traverse(const ReferenceVisitor& visit) const override { visit(instance); }
    void ClearReferences() override { instance.reset(); }
    std::string ToString() const override { return "adaptor"; }
    std::string TypeName() const override { return "Test.HoldingAdaptor"; }

    InstancePtr instance;
    static inline int alive = 0;
};

class HoldingAdaptorFactory final : public CrossBindingAdaptor {
public:
    ITypePtr BaseHostType() const override { return base_; }
    ITypePtr AdaptorType() const override { return HostType::Create("Test.HoldingAdaptor"); }
    runtime::Object CreateHostInstance(AppDomain&, const InstancePtr& instance) const override {
        return std::make_shared<HoldingAdaptor>(instance);
    }

private:
    ITypePtr base_ = HostType::Create("HostApi.Behaviour");
};

// A host object that keeps an object without reporting it (a host collection that does not
// implement ITraversable).
class OpaqueHolder final : public runtime::IObject {
public:
    explicit OpaqueHolder(runtime::Object o) : held(std::move(o)) {}
    std::string ToString() const override { return "holder"; }
    std::string TypeName() const override { return "Test.OpaqueHolder"; }
    runtime::Object held;
};

struct Cycles {
    std::shared_ptr<AppDomain> domain = AppDomain::Create();

    Cycles() {
        testsupport::LoadAssemblyFile(*domain,
                                      std::string(QUARN_FIXTURE_ASSEMBLIES) + "/Cycles.dll");
        domain->RegisterCrossBindingAdaptor(std::make_shared<HoldingAdaptorFactory>());
    }
    runtime::Object Call(const char* method, std::vector<runtime::Object> args = {}) {
        return domain->Invoke("Cycles.Rounds", method, nullptr, args);
    }
    int IntCall(const char* method, std::vector<runtime::Object> args = {}) {
        return runtime::Unbox<int32_t>(Call(method, std::move(args))).value_or(-1);
    }
    void OnSafePoint(std::function<void()> fn) {
        domain->SetMethodBody("Cycles.Rounds", "SafePoint", 0,
                              MakeBody([fn = std::move(fn)](Invocation&) {
                                  fn();
                                  return runtime::Object();
                              }));
    }
};

runtime::Object Box(int v) {
    return runtime::Box(int32_t{v});
}

InstancePtr FieldInstance(const InstancePtr& owner, const char* name) {
    return AsInstance(owner->GetField(name));
}

TEST(Collector, CycleRoundsHoldSteadyMemory) {
    Cycles f;
    ASSERT_EQ(f.IntCall("Run", {Box(1)}), 0);  // types, statics and decoded bodies made once
    gc::Collect();
    const size_t base = gc::TrackedCount();
    const int adaptors = HoldingAdaptor::alive;

    // Reference counting alone frees nothing of a round.
    constexpr int kRounds = 100;
    ASSERT_EQ(f.IntCall("Run", {Box(kRounds)}), 0);
    const size_t perRound = (gc::TrackedCount() - base) / kRounds;
    EXPECT_GE(perRound, 20u);
    EXPECT_EQ(HoldingAdaptor::alive - adaptors, kRounds);
    gc::CollectStats stats = gc::Collect();
    EXPECT_TRUE(stats.ran);
    EXPECT_GE(stats.reclaimed, kRounds * (perRound + 1));  // the adaptors too
    EXPECT_EQ(gc::TrackedCount(), base);
    EXPECT_EQ(HoldingAdaptor::alive, adaptors);

    // Collecting at the safe points, the live objects stay within the threshold however many
    // rounds run.
    // (The executor also collects at its own allocation sites; the bound holds either way.)
    size_t peak = 0;
    f.OnSafePoint([&] {
        peak = std::max(peak, gc::TrackedCount());
        gc::MaybeCollect(*f.domain);
    });
    constexpr int kMany = 4000;
    ASSERT_EQ(f.IntCall("Run", {Box(kMany)}), 0);
    const size_t bound = std::max(gc::kMinimumThreshold, 2 * base) + perRound;
    EXPECT_LE(peak, bound);
    EXPECT_LT(4 * bound, kMany * perRound);
    gc::Collect();
    EXPECT_EQ(gc::TrackedCount(), base);
    EXPECT_EQ(HoldingAdaptor::alive, adaptors);
}

TEST(Collector, WhatIsHeldFromOutsideIsKeptWhole) {
    Cycles f;
    // A static field holds a tree.
    f.Call("Keep");
    // Host holders hold one piece each of otherwise unreachable cycles: a leaf of a tree (the rest
    // hangs off its parent link), the closure of a pair, the counter in a pair's array.
    InstancePtr leaf = AsInstance(f.Call("Tree", {nullptr, Box(1), Box(2)}));
    ASSERT_TRUE(leaf);
    leaf = FieldInstance(FieldInstance(leaf, "FirstChild"), "NextSibling");
    InstancePtr closure, counter;
    {
        auto pair = AsInstance(f.Call("Couple", {Box(7)}));
        auto check = std::dynamic_pointer_cast<const Delegate>(
            FieldInstance(pair, "Other")->GetField("Check"));
        ASSERT_TRUE(check);
        closure = AsInstance(check->Target());
        auto items = std::dynamic_pointer_cast<const ManagedArray>(
            AsInstance(f.Call("Couple", {Box(8)}))->GetField("Items"));
        ASSERT_TRUE(items);
        counter = AsInstance(items->Get(2));
    }
    // A boxed struct that points back at its holder, which holds it.
    runtime::Object boxed = f.Call("Boxed", {Box(5)});
    ASSERT_TRUE(leaf && closure && counter && boxed);
    // A host object that does not report what it holds keeps a cycle through itself.
    auto loop = AsInstance(f.Call("Couple", {Box(9)}));
    auto holder = std::make_shared<OpaqueHolder>(loop);
    FieldInstance(loop, "Other")->SetField("Other", runtime::Object(holder));
    std::weak_ptr<Instance> looseEnd = loop;
    loop.reset();
    holder.reset();
    // A running frame holds its own cycles while the host collects from inside the call.
    gc::CollectStats inside;
    f.OnSafePoint([&] { inside = gc::Collect(); });
    EXPECT_EQ(f.IntCall("HeldByFrame"), (4 + 2) + (2 + 2 + 3 + 4) + 3);
    EXPECT_TRUE(inside.ran);
    EXPECT_GT(inside.reclaimed, 0u);

    gc::Collect();
    EXPECT_EQ(f.IntCall("KeptSum"), 13 + 21);
    InstancePtr root = FieldInstance(leaf, "Parent");
    ASSERT_TRUE(root);
    EXPECT_EQ(runtime::Unbox<int32_t>(f.domain->Invoke("Cycles.Node", "Sum", root, {})),
              2 + (2 + 3 + 4));
    InstancePtr a = FieldInstance(closure, "a");
    InstancePtr b = FieldInstance(closure, "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(FieldInstance(a, "Other"), b);
    EXPECT_EQ(FieldInstance(b, "Other"), a);
    auto check = std::dynamic_pointer_cast<const Delegate>(b->GetField("Check"));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Target(), runtime::Object(closure));
    EXPECT_EQ(runtime::Unbox<int32_t>(check->Invoke({})), 7 + 2);
    auto items = std::dynamic_pointer_cast<const ManagedArray>(a->GetField("Items"));
    ASSERT_TRUE(items);
    EXPECT_EQ(items->Get(0), runtime::Object(a));
    f.domain->Invoke("Cycles.Counter", "Raise", counter, {Box(5)});
    EXPECT_EQ(runtime::Unbox<int32_t>(counter->GetField("Total")), 5);
    InstancePtr owner = FieldInstance(AsInstance(boxed), "Back");
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->GetField("Boxed"), boxed);
    EXPECT_EQ(FieldInstance(AsInstance(owner->GetField("Inline")), "Back"), owner);
    EXPECT_EQ(runtime::Unbox<int32_t>(AsInstance(boxed)->GetField("Tag")), 6);
    // Broken on the host side, the cycle goes at the next collection.
    InstancePtr end = looseEnd.lock();
    ASSERT_TRUE(end);
    EXPECT_TRUE(std::dynamic_pointer_cast<const OpaqueHolder>(
        FieldInstance(end, "Other")->GetField("Other")));
    FieldInstance(end, "Other")->SetField("Other", nullptr);
    end.reset();
    EXPECT_FALSE(looseEnd.expired());
    gc::Collect();
    EXPECT_TRUE(looseEnd.expired());
}

TEST(Collector, AnAdaptorAndItsInstanceGoTogether) {
    Cycles f;
    gc::Collect();
    const int adaptors = HoldingAdaptor::alive;
    std::weak_ptr<Instance> weak;
    runtime::Object host;
    {
        InstancePtr actor = f.domain->Instantiate("Cycles.Actor");
        ASSERT_TRUE(actor);
        actor->SetField("Buddy", actor);
        host = actor->CLRInstance();
        weak = actor;
    }
    ASSERT_EQ(HoldingAdaptor::alive, adaptors + 1);
    // Held through its adaptor only (as a component holds it), the instance stays whole.
    gc::Collect();
    InstancePtr actor = HotInstanceOf(host);
    ASSERT_TRUE(actor);
    EXPECT_EQ(FieldInstance(actor, "Buddy"), actor);
    f.domain->Invoke(*actor->Type()->GetMethod("OnHostCall", 0), host, {});
    EXPECT_EQ(runtime::Unbox<int32_t>(actor->GetField("Calls")), 1);
    actor.reset();
    // Held by nothing else, the two go together.
    host.reset();
    EXPECT_FALSE(weak.expired());
    gc::Collect();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(HoldingAdaptor::alive, adaptors);
}

TEST(Collector, CollectsOnlyWhereNoOtherThreadRunsInterpretedCode) {
    Cycles f;
    gc::Collect();
    // Garbage past the threshold, made on a thread that is not the domain's: it does not collect
    // there.
    bool collectedThere = true;
    std::thread maker([&] {
        f.IntCall("Run", {Box(600)});
        collectedThere = gc::MaybeCollect(*f.domain);
    });
    maker.join();
    EXPECT_FALSE(collectedThere);

    // While another thread is inside interpreted code, no collection starts.
    std::mutex m;
    std::condition_variable cv;
    bool inside = false, leave = false;
    f.OnSafePoint([&] {
        std::unique_lock lock(m);
        inside = true;
        cv.notify_all();
        cv.wait(lock, [&] { return leave; });
    });
    std::thread runner([&] { f.IntCall("HeldByFrame"); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return inside; });
    }
    EXPECT_FALSE(gc::Collect().ran);
    EXPECT_FALSE(gc::MaybeCollect(*f.domain));
    {
        std::lock_guard lock(m);
        leave = true;
    }
    cv.notify_all();
    runner.join();
    EXPECT_TRUE(gc::MaybeCollect(*f.domain));
}

TEST(Collector, FreeingALongChainDoesNotRecurse) {
    Cycles f;
    gc::Collect();
    const size_t base = gc::TrackedCount();
    // Links through fields, arrays and delegates, one after the other: a recursive release would
    // take a stack frame or more per link.
    std::weak_ptr<Instance> head = AsInstance(f.Call("Chain", {Box(300000)}));
    EXPECT_TRUE(head.expired());
    EXPECT_EQ(gc::TrackedCount(), base);
}

}  // namespace
}  // namespace interp
