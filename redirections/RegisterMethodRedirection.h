// The class of the host's redirection handlers and the state they share for the life of the
// process: the routines started by name (by the adaptor component's instance id and the method
// name; entries are added or overwritten, never removed) and the cancellation sources of the
// delayed and of the repeated calls, one entry per interpreted method whatever instance started
// it. Nothing is ever cleared.
//
// Handlers have the interpreter's redirection shape (interp::RedirectionHandler) and follow the
// convention that RedirectionCall implements. The interpreter keeps the first handler registered
// for a method; a constructed generic call takes its definition's handler first.
//
// Threads: the routine map is locked (any thread may read it); the token maps are touched only on
// the main thread, by the handlers and by the delayed-call routines resuming there.
//
// As the "Quarn.Core.RegisterMethodRedirection" registrar it installs every handler into a fresh
// domain before the generated bindings run, so these handlers take precedence over them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/IRegisterHelper.h"
#include "platform/engine/coroutine.h"
#include "platform/interp/domain/interp.h"
#include "platform/task/cancellation.h"

namespace Quarn::Core {

class RegisterMethodRedirection : public Quarn::Interface::IRegisterHelper {
public:
    RegisterMethodRedirection() = default;

    // The host types whose methods are redirected besides the engine's and Log's.
    static constexpr std::string_view kSerializerTypeName = "ProtoBuf.Serializer";
    static constexpr std::string_view kNullableBoolTypeName = "System.Nullable`1<System.Boolean>";
    static constexpr std::string_view kNullableUInt32TypeName = "System.Nullable`1<System.UInt32>";
    static constexpr std::string_view kNullableUInt64TypeName = "System.Nullable`1<System.UInt64>";

    // Describes the engine types' redirected methods to the domain (where it does not describe
    // them already), then installs every handler: the component family, the messages, the
    // console and Log, the routines and delayed calls, the serialiser's reads, the finds, the
    // instantiate forms and the nullable value-or-default with its null default. A method the
    // domain does not describe is skipped silently; a method that already has a handler keeps it.
    void Register(interp::AppDomain& appdomain) override;

    // Declares this registrar ("Quarn.Core.RegisterMethodRedirection") in the catalogue.
    static bool Declare();

    // The shape of the default-instance factories of the nullable types: the default is null.
    static runtime::Object NullDefault() { return nullptr; }

    // --- routines started by name ------------------------------------------------------------
    using CoroutineKey = std::pair<int32_t, std::string>;  // adaptor instance id, method name
    static void SetCoroutine(int32_t instanceId, const std::string& methodName,
                             std::shared_ptr<engine::Coroutine> routine);
    // Null when none was started under the key.
    static std::shared_ptr<engine::Coroutine> GetCoroutine(int32_t instanceId,
                                                           const std::string& methodName);
    static size_t CoroutineCount();

    // --- delayed and repeated calls ----------------------------------------------------------
    // Replaces the method's entry (without cancelling the one it replaces).
    static void SetInvokeToken(const interp::IMethodPtr& method,
                               std::shared_ptr<task::CancellationTokenSource> source);
    static void SetInvokeRepeatingToken(const interp::IMethodPtr& method,
                                        std::shared_ptr<task::CancellationTokenSource> source);
    // Null when the method has no entry.
    static std::shared_ptr<task::CancellationTokenSource> GetInvokeToken(
        const interp::IMethod& method);
    static std::shared_ptr<task::CancellationTokenSource> GetInvokeRepeatingToken(
        const interp::IMethod& method);

