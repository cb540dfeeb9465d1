// Awaitable tasks on C++20 coroutines.
//
// Rules every awaitable here keeps:
// - One continuation each: a second co_await (or OnCompleted) on a pending task throws
//   System.InvalidOperationException.
// - Completing runs the continuation at once, inside the completing call (no scheduler hop).
// - Completing twice throws System.InvalidOperationException (the Try forms answer false).
// - A pooled completion source returns to its pool once its result has been read; a task that
//   still refers to it afterwards throws System.InvalidOperationException when used.
// Coroutines returning Task<T> start eagerly: the body runs inside the call up to its first
// suspension. The coroutine frame frees itself when the body ends.
// Threads: completion may happen on any thread; the continuation runs on that thread. Engine
// code completes on the main thread (through SynchronizationContext when work starts elsewhere).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace task {

enum class TaskStatus { Pending, Succeeded, Faulted };

// Receives exceptions that nobody observed (failing fire-and-forget tasks, failing posted work).
// The default writes the exception's text to standard error; the engine installs one that writes
// to its exception log. Passing an empty function restores the default. Thread-safe.
using UnobservedExceptionHandler = std::function<void(std::exception_ptr)>;
void SetUnobservedExceptionHandler(UnobservedExceptionHandler handler);
void PublishUnobservedException(std::exception_ptr error);

namespace detail {

[[noreturn]] void ThrowInvalidOperation(const char* message);

class StateBase : public std::enable_shared_from_this<StateBase> {
public:
    virtual ~StateBase() = default;

    TaskStatus Status(uint32_t token) const {
        std::lock_guard lock(lock_);
        CheckToken(token);
        return status_;
    }

    // Stores the continuation. Answers false without storing when the task is already complete,
    // so the caller goes on inline. A waiting coroutine also gives its handle, so that it can be
    // destroyed should the task never complete.
    bool OnCompleted(uint32_t token, std::function<void()> continuation,
                     std::coroutine_handle<> waiter = {}) {
        std::lock_guard lock(lock_);
        CheckToken(token);
        if (status_ != TaskStatus::Pending) return false;
        if (continuation_) ThrowInvalidOperation("The task already has a continuation.");
        continuation_ = std::move(continuation);
        waiter_ = waiter;
        return true;
    }

    uint32_t Version() const {
        std::lock_guard lock(lock_);
        return version_;
    }

    // Nothing can complete this pending state any more: the coroutine behind it was destroyed
    // while suspended (an engine reset drops waiting routines), or the last copy of its
    // completion source went without completing it (dropped queued work). What waits on it can
    // never go on, so it goes too: a continuation is released (one that holds the task itself,
    // as task::Forget's does, would otherwise keep the state alive for good) and a waiting
    // coroutine is destroyed, which abandons its own task in turn.
    void Abandon(uint32_t token) {
        std::function<void()> dropped;
        std::coroutine_handle<> waiter;
        {
            std::lock_guard lock(lock_);
            if (token != version_ || status_ != TaskStatus::Pending) return;
            dropped = std::exchange(continuation_, nullptr);
            waiter = std::exchange(waiter_, nullptr);
        }
        dropped = nullptr;
        if (waiter) waiter.destroy();
    }

protected:
    void CheckToken(uint32_t token) const {
        if (token != version_) {
            ThrowInvalidOperation("The task's pooled source was already read and reused.");
        }
    }
    // Under lock_: marks the outcome; the caller runs the returned continuation outside the lock.
    std::function<void()> MarkCompleted(TaskStatus status) {
        status_ = status;
        waiter_ = nullptr;
        return std::exchange(continuation_, nullptr);
    }

    mutable std::mutex lock_;
    TaskStatus status_ = TaskStatus::Pending;
    std::exception_ptr error_;
    std::function<void()> continuation_;
    std::coroutine_handle<> waiter_;
    uint32_t version_ = 0;
};

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
class State : public StateBase {
public:
    bool TrySetResult(Stored<T> value) {
        std::function<void()> next;
        {
            std::lock_guard lock(lock_);
            if (status_ != TaskStatus::Pending) return false;
            value_.emplace(std::move(value));
            next = MarkCompleted(TaskStatus::Succeeded);
        }
        if (next) next();
        return true;
    }
    bool TrySetException(std::exception_ptr error) {
        std::function<void()> next;
        {
            std::lock_guard lock(lock_);
            if (status_ != TaskStatus::Pending) return false;
            error_ = std::move(error);
            next = MarkCompleted(TaskStatus::Faulted);
        }
        if (next) next();
        return true;
    }
    // Token forms: false (nothing done) when the source was reused since, so racing completers
    // of a pooled source cannot reach its next user.
    bool TrySetResult(uint32_t token, Stored<T> value) {
        std::function<void()> next;
        {
            std::lock_guard lock(lock_);
            if (token != version_ || status_ != TaskStatus::Pending) return false;
            value_.emplace(std::move(value));
            next = MarkCompleted(TaskStatus::Succeeded);
        }
        if (next) next();
        return true;
    }
    bool TrySetException(uint32_t token, std::exception_ptr error) {
        std::function<void()> next;
        {
            std::lock_guard lock(lock_);
            if (token != version_ || status_ != TaskStatus::Pending) return false;
            error_ = std::move(error);
            next = MarkCompleted(TaskStatus::Faulted);
        }
        if (next) next();
        return true;
    }

