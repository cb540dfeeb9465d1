/*
 * Installs redirection handlers into an interpreter domain and keeps the process-wide maps used by
 * named routines and delayed calls. Register hands whole families to the other redirection classes
 * and installs the logging, deserialising and nullable handlers itself; order matters, because the
 * first handler registered for a method stays. The maps sit in one SharedState reached through
 * State. Setters replace an entry, getters answer null when there is none, and only the coroutine
 * map is guarded by a lock.
 */
#include "redirections/RegisterMethodRedirection.h"

#include <string>
#include <vector>

#include "platform/engine/managed_object.h"
#include "redirections/ComponentRedirections.h"
#include "redirections/EngineHostTypes.h"
#include "redirections/InstantiateRedirections.h"
#include "redirections/InvokeRedirections.h"
#include "redirections/MessageRedirections.h"

namespace Quarn::Core {

namespace {

// The lookup goes by the method's address, so a different IMethod object finds nothing even if it
// describes the same method.
template <class Map>
std::shared_ptr<task::CancellationTokenSource> Find(const Map& map, const interp::IMethod& method) {
    auto it = map.find(&method);
    return it == map.end() ? nullptr : it->second.source;
}

}  // namespace

// Initialisation of a function-local static is thread-safe, so the first call may come from any
// thread; after that only the contents need guarding.
RegisterMethodRedirection::SharedState& RegisterMethodRedirection::State() {
    // Never destroyed: handlers may still run while the process shuts down.
    static SharedState* state = new SharedState();
    return *state;
}

void RegisterMethodRedirection::SetCoroutine(int32_t instanceId, const std::string& methodName,
                                             std::shared_ptr<engine::Coroutine> routine) {
    auto& s = State();
    std::lock_guard guard(s.coroutineLock);
    // Overwriting drops the map's reference to an earlier routine under the same key; no stop is
    // requested for it here.
    s._coroutineMap[CoroutineKey{instanceId, methodName}] = std::move(routine);
}

std::shared_ptr<engine::Coroutine> RegisterMethodRedirection::GetCoroutine(
    int32_t instanceId, const std::string& methodName) {
    auto& s = State();
    std::lock_guard guard(s.coroutineLock);
    auto it = s._coroutineMap.find(CoroutineKey{instanceId, methodName});
    // The pointer is copied while the lock is held, so the routine stays alive for the caller even
    // if another thread then overwrites the entry.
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
    // Without the method pointer kept in the entry, the key's address could be reused by a later
    // method, which would then find this source.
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

namespace Quarn::Core {

void RegisterMethodRedirection::Register(interp::AppDomain& domain) {
    // Comes first because the lookups below find only methods the domain has a description of.
    DescribeEngineHostTypes(domain);
    // Lookup results are passed in unchecked; a null one ends here, so one absent method does not
    // stop the rest.
    auto install = [&](const interp::IMethodPtr& m, interp::RedirectionHandler handler) {
        if (m) domain.RegisterCLRMethodRedirection(m, std::move(handler));
    };

    // Add, get and find components; the finds act on other methods than the rows between, so
    // installing them with their family keeps every method's handler as the table gives it.
    ComponentRedirections::Register(domain);
    MessageRedirections::Register(domain);

    const std::vector<std::string> object{"System.Object"};
    if (auto console = domain.GetType(engine::ManagedTypeName("Debug"))) {
        install(console->GetDeclaredMethod("Log", object), &Log);
        install(console->GetDeclaredMethod("LogWarning", object), &LogWarning);
        install(console->GetDeclaredMethod("LogError", object), &LogError);
    }
    if (auto log = domain.GetType("Quarn.Core.Log")) {
        install(log->GetDeclaredMethod("Print", object), &Print);
        install(log->GetDeclaredMethod("PrintWarning", object), &PrintWarning);
        install(log->GetDeclaredMethod("PrintError", object), &PrintError);
    }

    InvokeRedirections::Register(domain);

    if (auto serializer = domain.GetType(kSerializerTypeName)) {
        install(
            serializer->GetDeclaredMethod("Deserialize", {"System.Type", "System.IO.Stream"}, 0),
            &Deserialize_1);
        // The generic read: the first definition that takes a stream and returns its type
        // parameter, constructed over the interpreter's instance type.
        for (const auto& m : serializer->GetMethods("Deserialize")) {
            if (m->GenericParameterCount() != 1 || m->ParameterCount() != 1) continue;
            // The return type is compared by the literal name T, so a definition whose type
            // parameter has another name is passed over.
            if (m->Parameters()[0].typeName != "System.IO.Stream" || m->ReturnTypeName() != "T") {
                continue;
            }
            // The handler goes on this construction only; the definition m itself gets none here.
            install(m->MakeGenericMethod({interp::InstanceType()}), &Deserialize_2);
            break;
        }
    }

    InstantiateRedirections::Register(domain);

    for (const NullableOf& n : Nullables()) {
        auto type = domain.GetType(n.typeName);
        if (!type) continue;
        install(type->GetDeclaredMethod("GetValueOrDefault", {}), n.handler);
        // Belongs with the handler above: a default nullable is represented by null, which that
        // handler reads as "no value".
        domain.RegisterCLRCreateDefaultInstance(type, &NullDefault);
    }
}

bool RegisterMethodRedirection::Declare() {
    return Quarn::Interface::RegisterHelperCatalogue::Declare<RegisterMethodRedirection>(
        "Quarn.Core.RegisterMethodRedirection");
}

}  // namespace Quarn::Core
