#include "platform/task/timer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/runtime/exception.h"
#include "platform/task/clock.h"
#include "platform/task/sync_context.h"

namespace task {

struct OneShotTimer::Shared {
    std::function<void()> callback;
    uint64_t armed = 0;  // key in the schedule while armed, 0 when not
};

namespace {

// The timer thread: a schedule ordered by due time; fires one callback at a time outside the lock.
class TimerThread {
public:
    static TimerThread& Get() {
        static TimerThread* t = new TimerThread();  // lives until exit; its thread is detached
        return *t;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::condition_variable fired;
    // Due times in seconds of the clock in `clock`.
    std::multimap<double, std::pair<uint64_t, std::weak_ptr<OneShotTimer::Shared>>> schedule;
    std::shared_ptr<Clock> clock;
    uint64_t nextKey = 1;
    const OneShotTimer::Shared* running = nullptr;

    void Arm(const std::shared_ptr<OneShotTimer::Shared>& s, int64_t dueMs) {
        std::lock_guard l(lock);
        RemoveLocked(s.get());
        FollowClockLocked();
        double due = clock->Now() + static_cast<double>(dueMs < 0 ? 0 : dueMs) / 1000.0;
        s->armed = nextKey++;
        schedule.emplace(due, std::make_pair(s->armed, s));
        changed.notify_one();
    }

    void Disarm(OneShotTimer::Shared* s, bool waitRunning) {
        std::unique_lock l(lock);
        RemoveLocked(s);
        if (waitRunning && std::this_thread::get_id() != threadId) {
            fired.wait(l, [&] { return running != s; });
        }
    }

private:
    TimerThread() : clock(CurrentClock()) {
        // Taking the lock orders the wake after a waiter's read of the time, so none is lost.
        // A new clock takes over at once, before the installer can step it.
        (void)AddClockListener([this] {
            {
                std::lock_guard l(lock);
                FollowClockLocked();
            }
            changed.notify_all();
        });
        std::thread t([this] { Run(); });
        threadId = t.get_id();
        t.detach();
    }

    // A newly installed clock takes over the schedule: each shot keeps the time it had left.
    void FollowClockLocked() {
        auto now = CurrentClock();
        if (now == clock) return;
        double from = clock->Now(), to = now->Now();
        decltype(schedule) moved;
        for (auto& [due, entry] : schedule) moved.emplace(to + (due - from), std::move(entry));
        schedule.swap(moved);
        clock = std::move(now);
    }

    void RemoveLocked(OneShotTimer::Shared* s) {
        if (s->armed == 0) return;
        for (auto it = schedule.begin(); it != schedule.end(); ++it) {
            if (it->second.first == s->armed) {
                schedule.erase(it);
                break;
            }
        }
        s->armed = 0;
    }

    void Run() {
        std::unique_lock l(lock);
        for (;;) {
            if (schedule.empty()) {
                changed.wait(l);
                continue;
            }
            FollowClockLocked();
            auto it = schedule.begin();
            if (double left = it->first - clock->Now(); left > 0) {
                if (clock->FollowsRealTime()) {
                    changed.wait_for(l, std::chrono::duration<double>(left));
                } else {
                    changed.wait(l);  // a manual clock wakes us when it moves
                }
                continue;
            }
            auto target = it->second.second.lock();
            schedule.erase(it);
            if (!target) continue;
            target->armed = 0;
            running = target.get();
            auto callback = target->callback;
            l.unlock();
            try {
                if (callback) callback();
            } catch (...) {
                PublishUnobservedException(std::current_exception());
            }
            callback = nullptr;
            l.lock();
            running = nullptr;
            target.reset();
            fired.notify_all();
        }
    }

    std::thread::id threadId;
};

std::exception_ptr CanceledError() {
    try {
        runtime::Throw("System.OperationCanceledException", "A task was canceled.");
    } catch (...) {
        return std::current_exception();
    }
}

}  // namespace

OneShotTimer::OneShotTimer(std::function<void()> callback) : shared_(std::make_shared<Shared>()) {
    shared_->callback = std::move(callback);
}

OneShotTimer::~OneShotTimer() {
    TimerThread::Get().Disarm(shared_.get(), true);
}

void OneShotTimer::Change(int64_t dueMs) {
    TimerThread::Get().Arm(shared_, dueMs);
}

void OneShotTimer::Disarm() {
    TimerThread::Get().Disarm(shared_.get(), false);
}

bool WaitForDueTimers(std::chrono::steady_clock::duration bound) {
    // A shot due now fires after every shot due at or before it.
    struct Probe {
        std::mutex lock;
        std::condition_variable cv;
        bool fired = false;
    };
    auto probe = std::make_shared<Probe>();
    OneShotTimer shot([probe] {
        {
            std::lock_guard l(probe->lock);
            probe->fired = true;
        }
        probe->cv.notify_all();
    });
    shot.Change(0);
    std::unique_lock l(probe->lock);
    return probe->cv.wait_for(l, bound, [&] { return probe->fired; });
}

Task<void> Delay(int64_t delayMs) {
    return Delay(delayMs, CancellationToken());
}

Task<void> Delay(int64_t delayMs, const CancellationToken& token) {
    auto source = CompletionSource<void>::Pooled();
    if (token.IsCancellationRequested()) {
        source.TrySetException(CanceledError());
        return source.GetTask();
    }
    auto context = SynchronizationContext::Current();
    // A shot with no owner: the schedule holds it weakly, so it keeps itself alive through the
    // wait record until it fires or is cancelled.
    struct Wait {
        std::mutex lock;
        std::shared_ptr<OneShotTimer::Shared> self;
        CancellationToken token;
        uint64_t registration = 0;
        bool ended = false;
        // Marks the end; answers the cancel registration to remove (outside the lock).
        uint64_t End() {
            std::lock_guard l(lock);
            ended = true;
            self = nullptr;
            return std::exchange(registration, 0);
        }
    };
    auto wait = std::make_shared<Wait>();
    auto shot = std::make_shared<OneShotTimer::Shared>();
    wait->self = shot;
    wait->token = token;
    auto finish = [source, wait]() mutable {
        wait->token.Unregister(wait->End());
        source.TrySetResult();
    };
    shot->callback = [context, finish, wait]() mutable {
        {
            std::lock_guard l(wait->lock);
            wait->self = nullptr;  // the timer thread holds the shot while this runs
        }
        if (context) {
            context->Post(finish);
        } else {
            finish();
        }
    };
    if (token.CanBeCanceled()) {
        std::weak_ptr<OneShotTimer::Shared> weakShot = shot;
        uint64_t id = token.Register([source, weakShot, wait]() mutable {
            if (auto s = weakShot.lock()) TimerThread::Get().Disarm(s.get(), false);
            wait->End();
            source.TrySetException(CanceledError());
        });
        std::lock_guard l(wait->lock);
        if (wait->ended) return source.GetTask();  // cancelled meanwhile
        wait->registration = id;
    }
    TimerThread::Get().Arm(shot, delayMs);
    return source.GetTask();
}

}  // namespace task
