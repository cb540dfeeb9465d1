#include "host/core/IRegisterHelper.h"

#include <algorithm>
#include <mutex>

namespace Quarn::Interface {

namespace {

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::vector<RegisterHelperCatalogue::Entry>& Declared() {
    static std::vector<RegisterHelperCatalogue::Entry> entries;
    return entries;
}

}  // namespace

const std::vector<std::string_view>& RegisterHelperCatalogue::SystemOrder() {
    static const std::vector<std::string_view> order = {
        "Quarn.Helper.DelegateConvertorRegister",
        "Quarn.Helper.FunctionDelegateRegister",
        "Quarn.Helper.MethodDelegateRegister",
        "Quarn.Helper.ValueTypeBinderRegister",
        "Quarn.Core.RegisterAdaptors",
        "Quarn.Core.RegisterDelegateConvertor",
        "Quarn.Core.RegisterFunctionDelegate",
        "Quarn.Core.RegisterLibraries",
        "Quarn.Core.RegisterJsonMapper",
        "Quarn.Core.RegisterMethodDelegate",
        "Quarn.Core.RegisterMethodRedirection",
        "Quarn.Core.RegisterValueTypeBinder",
    };
    return order;
}

bool RegisterHelperCatalogue::Declare(std::string fullName, Factory factory) {
    if (!factory) return false;
    std::lock_guard guard(Lock());
    auto& entries = Declared();
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const Entry& e) { return e.fullName == fullName; })) {
        return false;
    }
    entries.push_back(Entry{std::move(fullName), std::move(factory)});
    return true;
}

bool RegisterHelperCatalogue::IsDeclared(std::string_view fullName) {
    std::lock_guard guard(Lock());
    const auto& entries = Declared();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.fullName == fullName; });
}

std::vector<RegisterHelperCatalogue::Entry> RegisterHelperCatalogue::InSweepOrder() {
    std::vector<Entry> entries;
    {
        std::lock_guard guard(Lock());
        entries = Declared();
    }
    const auto& order = SystemOrder();
    auto rank = [&](const Entry& e) {
        auto it = std::find(order.begin(), order.end(), e.fullName);
        return static_cast<size_t>(it - order.begin());  // others rank after the system's
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return rank(a) < rank(b); });
    return entries;
}

void RegisterHelperCatalogue::ForgetForTests() {
    std::lock_guard guard(Lock());
    Declared().clear();
}

}  // namespace Quarn::Interface
