// The life-cycle dispatcher's passes over N hot instances, each on its own scene object and
// registered as the behaviour adaptor registers it (keyed by the hot instance, tested against its
// scene object). A frame whose update pass runs N items with a null method is the dispatcher's own
// cost; its anchor is the least such a frame can cost: the same frame without items, plus per item
// a test of the scene object active in the hierarchy and one call through a pointer the compiler
// cannot see through. The wake bench registers N
// awake marks and starts in one frame and runs them (many objects waking at once); the remove
// bench takes N objects' items out again (many objects destroyed at once).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/support/ratio.h"
#include "host/core/InitQuarn.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/stream.h"
#include "services/core/LifeCycleMgr.h"

namespace {

using Quarn::Core::LifeCycleMgr;

struct World {
    explicit World(int64_t n) {
        engine::Engine::Reset();
        InitQuarn::ResetForTests();
        engine::Application::isPlaying(true);
        domain = interp::AppDomain::Create();
        interp::TypeBuilder hero("Game", "Hero");
        hero.Method("Update", {}, "System.Void", false,
                    interp::MakeBody([](interp::Invocation&) { return runtime::Object(); }));
        domain->DefineTypes("Game", {hero});
        std::ifstream in(QUARN_BENCH_WALKER, std::ios::binary);
        runtime::MemoryStream image(std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                         std::istreambuf_iterator<char>()),
                                    false);
        domain->LoadAssembly(image);
        InitQuarn::Appdomain = domain;
        LifeCycleMgr::Initialize();
        mgr = LifeCycleMgr::Instance();
        Tick();
        auto type = std::dynamic_pointer_cast<interp::ILType>(domain->GetType("Game.Hero"));
        update = type->GetMethod("Update", 0);
        auto walkerType = std::dynamic_pointer_cast<interp::ILType>(domain->GetType("Game.Walker"));
        walk = walkerType->GetMethod("Update", 0);
        for (int64_t i = 0; i < n; ++i) {
            objects.push_back(engine::SceneObject::Create("Hero"));
            heroes.push_back(type->Instantiate());
            walkers.push_back(walkerType->Instantiate());
        }
    }
    ~World() {
        mgr.reset();
        heroes.clear();
        walkers.clear();
        objects.clear();
        InitQuarn::ResetForTests();
        engine::Engine::Reset();
    }
    static void Tick() { engine::Engine::Tick(engine::Time::fixedDeltaTime()); }

    std::shared_ptr<interp::AppDomain> domain;
    std::shared_ptr<LifeCycleMgr> mgr;
    interp::IMethodPtr update;
    interp::IMethodPtr walk;  // an empty Update in CIL
    std::vector<std::shared_ptr<engine::SceneObject>> objects;
    std::vector<interp::InstancePtr> heroes;
    std::vector<interp::InstancePtr> walkers;
};

enum class Update { None, Bound, Executed };

// One frame whose update pass runs N items (the fixed and late passes have none).
void UpdatePass(benchmark::State& state, Update update) {
    World w(state.range(0));
    for (size_t i = 0; i < w.heroes.size(); ++i) {
        if (update == Update::Executed) {
            w.mgr->AddUpdateItem(w.walkers[i], w.walk, w.objects[i]);
        } else {
            w.mgr->AddUpdateItem(w.heroes[i], update == Update::Bound ? w.update : nullptr,
                                 w.objects[i]);
        }
    }
    World::Tick();
    for (auto _ : state) World::Tick();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void LifeCycleUpdatePass(benchmark::State& state) {
    UpdatePass(state, Update::None);
}
BENCHMARK(LifeCycleUpdatePass)->Arg(10)->Arg(1000)->Arg(100000);
// With an interpreted method bound to a C++ body that returns at once: what the domain adds per
// call.
void LifeCycleUpdatePassInvoking(benchmark::State& state) {
    UpdatePass(state, Update::Bound);
}
BENCHMARK(LifeCycleUpdatePassInvoking)->Arg(10)->Arg(1000)->Arg(100000);
// With an empty Update compiled from C#: what the executor adds per call from host code.
void LifeCycleUpdatePassExecuting(benchmark::State& state) {
    UpdatePass(state, Update::Executed);
}
BENCHMARK(LifeCycleUpdatePassExecuting)->Arg(10)->Arg(1000)->Arg(100000);

struct PlainItem {
    void (*run)(PlainItem&);
    engine::SceneObject* object;
    long long* sink;
};

void Count(PlainItem& item) {
    ++*item.sink;
}

void IndirectCallPass(benchmark::State& state) {
    World w(state.range(0));
    long long sink = 0;
    auto run = &Count;
    benchmark::DoNotOptimize(run);
    std::vector<PlainItem> items;
    for (auto& o : w.objects) items.push_back({run, o.get(), &sink});
    benchmark::ClobberMemory();
    for (auto _ : state) {
        World::Tick();  // the frame around the pass, without items
        for (auto& item : items) {
            if (engine::Object::IsAlive(item.object) && item.object->activeInHierarchy()) {
                item.run(item);
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(IndirectCallPass)->Arg(10)->Arg(1000)->Arg(100000);
QUARN_BENCH_RATIO("LifeCycleUpdatePass/10", "IndirectCallPass/10");
QUARN_BENCH_RATIO("LifeCycleUpdatePass/1000", "IndirectCallPass/1000");
QUARN_BENCH_RATIO("LifeCycleUpdatePass/100000", "IndirectCallPass/100000");
QUARN_BENCH_RATIO("LifeCycleUpdatePassExecuting/1000", "IndirectCallPass/1000");
QUARN_BENCH_RATIO("LifeCycleUpdatePassExecuting/100000", "IndirectCallPass/100000");

// N objects woken in one frame: their awake marks pass in its late step, their starts in the
// next one; both passes remove every item they run.
void LifeCycleWake(benchmark::State& state) {
    World w(state.range(0));
    for (auto _ : state) {
        for (auto& hero : w.heroes) {
            w.mgr->AddAwakeItem(hero, nullptr);
            w.mgr->AddStartItem(hero, nullptr);
        }
        World::Tick();
        World::Tick();
        if (w.mgr->PendingStartCount() != 0) state.SkipWithError("starts left over");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LifeCycleWake)->Arg(10)->Arg(1000)->Arg(100000);

// N objects destroyed at once: each takes its update, fixed and late items out, and the next frame
// runs without them.
void LifeCycleRemove(benchmark::State& state) {
    World w(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < w.heroes.size(); ++i) {
            w.mgr->AddUpdateItem(w.heroes[i], nullptr, w.objects[i]);
            w.mgr->AddFixedUpdateItem(w.heroes[i], nullptr, w.objects[i]);
            w.mgr->AddLateUpdateItem(w.heroes[i], nullptr, w.objects[i]);
        }
        state.ResumeTiming();
        for (auto& hero : w.heroes) {
            w.mgr->RemoveUpdateItem(hero);
            w.mgr->RemoveFixedUpdateItem(hero);
            w.mgr->RemoveLateUpdateItem(hero);
        }
        World::Tick();
        if (w.mgr->UpdateItemCount() != 0) state.SkipWithError("items left over");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LifeCycleRemove)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace
