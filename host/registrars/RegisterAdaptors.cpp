#include "host/registrars/RegisterAdaptors.h"

#include <algorithm>
#include <mutex>

#include "host/adaptors/BehaviourAdapter.h"
#include "host/adaptors/ClassBindNonBehaviourAdapter.h"
#include "host/adaptors/CoroutineAdapter.h"
#include "host/adaptors/ExceptionAdapter.h"
#include "host/adaptors/IAsyncStateMachineClassInheritanceAdaptor.h"

namespace Quarn::Core {

namespace {

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
// Kept grouped by assembly, assemblies in the order of their first declaration.
std::vector<RegisterAdaptors::AdaptorType>& Declared() {
    static std::vector<RegisterAdaptors::AdaptorType> types;
    return types;
}

}  // namespace

bool RegisterAdaptors::DeclareAdaptorType(std::string assembly, std::string fullName,
                                          Factory factory) {
    if (!factory) return false;
    std::lock_guard guard(Lock());
    auto& types = Declared();
    auto same = [&](const AdaptorType& t) {
        return t.assembly == assembly && t.fullName == fullName;
    };
    if (std::any_of(types.begin(), types.end(), same)) return false;
    auto lastOfAssembly = std::find_if(
        types.rbegin(), types.rend(), [&](const AdaptorType& t) { return t.assembly == assembly; });
    auto at = lastOfAssembly == types.rend() ? types.end() : lastOfAssembly.base();
    types.insert(at, AdaptorType{std::move(assembly), std::move(fullName), std::move(factory)});
    return true;
}

std::vector<RegisterAdaptors::AdaptorType> RegisterAdaptors::DeclaredAdaptorTypes() {
    std::lock_guard guard(Lock());
    return Declared();
}

void RegisterAdaptors::ForgetAdaptorTypesForTests() {
    std::lock_guard guard(Lock());
    Declared().clear();
}

void RegisterAdaptors::Register(interp::AppDomain& appdomain) {
    for (const auto& type : DeclaredAdaptorTypes()) {
        if (type.assembly == kInterpreterAssembly) continue;
        std::shared_ptr<interp::CrossBindingAdaptor> adaptor = type.factory();
        if (!adaptor) continue;
        try {
            appdomain.RegisterCrossBindingAdaptor(adaptor);
        } catch (const std::exception&) {
            // Another adaptor already stands for this base type: the first one keeps it.
        }
    }
}

void DeclareFrameworkAdaptorTypes() {
    const std::string assembly(kFrameworkAssembly);
    RegisterAdaptors::DeclareAdaptorType<BehaviourAdapter>(assembly, "BehaviourAdapter");
    RegisterAdaptors::DeclareAdaptorType<DO_NOT_USE::ClassBindNonBehaviourAdapter>(
        assembly, "Quarn.Core.DO_NOT_USE.ClassBindNonBehaviourAdapter");
    RegisterAdaptors::DeclareAdaptorType<CoroutineAdapter>(assembly, "CoroutineAdapter");
    RegisterAdaptors::DeclareAdaptorType<ExceptionAdapter>(assembly, "ExceptionAdapter");
    RegisterAdaptors::DeclareAdaptorType<IAsyncStateMachineClassInheritanceAdaptor>(
        assembly, "IAsyncStateMachineClassInheritanceAdaptor");
}

}  // namespace Quarn::Core
