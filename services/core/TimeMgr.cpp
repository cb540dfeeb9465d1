#include "services/core/TimeMgr.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Quarn::Core {

namespace {

struct Registry {
    std::mutex lock;
    // The idle workers of each delay value.
    std::unordered_map<int, std::vector<TimeMgr::TimerWorker*>> Timers;
    // One slot per worker: its pending completion while a wait is under way.
    std::vector<std::optional<task::CompletionSource<void>>> Tasks;
    std::vector<std::unique_ptr<TimeMgr::TimerWorker>> workers;

    static Registry& Get() {
        // Never destroyed: a worker's timer must not be torn down while it sends to a context.
        static Registry* registry = new Registry();
        return *registry;
    }
};

}  // namespace

TimeMgr::TimerWorker::TimerWorker(int delay) : _ms(delay) {
    auto& r = Registry::Get();
    {
        std::lock_guard guard(r.lock);
        _index = r.Tasks.size();
        r.Tasks.emplace_back(task::CompletionSource<void>::Pooled());
    }
    _timer = std::make_unique<task::OneShotTimer>([this] { Fire(); });
}

void TimeMgr::TimerWorker::Start(std::shared_ptr<task::SynchronizationContext> ctx) {
    auto& r = Registry::Get();
    {
        std::lock_guard guard(r.lock);
        _ctx = std::move(ctx);
        if (!r.Tasks[_index]) r.Tasks[_index] = task::CompletionSource<void>::Pooled();
    }
    _timer->Change(std::max(_ms, 0));
}

task::Task<void> TimeMgr::TimerWorker::WaitForFinish() {
    auto& r = Registry::Get();
    task::Task<void> pending;
    {
        std::lock_guard guard(r.lock);
        pending = r.Tasks[_index]->GetTask();
    }
    co_await pending;
    // Scoped: finishing the coroutine runs the waiter's continuation inline.
    {
        std::lock_guard guard(r.lock);
        r.Tasks[_index].reset();
    }
}

void TimeMgr::TimerWorker::Fire() {
    auto& r = Registry::Get();
    std::optional<task::CompletionSource<void>> source;
    std::shared_ptr<task::SynchronizationContext> ctx;
    {
        std::lock_guard guard(r.lock);
        source = r.Tasks[_index];
        ctx = _ctx;
    }
    if (!source) return;
    // Posted, not sent: a timer thread blocked until the context's next drain would hold back
    // every other timer due meanwhile.
    if (ctx) {
        ctx->Post([source]() mutable { source->TrySetResult(); });
    } else {
        source->TrySetResult();
    }
}

task::Task<void> TimeMgr::Delay(int delayInMs) {
    auto ctx = task::SynchronizationContext::Current();
    auto& r = Registry::Get();
    TimerWorker* worker = nullptr;
    {
        std::lock_guard guard(r.lock);
        auto it = r.Timers.find(delayInMs);
        if (it == r.Timers.end()) {
            r.Timers.emplace(delayInMs, std::vector<TimerWorker*>()).first->second.reserve(10);
        } else if (!it->second.empty()) {
            worker = it->second.back();
            it->second.pop_back();
        }
    }
    if (!worker) {
        auto made = std::make_unique<TimerWorker>(delayInMs);
        worker = made.get();
        std::lock_guard guard(r.lock);
        r.workers.push_back(std::move(made));
    }
    worker->Start(std::move(ctx));
    co_await worker->WaitForFinish();
    {
        std::lock_guard guard(r.lock);
        r.Timers[delayInMs].push_back(worker);
    }
}

std::size_t TimeMgr::WorkerCount() {
    auto& r = Registry::Get();
    std::lock_guard guard(r.lock);
    return r.workers.size();
}

std::size_t TimeMgr::IdleWorkerCount(int delayInMs) {
    auto& r = Registry::Get();
    std::lock_guard guard(r.lock);
    auto it = r.Timers.find(delayInMs);
    return it == r.Timers.end() ? 0 : it->second.size();
}

}  // namespace Quarn::Core
