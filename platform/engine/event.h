// Multicast events and listener lists (scene events, completion events, UI listeners). Handlers
// are called in the order they were added, over a snapshot: a handler added or removed during
// a call takes effect from the next call. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/runtime/exception.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    // Answers an id for Remove.
    Id Add(Handler handler) {
        Id id = ++lastId_;
        handlers_.push_back({id, std::move(handler)});
        return id;
    }
    bool Remove(Id id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == id) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() { handlers_.clear(); }
    std::size_t Count() const { return handlers_.size(); }

    // Calls every handler; an exception leaves the call and skips the handlers after it.
    void Invoke(Args... args) const {
        auto snapshot = handlers_;
        for (auto& h : snapshot) {
            if (h.second) h.second(args...);
        }
    }
    // Calls every handler; an exception goes to the exception log and the next handler runs.
    void InvokeGuarded(Args... args) const {
        auto snapshot = handlers_;
        for (auto& h : snapshot) {
            try {
                if (h.second) h.second(args...);
            } catch (...) {
                Debug::LogException(runtime::FromCurrentException());
            }
        }
    }

    // Listener-list spelling used by UI events.
    Id AddListener(Handler handler) { return Add(std::move(handler)); }
    bool RemoveListener(Id id) { return Remove(id); }
    void RemoveAllListeners() { Clear(); }

private:
    std::vector<std::pair<Id, Handler>> handlers_;
    Id lastId_ = 0;
};

template <class... Args>
using EngineEvent = Event<Args...>;

}  // namespace engine
