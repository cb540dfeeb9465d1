#include "host/core/Log.h"

#include <string>

#include "platform/engine/debug.h"

namespace Quarn::Core {

namespace {
runtime::Object Prefixed(std::string_view prefix, std::string_view text) {
    std::string s(prefix);
    s += text;
    return runtime::Box(std::move(s));
}
}  // namespace

void Log::Print(const runtime::Object& message) {
    Print(runtime::TextOf(message));
}
void Log::PrintWarning(const runtime::Object& message) {
    PrintWarning(runtime::TextOf(message));
}
void Log::PrintError(const runtime::Object& message) {
    PrintError(runtime::TextOf(message));
}

void Log::Print(std::string_view message) {
    engine::Debug::Log(Prefixed(kPrintPrefix, message));
}
void Log::PrintWarning(std::string_view message) {
    engine::Debug::LogWarning(Prefixed(kWarningPrefix, message));
}
void Log::PrintError(std::string_view message) {
    engine::Debug::LogError(Prefixed(kErrorPrefix, message));
}

}  // namespace Quarn::Core
