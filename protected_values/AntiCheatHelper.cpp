#include "protected_values/AntiCheatHelper.h"

#include <memory>
#include <mutex>

#include "host/core/Log.h"

namespace Quarn::AntiCheat {

namespace {

struct State {
    std::mutex lock;
    std::shared_ptr<const AntiCheatHelper::Callback> onDetected =
        std::make_shared<const AntiCheatHelper::Callback>(&AntiCheatHelper::DefaultOnDetected);
};

State& Shared() {
    static auto* state = new State();  // lives for the process; reads may run during exit
    return *state;
}

}  // namespace

void AntiCheatHelper::OnMemoryCheatDetected(Callback toDo) {
    auto next = toDo ? std::make_shared<const Callback>(std::move(toDo)) : nullptr;
    State& s = Shared();
    std::lock_guard lock(s.lock);
    s.onDetected = std::move(next);
}

void AntiCheatHelper::DefaultOnDetected() {
    Core::Log::Print(kDetectedMessage);
}

void AntiCheatHelper::NotifyDetected() {
    std::shared_ptr<const Callback> callback;
    {
        State& s = Shared();
        std::lock_guard lock(s.lock);
        callback = s.onDetected;
    }
    if (callback) (*callback)();
}

}  // namespace Quarn::AntiCheat
