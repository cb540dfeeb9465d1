/*
 * Holds the non-template parts of the task library: the unobserved-exception handler, WhenAll and
 * the next-frame queue. A coroutine awaiting NextFrame parks its handle in a shared list, from
 * which ResumeFrameYields continues it or DropFrameYields destroys it. Handler and list have
 * separate mutexes, and neither is held while a handler or coroutine runs.
 */
#include "platform/task/task.h"

#include "platform/task/cancellation.h"

#include <cstdio>

#include "platform/runtime/exception.h"

namespace task {

namespace {

std::mutex& HandlerLock() {
    static std::mutex lock;
    return lock;
}

UnobservedExceptionHandler& Handler() {
    static UnobservedExceptionHandler handler;
    return handler;
}

void DefaultHandler(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        auto e = runtime::FromCurrentException();
        std::fprintf(stderr, "Unobserved task exception: %s\n", e ? e->ToString().c_str() : "");
    }
}

struct FrameYields {
    std::mutex lock;
    std::vector<std::coroutine_handle<>> waiting;
};

FrameYields& Yields() {
    static FrameYields yields;
    return yields;
}

}  // namespace

namespace detail {

void ThrowInvalidOperation(const char* message) {
    runtime::Throw("System.InvalidOperationException", message);
}

}  // namespace detail

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) {
        runtime::Throw("System.OperationCanceledException", "The operation was canceled.");
    }
}

void SetUnobservedExceptionHandler(UnobservedExceptionHandler handler) {
    std::lock_guard lock(HandlerLock());
    Handler() = std::move(handler);
}

void PublishUnobservedException(std::exception_ptr error) {
    UnobservedExceptionHandler handler;
    {
        std::lock_guard lock(HandlerLock());
        handler = Handler();
    }
    if (!handler) {
        DefaultHandler(error);
        return;
    }
    try {
        handler(error);
    } catch (...) {
        // An exception from the handler itself ends here and is written by the default one, so it
        // does not reach the publisher.
        DefaultHandler(std::current_exception());
    }
}

namespace {

// Awaits in argument order, whatever the completion order: if tasks 1 and 2 both fail, and 2 does
// so earlier, the error of 1 is still the one rethrown. The vector is taken by value so that it
// lives in the coroutine frame across suspensions.
Task<void> AwaitAll(std::vector<Task<void>> tasks) {
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    return AwaitAll(std::move(tasks));
}

void NextFrameAwaiter::await_suspend(std::coroutine_handle<> h) const {
    auto& y = Yields();
    std::lock_guard lock(y.lock);
    y.waiting.push_back(h);
}

std::size_t ResumeFrameYields() {
    auto& y = Yields();
    std::vector<std::coroutine_handle<>> now;
    {
        std::lock_guard lock(y.lock);
        // A resumed coroutine may await NextFrame again, which locks and appends to waiting; the
        // swap leaves that entry for the next call.
        now.swap(y.waiting);
    }
    for (auto h : now) h.resume();
    return now.size();
}

std::size_t PendingFrameYields() {
    auto& y = Yields();
    std::lock_guard lock(y.lock);
    return y.waiting.size();
}

void DropFrameYields() {
    auto& y = Yields();
    std::vector<std::coroutine_handle<>> now;
    {
        std::lock_guard lock(y.lock);
        now.swap(y.waiting);
    }
    // Destroying a Task coroutine runs its promise's destructor, which abandons the pending task
    // and so destroys a coroutine awaiting it.
    for (auto h : now) h.destroy();
}

}  // namespace task
