// One frame over many behaviours against a plain loop of virtual calls over the same count, and
// a pooled awaitable completion against a plain callback.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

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

struct Plain {
    virtual ~Plain() = default;
    virtual void Update() = 0;
};
struct PlainCounter final : Plain {
    long long* sink;
    void Update() override { ++*sink; }
};

void PlainVirtualLoop(benchmark::State& state) {
    long long sink = 0;
    std::vector<std::shared_ptr<Plain>> all;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto p = std::make_shared<PlainCounter>();
        p->sink = &sink;
        all.push_back(p);
    }
    for (auto _ : state) {
        // three passes like the frame's update, late update and start phase scans
        for (int pass = 0; pass < 3; ++pass) {
            for (auto& p : all) p->Update();
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlainVirtualLoop)->Arg(100)->Arg(1000);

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

}  // namespace