    // --- logging ---------------------------------------------------------------------------------
    // Interpreted calls of the engine console's Log/LogWarning/LogError (Log, LogWarning,
    // LogError) and of Log.Print/PrintWarning/PrintError (Print, PrintWarning, PrintError): the
    // message's text (nothing for null), the banner, then the interpreted call stack, as one
    // message, since a log call from interpreted code would otherwise carry no interpreted stack.
    static constexpr std::string_view kStackTraceBanner =
        "\n\n==========Vessic StackTrace==========\n";
    static interp::Slot* Log(interp::Interpreter& intp, interp::Slot* esp,
                             interp::ManagedObjects& mStack, const interp::IMethod& method,
                             bool isNewObj);
    static interp::Slot* LogWarning(interp::Interpreter& intp, interp::Slot* esp,
                                    interp::ManagedObjects& mStack, const interp::IMethod& method,
                                    bool isNewObj);
    static interp::Slot* LogError(interp::Interpreter& intp, interp::Slot* esp,
                                  interp::ManagedObjects& mStack, const interp::IMethod& method,
                                  bool isNewObj);
    static interp::Slot* Print(interp::Interpreter& intp, interp::Slot* esp,
                               interp::ManagedObjects& mStack, const interp::IMethod& method,
                               bool isNewObj);
    static interp::Slot* PrintWarning(interp::Interpreter& intp, interp::Slot* esp,
                                      interp::ManagedObjects& mStack, const interp::IMethod& method,
                                      bool isNewObj);
    static interp::Slot* PrintError(interp::Interpreter& intp, interp::Slot* esp,
                                    interp::ManagedObjects& mStack, const interp::IMethod& method,
                                    bool isNewObj);

    // --- deserialising ---------------------------------------------------------------------------
    // Deserialize(type, stream) (Deserialize_1): the object read, an adaptor replaced by the
    // interpreted instance it stands for, pushed boxed. Deserialize<T>(stream) (Deserialize_2):
    // T from the call's type argument, host or interpreted; the object read, pushed as it is. A
    // null type or stream is System.ArgumentNullException; the serialiser's errors pass unchanged.
    static interp::Slot* Deserialize_1(interp::Interpreter& intp, interp::Slot* esp,
                                       interp::ManagedObjects& mStack,
                                       const interp::IMethod& method, bool isNewObj);
    static interp::Slot* Deserialize_2(interp::Interpreter& intp, interp::Slot* esp,
                                       interp::ManagedObjects& mStack,
                                       const interp::IMethod& method, bool isNewObj);

    // --- value-or-default of the nullable bool (_0), 32-bit (_1) and 64-bit unsigned (_2) -------
    // and, the same way, of every other primitive (an enum's nullable is its underlying type's).
    // The receiver designates the nullable; a null there is "no value". Answers the value or
    // false / 0, and writes the nullable back unchanged. Something that does not convert to the
    // value type is the conversion's error (System.InvalidCastException, FormatException,
    // OverflowException).
    static interp::Slot* GetValueOrDefault_0(interp::Interpreter& intp, interp::Slot* esp,
                                             interp::ManagedObjects& mStack,
                                             const interp::IMethod& method, bool isNewObj);
    static interp::Slot* GetValueOrDefault_1(interp::Interpreter& intp, interp::Slot* esp,
                                             interp::ManagedObjects& mStack,
                                             const interp::IMethod& method, bool isNewObj);
    static interp::Slot* GetValueOrDefault_2(interp::Interpreter& intp, interp::Slot* esp,
                                             interp::ManagedObjects& mStack,
                                             const interp::IMethod& method, bool isNewObj);
    struct NullableOf {
        std::string_view typeName;
        interp::RedirectionHandler handler;
    };
    // Every nullable primitive with its value-or-default handler.
    static const std::vector<NullableOf>& Nullables();
    // Stores the nullable (boxed; null when it has no value) where the slot designates: a static
    // field, an object entry, an instance or host field, an array element; nothing otherwise.
    static void WriteBackInstance(interp::Interpreter& intp, interp::Slot* slot,
                                  std::optional<bool> value);
    static void WriteBackInstance(interp::Interpreter& intp, interp::Slot* slot,
                                  std::optional<uint32_t> value);
    static void WriteBackInstance(interp::Interpreter& intp, interp::Slot* slot,
                                  std::optional<uint64_t> value);

private:
    struct TokenEntry {
        interp::IMethodPtr method;  // keeps the key's method alive
        std::shared_ptr<task::CancellationTokenSource> source;
    };
    using TokenMap = std::map<const interp::IMethod*, TokenEntry>;

    struct SharedState {
        std::mutex coroutineLock;
        std::map<CoroutineKey, std::shared_ptr<engine::Coroutine>> _coroutineMap;
        TokenMap _invokeRepeatingTokens;
        TokenMap _invokeTokens;
    };
    // Made on first use, in declaration order, and kept until the process ends.
    static SharedState& State();
};

}  // namespace Quarn::Core
