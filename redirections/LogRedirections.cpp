#include <string>

#include "host/core/Log.h"
#include "platform/engine/debug.h"
#include "redirections/RedirectionCall.h"
#include "redirections/RegisterMethodRedirection.h"

namespace Quarn::Core {

namespace {

// Reads the message, writes it with the banner and the calling interpreter's stack, and pops it.
template <typename Write>
interp::Slot* LogWithStack(interp::Interpreter& intp, interp::Slot* esp,
                           const interp::IMethod& method, Write write) {
    RedirectionCall call(intp, esp, method);
    runtime::Object message = call.Object();
    std::string text = runtime::TextOf(message);
    text += RegisterMethodRedirection::kStackTraceBanner;
    text += intp.Domain().GetStackTrace(intp);
    write(std::string_view(text));
    return call.ReturnVoid();
}

}  // namespace

interp::Slot* RegisterMethodRedirection::Log(interp::Interpreter& intp, interp::Slot* esp,
                                             interp::ManagedObjects&, const interp::IMethod& method,
                                             bool) {
    return LogWithStack(intp, esp, method, [](std::string_view t) { engine::Debug::Log(t); });
}

interp::Slot* RegisterMethodRedirection::LogWarning(interp::Interpreter& intp, interp::Slot* esp,
                                                    interp::ManagedObjects&,
                                                    const interp::IMethod& method, bool) {
    return LogWithStack(intp, esp, method,
                        [](std::string_view t) { engine::Debug::LogWarning(t); });
}

interp::Slot* RegisterMethodRedirection::LogError(interp::Interpreter& intp, interp::Slot* esp,
                                                  interp::ManagedObjects&,
                                                  const interp::IMethod& method, bool) {
    return LogWithStack(intp, esp, method, [](std::string_view t) { engine::Debug::LogError(t); });
}

interp::Slot* RegisterMethodRedirection::Print(interp::Interpreter& intp, interp::Slot* esp,
                                               interp::ManagedObjects&,
                                               const interp::IMethod& method, bool) {
    return LogWithStack(intp, esp, method, [](std::string_view t) { Core::Log::Print(t); });
}

interp::Slot* RegisterMethodRedirection::PrintWarning(interp::Interpreter& intp, interp::Slot* esp,
                                                      interp::ManagedObjects&,
                                                      const interp::IMethod& method, bool) {
    return LogWithStack(intp, esp, method, [](std::string_view t) { Core::Log::PrintWarning(t); });
}

interp::Slot* RegisterMethodRedirection::PrintError(interp::Interpreter& intp, interp::Slot* esp,
                                                    interp::ManagedObjects&,
                                                    const interp::IMethod& method, bool) {
    return LogWithStack(intp, esp, method, [](std::string_view t) { Core::Log::PrintError(t); });
}

}  // namespace Quarn::Core
