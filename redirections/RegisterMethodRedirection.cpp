#include "redirections/RegisterMethodRedirection.h"

namespace Quarn::Core {

namespace {

template <class Map>
std::shared_ptr<task::CancellationTokenSource> Find(const Map& map, const interp::IMethod& method) {
    auto it = map.find(&method);
    return it == map.end() ? nullptr : it->second.source;
}

}  // namespace

RegisterMethodRedirection::SharedState& RegisterMethodRedirection::State() {
    // Never destroyed: handlers may still run while the process shuts down.
    static SharedState* state = new SharedState();
    return *state;
}

void RegisterMethodRedirection::SetCoroutine(int32_t instanceId, const std::string& methodName,
                                             std::shared_ptr<engine::Coroutine> routine) {
    auto& s = State();
    std::lock_guard guard(s.coroutineLock);
    s._coroutineMap[CoroutineKey{instanceId, methodName}] = std::move(routine);
}

std::shared_ptr<engine::Coroutine> RegisterMethodRedirection::GetCoroutine(
    int32_t instanceId, const std::string& methodName) {
    auto& s = State();
    std::lock_guard guard(s.coroutineLock);
    auto it = s._coroutineMap.find(CoroutineKey{instanceId, methodName});
    return it == s._coroutineMap.end() ? nullptr : it->second;
}

size_t RegisterMethodRedirection::CoroutineCount() {
    auto& s = State();
    std::lock_guard guard(s.coroutineLock);
    return s._coroutineMap.size();
}

void RegisterMethodRedirection::SetInvokeToken(
    const interp::IMethodPtr& method, std::shared_ptr<task::CancellationTokenSource> source) {
    if (!method) return;
    State()._invokeTokens[method.get()] = TokenEntry{method, std::move(source)};
}

void RegisterMethodRedirection::SetInvokeRepeatingToken(
    const interp::IMethodPtr& method, std::shared_ptr<task::CancellationTokenSource> source) {
    if (!method) return;
    State()._invokeRepeatingTokens[method.get()] = TokenEntry{method, std::move(source)};
}

std::shared_ptr<task::CancellationTokenSource> RegisterMethodRedirection::GetInvokeToken(
    const interp::IMethod& method) {
    return Find(State()._invokeTokens, method);
}

std::shared_ptr<task::CancellationTokenSource> RegisterMethodRedirection::GetInvokeRepeatingToken(
    const interp::IMethod& method) {
    return Find(State()._invokeRepeatingTokens, method);
}

}  // namespace Quarn::Core
