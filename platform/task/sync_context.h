// Synchronisation contexts: where work handed over from other threads runs. Each thread has a
// current context (none by default); the engine installs a QueueSynchronizationContext on its
// main thread and drains it once per frame. Contexts are shared objects; Post and Send may be
// called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace task {

class SynchronizationContext {
public:
    virtual ~SynchronizationContext() = default;
    // Queues work to run later on the context. Never runs it inside the call.
    virtual void Post(std::function<void()> work) = 0;
    // Runs work on the context and returns once it has run (inline when called on the context).
    virtual void Send(std::function<void()> work) = 0;

    // The calling thread's current context; null when it has none.
    static std::shared_ptr<SynchronizationContext> Current();
    static void SetCurrent(std::shared_ptr<SynchronizationContext> context);
};

// A locked queue drained by its owner thread (the thread that created it).
class QueueSynchronizationContext final : public SynchronizationContext {
public:
    QueueSynchronizationContext();
    ~QueueSynchronizationContext() override;

    void Post(std::function<void()> work) override;
    void Send(std::function<void()> work) override;

    // Owner thread: runs the work queued before the call, in order; work queued meanwhile waits
    // for the next drain. An exception from one item goes to the unobserved-exception handler and
    // the next item runs. Answers how many items ran.
    std::size_t Drain();
    std::size_t Pending() const;
    // Any thread: blocks until at least `count` items are queued (or the context closes), at
    // most `bound`; answers whether they are. Lets a frame loop sleep until a worker hands
    // something over.
    bool WaitForPosted(std::chrono::steady_clock::duration bound, std::size_t count = 1) const;
    bool IsOwnerThread() const { return std::this_thread::get_id() == owner_; }
    // Drops queued work and releases senders still waiting; later posts are dropped.
    void Close();

private:
    struct Item {
        std::function<void()> work;
        std::shared_ptr<struct SendWait> wait;  // set for Send
    };
    mutable std::mutex lock_;
    mutable std::condition_variable posted_;
    std::deque<Item> queue_;
    bool closed_ = false;
    std::thread::id owner_;
};

}  // namespace task
