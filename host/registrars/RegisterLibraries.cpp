#include "host/registrars/RegisterLibraries.h"

#include <array>
#include <mutex>

namespace Quarn::Core {

namespace {

constexpr size_t kLibraryCount = 3;

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::array<RegisterLibraries::Hook, kLibraryCount>& Hooks() {
    static std::array<RegisterLibraries::Hook, kLibraryCount> hooks;
    return hooks;
}

}  // namespace

void RegisterLibraries::SetHook(Library library, Hook hook) {
    std::lock_guard guard(Lock());
    Hooks()[static_cast<size_t>(library)] = std::move(hook);
}

void RegisterLibraries::Register(interp::AppDomain& appdomain) {
    std::array<Hook, kLibraryCount> hooks;
    {
        std::lock_guard guard(Lock());
        hooks = Hooks();
    }
    for (const auto& hook : hooks) {
        if (hook) hook(appdomain);
    }
}

}  // namespace Quarn::Core
