// Vector addition in interpreted calls: through the Vector3 binder (operands and result unboxed
// in slots; the call, and the binder's handler alone) against the general path for host calls
// (operands boxed into objects, the result boxed and pushed as an object), and the plain C++
// addition as the floor.
#include <benchmark/benchmark.h>

#include "host/binders/BoundValueTypes.h"
#include "host/binders/Vector3Binder.h"
#include "platform/interp/domain/interp.h"

namespace {

using engine::Vector3;
using interp::Slot;

void BM_PlainAddition(benchmark::State& state) {
    Vector3 a{1, 2, 3}, b{4, 5, 6};
    for (auto _ : state) {
        Vector3 r = a + b;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PlainAddition);

// A domain with the Vector3 binder and an interpreter over it, made in that order.
struct BoundVector3 {
    static interp::ITypePtr Bind(interp::AppDomain& on) {
        Quarn::Core::Vector3HostType();
        interp::ITypePtr v3 = on.GetType(Quarn::Core::kVector3TypeName);
        on.RegisterValueTypeBinder(v3, std::make_shared<Vector3Binder>());
        return v3;
    }
    // Both operands pushed unboxed from the stack base; answers the stack pointer above them.
    Slot* PushOperands() {
        Slot* esp = binder->PushVector3({1, 2, 3}, intp, intp.StackBase(), intp.Objects());
        return binder->PushVector3({4, 5, 6}, intp, esp, intp.Objects());
    }

    std::shared_ptr<interp::AppDomain> domain = interp::AppDomain::Create();
    interp::ITypePtr type = Bind(*domain);
    interp::IMethodPtr add = type->GetDeclaredMethod("op_Addition", {"Vector3", "Vector3"});
    interp::Interpreter intp{*domain};
    Vector3Binder* binder = static_cast<Vector3Binder*>(domain->FindValueTypeBinder(*type));
};

void BM_BinderAddition(benchmark::State& state) {
    BoundVector3 bound;
    Slot* base = bound.intp.StackBase();
    for (auto _ : state) {
        bound.intp.Call(*bound.add, bound.PushOperands());
        benchmark::DoNotOptimize(base->value);
        bound.intp.Free(base);
    }
}
BENCHMARK(BM_BinderAddition);

// The binder's handler alone, found once: what the binder itself costs, without the domain's
// look-up of the redirection on each call (which depends on where the method descriptors lie).
void BM_BinderAdditionHandler(benchmark::State& state) {
    BoundVector3 bound;
    const interp::RedirectionHandler& handler = *bound.domain->FindRedirection(*bound.add);
    Slot* base = bound.intp.StackBase();
    for (auto _ : state) {
        handler(bound.intp, bound.PushOperands(), bound.intp.Objects(), *bound.add, false);
        benchmark::DoNotOptimize(base->value);
        bound.intp.Free(base);
    }
}
BENCHMARK(BM_BinderAdditionHandler);

// The general path: a host method whose implementation converts its operands to objects and
// pushes its result boxed.
void BM_BoxedAddition(benchmark::State& state) {
    auto domain = interp::AppDomain::Create();
    auto type = interp::HostType::Create("Bench.Vector3", {.isValueType = true});
    interp::IMethodPtr add = type->AddMethod(
        {.name = "op_Addition",
         .parameters = {{"a", "Bench.Vector3"}, {"b", "Bench.Vector3"}},
         .returnType = "Bench.Vector3",
         .isStatic = true,
         .implementation = [](interp::Interpreter& intp, Slot* esp, interp::ManagedObjects&,
                              const interp::IMethod&, bool) {
             runtime::Object b = intp.ToObject(esp - 1);
             intp.Free(esp - 1);
             runtime::Object a = intp.ToObject(esp - 2);
             intp.Free(esp - 2);
             Vector3 r = *interp::UnboxValue<Vector3>(a) + *interp::UnboxValue<Vector3>(b);
             return intp.PushObject(esp - 2, interp::BoxValue(r, "Bench.Vector3"), true);
         }});
    domain->RegisterHostType(type);
    interp::Interpreter intp(*domain);
    Slot* base = intp.StackBase();
    for (auto _ : state) {
        Slot* esp =
            intp.PushObject(base, interp::BoxValue(Vector3{1, 2, 3}, "Bench.Vector3"), true);
        esp = intp.PushObject(esp, interp::BoxValue(Vector3{4, 5, 6}, "Bench.Vector3"), true);
        intp.Call(*add, esp);
        benchmark::DoNotOptimize(base->value);
        intp.Free(base);
    }
}
BENCHMARK(BM_BoxedAddition);

}  // namespace
