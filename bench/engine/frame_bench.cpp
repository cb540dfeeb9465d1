// One frame over many behaviours against a plain loop of indirect calls over the same count, and
// a pooled awaitable completion against a plain callback.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "bench/support/ratio.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/task/task.h"

namespace {

class Counter : public engine::ScriptBehaviour {
public:
    long long* sink = nullptr;

protected:
    void Update() override { ++*sink; }
};

void EngineTick(benchmark::State& state) {
    engine::Engine::Reset();
    long long sink = 0;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto go = engine::SceneObject::Create("B");
        go->AddComponent<Counter>()->sink = &sink;
    }
    engine::Engine::Tick(0.0f);  // Start
    for (auto _ : state) engine::Engine::Tick(0.0f);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Engine::Reset();
}
BENCHMARK(EngineTick)->Arg(100)->Arg(1000);

// The anchor of a frame: per behaviour and phase, one call through a function pointer the compiler
// cannot see through (laundered once, then loaded from each item), three phases as the frame's
// update, late update and start scans.
struct PlainItem {
    void (*update)(PlainItem&);
    long long* sink;
};

void Bump(PlainItem& item) {
    ++*item.sink;
}

void IndirectCallLoop(benchmark::State& state) {
    long long sink = 0;
    auto update = &Bump;
    benchmark::DoNotOptimize(update);
    std::vector<PlainItem> all(static_cast<size_t>(state.range(0)), PlainItem{update, &sink});
    benchmark::ClobberMemory();
    for (auto _ : state) {
        for (int pass = 0; pass < 3; ++pass) {
            for (auto& item : all) item.update(item);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(IndirectCallLoop)->Arg(100)->Arg(1000);
QUARN_BENCH_RATIO("EngineTick/100", "IndirectCallLoop/100");
QUARN_BENCH_RATIO("EngineTick/1000", "IndirectCallLoop/1000");

task::Task<int> AwaitOne(task::Task<int> t) {
    co_return co_await t;
}

void PooledAwaitCompletion(benchmark::State& state) {
    for (auto _ : state) {
        auto source = task::CompletionSource<int>::Pooled();
        auto outer = AwaitOne(source.GetTask());
        source.SetResult(1);
        benchmark::DoNotOptimize(outer.GetResult());
    }
}
BENCHMARK(PooledAwaitCompletion);

void PlainCallbackCompletion(benchmark::State& state) {
    for (auto _ : state) {
        int result = 0;
        std::function<void(int)> callback = [&](int v) { result = v; };
        callback(1);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(PlainCallbackCompletion);
QUARN_BENCH_RATIO("PooledAwaitCompletion", "PlainCallbackCompletion");

}  // namespace