    // Reads the outcome: the value, or the stored exception rethrown. A pooled state goes back to
    // its pool here.
    Stored<T> GetResult(uint32_t token) {
        std::optional<Stored<T>> value;
        std::exception_ptr error;
        {
            std::lock_guard lock(lock_);
            CheckToken(token);
            if (status_ == TaskStatus::Pending) ThrowInvalidOperation("The task is not completed.");
            if (status_ == TaskStatus::Faulted) {
                error = error_;
            } else if (pooled_ || !std::is_copy_constructible_v<Stored<T>>) {
                value.emplace(std::move(*value_));
            } else {
                if constexpr (std::is_copy_constructible_v<Stored<T>>) value.emplace(*value_);
            }
        }
        if (pooled_) Recycle();
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }

    // Pool plumbing: a pooled state is reset with a new version when it returns.
    static std::shared_ptr<State> Rent();
    static std::size_t PoolCount();

private:
    void Recycle();

    std::optional<Stored<T>> value_;
    bool pooled_ = false;
};

template <class T>
struct Pool {
    std::mutex lock;
    std::vector<std::shared_ptr<State<T>>> idle;
    static Pool& Get() {
        static Pool* pool = new Pool();  // never destroyed: used from exit-time code too
        return *pool;
    }
};

constexpr std::size_t kMaxPooled = 256;

template <class T>
std::shared_ptr<State<T>> State<T>::Rent() {
    auto& pool = Pool<T>::Get();
    {
        std::lock_guard lock(pool.lock);
        if (!pool.idle.empty()) {
            auto s = std::move(pool.idle.back());
            pool.idle.pop_back();
            return s;
        }
    }
    auto s = std::make_shared<State<T>>();
    s->pooled_ = true;
    return s;
}

template <class T>
std::size_t State<T>::PoolCount() {
    auto& pool = Pool<T>::Get();
    std::lock_guard lock(pool.lock);
    return pool.idle.size();
}

template <class T>
void State<T>::Recycle() {
    {
        std::lock_guard lock(lock_);
        value_.reset();
        error_ = nullptr;
        continuation_ = nullptr;
        waiter_ = nullptr;
        status_ = TaskStatus::Pending;
        ++version_;
    }
    auto& pool = Pool<T>::Get();
    std::lock_guard lock(pool.lock);
    if (pool.idle.size() < kMaxPooled) {
        pool.idle.push_back(std::static_pointer_cast<State<T>>(shared_from_this()));
    }
}

template <class T>
class Promise;

}  // namespace detail

// An awaitable result. Copyable handle to shared state; copies share the one continuation.
// A default-constructed task is already completed (with a value-initialised result).
template <class T = void>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using State = detail::State<T>;

    Task() = default;
    Task(std::shared_ptr<State> state, uint32_t token) : state_(std::move(state)), token_(token) {}

    static Task FromException(std::exception_ptr error) {
        auto s = std::make_shared<State>();
        s->TrySetException(std::move(error));
        return Task(std::move(s), 0);
    }

    TaskStatus Status() const { return state_ ? state_->Status(token_) : TaskStatus::Succeeded; }
    bool IsCompleted() const { return Status() != TaskStatus::Pending; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }

    // The result (rethrows the failure). Throws InvalidOperationException while pending.
    T GetResult() const {
        if (!state_) {
            if constexpr (std::is_void_v<T>) {
                return;
            } else {
                return T{};
            }
        }
        if constexpr (std::is_void_v<T>) {
            state_->GetResult(token_);
        } else {
            return state_->GetResult(token_);
        }
    }

    // Registers the one continuation for code that is not a coroutine; runs it at once when the
    // task is already complete.
    void OnCompleted(std::function<void()> continuation) const {
        if (!state_ || !state_->OnCompleted(token_, continuation)) continuation();
    }

    struct Awaiter {
        Task task;
        bool await_ready() const { return task.IsCompleted(); }
        bool await_suspend(std::coroutine_handle<> h) const {
            return task.state_ && task.state_->OnCompleted(task.token_, [h] { h.resume(); }, h);
        }
        T await_resume() const { return task.GetResult(); }
    };
    Awaiter operator co_await() const { return Awaiter{*this}; }

