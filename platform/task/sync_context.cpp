/*
 * Passes work from other threads to an owner thread through a locked queue, and keeps a per-thread
 * current context. Post only queues, whereas Send from another thread also blocks until Drain has
 * run its item or Close has dropped it. Drain and Close each take the whole queue in one swap, so
 * items are run or released outside the lock.
 */
#include "platform/task/sync_context.h"

#include "platform/task/task.h"

namespace task {

struct SendWait {
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
    void Release() {
        {
            std::lock_guard l(lock);
            done = true;
        }
        cv.notify_all();
    }
};

namespace {
thread_local std::shared_ptr<SynchronizationContext> current;
}

std::shared_ptr<SynchronizationContext> SynchronizationContext::Current() {
    return current;
}

void SynchronizationContext::SetCurrent(std::shared_ptr<SynchronizationContext> context) {
    current = std::move(context);
}

QueueSynchronizationContext::QueueSynchronizationContext() : owner_(std::this_thread::get_id()) {}

QueueSynchronizationContext::~QueueSynchronizationContext() {
    Close();
}

void QueueSynchronizationContext::Post(std::function<void()> work) {
    {
        std::lock_guard lock(lock_);
        if (closed_) return;
        queue_.push_back({std::move(work), nullptr});
    }
    posted_.notify_all();
}

void QueueSynchronizationContext::Send(std::function<void()> work) {
    // The owner is the thread that drains, so waiting here would never end. The work runs ahead of
    // items already queued.
    if (IsOwnerThread()) {
        work();
        return;
    }
    auto wait = std::make_shared<SendWait>();
    {
        std::lock_guard lock(lock_);
        if (closed_) return;
        queue_.push_back({std::move(work), wait});
    }
    posted_.notify_all();
    std::unique_lock l(wait->lock);
    // The predicate covers a Release that comes before this wait starts.
    wait->cv.wait(l, [&] { return wait->done; });
}

std::size_t QueueSynchronizationContext::Drain() {
    std::deque<Item> now;
    {
        std::lock_guard lock(lock_);
        now.swap(queue_);
    }
    for (auto& item : now) {
        try {
            if (item.work) item.work();
        } catch (...) {
            PublishUnobservedException(std::current_exception());
        }
        // Outside the try, so the sender wakes even when its work threw; the exception went to the
        // handler, not to the sender.
        if (item.wait) item.wait->Release();
    }
    return now.size();
}

std::size_t QueueSynchronizationContext::Pending() const {
    std::lock_guard lock(lock_);
    return queue_.size();
}

bool QueueSynchronizationContext::WaitForPosted(std::chrono::steady_clock::duration bound,
                                                std::size_t count) const {
    std::unique_lock lock(lock_);
    posted_.wait_for(lock, bound, [&] { return closed_ || queue_.size() >= count; });
    // Closing ends the wait early but empties the queue, so the answer is then false for a count
    // of 1 or more.
    return queue_.size() >= count;
}

void QueueSynchronizationContext::Close() {
    std::deque<Item> dropped;
    {
        std::lock_guard lock(lock_);
        closed_ = true;
        dropped.swap(queue_);
    }
    posted_.notify_all();
    for (auto& item : dropped) {
        if (item.wait) item.wait->Release();
    }
}

}  // namespace task
