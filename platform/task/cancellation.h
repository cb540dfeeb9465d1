// Cancellation: a source that cancels once, and the tokens that observers hold. Registered
// callbacks run inside Cancel (on the cancelling thread), or at once when registered after it.
// Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace task {

class CancellationToken {
public:
    struct State {
        std::mutex lock;
        bool cancelled = false;
        uint64_t lastId = 0;
        std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
    };

    // A token that is never cancelled.
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<State> s) : state_(std::move(s)) {}

    bool IsCancellationRequested() const {
        if (!state_) return false;
        std::lock_guard l(state_->lock);
        return state_->cancelled;
    }
    bool CanBeCanceled() const { return state_ != nullptr; }
    // Answers an id for Unregister (0 when the callback ran at once or never can run).
    uint64_t Register(std::function<void()> callback) const {
        if (!state_) return 0;
        {
            std::lock_guard l(state_->lock);
            if (!state_->cancelled) {
                state_->callbacks.emplace_back(++state_->lastId, std::move(callback));
                return state_->lastId;
            }
        }
        callback();
        return 0;
    }
    void Unregister(uint64_t id) const {
        if (!state_ || id == 0) return;
        std::lock_guard l(state_->lock);
        auto& cbs = state_->callbacks;
        for (auto it = cbs.begin(); it != cbs.end(); ++it) {
            if (it->first == id) {
                cbs.erase(it);
                return;
            }
        }
    }
    // Throws System.OperationCanceledException when cancelled.
    void ThrowIfCancellationRequested() const;

private:
    std::shared_ptr<State> state_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : state_(std::make_shared<CancellationToken::State>()) {}
    CancellationToken Token() const { return CancellationToken(state_); }
    bool IsCancellationRequested() const { return Token().IsCancellationRequested(); }
    // Cancels once; later calls do nothing. Callbacks run here, in registration order.
    void Cancel() {
        std::vector<std::pair<uint64_t, std::function<void()>>> run;
        {
            std::lock_guard l(state_->lock);
            if (state_->cancelled) return;
            state_->cancelled = true;
            run.swap(state_->callbacks);
        }
        for (auto& cb : run) cb.second();
    }

private:
    std::shared_ptr<CancellationToken::State> state_;
};

}  // namespace task