private:
    std::shared_ptr<State> state_;
    uint32_t token_ = 0;
};

namespace detail {

template <class T>
class PromiseBase {
public:
    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase() { state_->Abandon(0); }

    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { state_->TrySetException(std::current_exception()); }
    Task<T> get_return_object() { return Task<T>(state_, 0); }

protected:
    std::shared_ptr<State<T>> state_ = std::make_shared<State<T>>();
};

template <class T>
class Promise : public PromiseBase<T> {
public:
    template <class U>
    void return_value(U&& value) {
        this->state_->TrySetResult(T(std::forward<U>(value)));
    }
};

template <>
class Promise<void> : public PromiseBase<void> {
public:
    void return_void() { this->state_->TrySetResult(std::monostate{}); }
};

}  // namespace detail

// The completing side of a Task. Copies refer to the same task.
template <class T = void>
class CompletionSource {
public:
    using State = detail::State<T>;

    CompletionSource() : CompletionSource(std::make_shared<State>(), 0) {}

    // A source from the process-wide pool of this result type; it goes back to the pool when its
    // task's result has been read (by co_await or GetResult).
    static CompletionSource Pooled() {
        auto s = State::Rent();
        uint32_t token = s->Version();
        return CompletionSource(std::move(s), token);
    }
    // Idle pooled sources of this result type (for tests and diagnostics).
    static std::size_t PoolCount() { return State::PoolCount(); }

    Task<T> GetTask() const { return Task<T>(state_, token_); }
    // True once completed; also true once the pooled source was read and reused.
    bool IsCompleted() const {
        return state_->Version() != token_ || state_->Status(token_) != TaskStatus::Pending;
    }

    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) {
        return state_->TrySetResult(token_, std::move(value));
    }
    template <class U = T>
    requires(std::is_void_v<U>) bool TrySetResult() {
        return state_->TrySetResult(token_, std::monostate{});
    }
    template <class U = T>
    requires(!std::is_void_v<U>) void SetResult(U value) {
        if (!TrySetResult(std::move(value))) detail::ThrowInvalidOperation(kTwice);
    }
    template <class U = T>
    requires(std::is_void_v<U>) void SetResult() {
        if (!TrySetResult()) detail::ThrowInvalidOperation(kTwice);
    }
    bool TrySetException(std::exception_ptr error) {
        return state_->TrySetException(token_, std::move(error));
    }
    void SetException(std::exception_ptr error) {
        if (!TrySetException(std::move(error))) detail::ThrowInvalidOperation(kTwice);
    }

private:
    static constexpr const char* kTwice = "The task was already completed.";
    // Shared by the copies of one source: when the last goes, a task it never completed is
    // abandoned (see StateBase::Abandon).
    struct Completer {
        Completer(std::shared_ptr<State> s, uint32_t t) : state(std::move(s)), token(t) {}
        Completer(const Completer&) = delete;
        Completer& operator=(const Completer&) = delete;
        ~Completer() { state->Abandon(token); }
        std::shared_ptr<State> state;
        uint32_t token;
    };
    CompletionSource(std::shared_ptr<State> s, uint32_t token)
        : state_(s), token_(token), completer_(std::make_shared<Completer>(std::move(s), token)) {}

    std::shared_ptr<State> state_;
    uint32_t token_;
    std::shared_ptr<Completer> completer_;
};

// Runs a task without awaiting it. When it fails, its exception goes to the unobserved-exception
// handler. Reads the result, so a pooled source behind the task returns to its pool.
template <class T>
void Forget(Task<T> t) {
    t.OnCompleted([t] {
        try {
            t.GetResult();
        } catch (...) {
            PublishUnobservedException(std::current_exception());
        }
    });
}

// A task completed at once.
inline Task<void> CompletedTask() {
    return Task<void>();
}
template <class T>
Task<T> FromResult(T value) {
    CompletionSource<T> source;
    source.TrySetResult(std::move(value));
    return source.GetTask();
}

// Completes when every task has completed; fails with the first failure (in argument order)
// once all have completed. Reads every task's result.
Task<void> WhenAll(std::vector<Task<void>> tasks);

// The next-frame yield: `co_await task::NextFrame();` resumes in the next frame, when the frame
// loop calls ResumeFrameYields. Main thread only.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
inline NextFrameAwaiter NextFrame() {
    return {};
}

// Frame-loop side: resumes every yield registered before this call; yields made while they run
// wait for the next call. Answers how many were resumed.
std::size_t ResumeFrameYields();
std::size_t PendingFrameYields();
// Destroys the waiting coroutines without resuming them (engine reset between tests).
void DropFrameYields();

}  // namespace task
