// The framework's logging entry: writes a message behind a fixed prefix to the engine console at
// info, warning or error level. Any thread.
#pragma once

#include <string_view>

#include "platform/runtime/object.h"

namespace Quarn::Core {

class Log {
public:
    static constexpr std::string_view kPrintPrefix = "[Quarn] ";
    static constexpr std::string_view kWarningPrefix = "<color=#ffa673>[Quarn Warnning]</color> ";
    static constexpr std::string_view kErrorPrefix = "<color=#db4259>[Quarn Error]</color> ";

    // The message's own text form follows the prefix; a null message gives the prefix alone.
    static void Print(const runtime::Object& message);
    static void PrintWarning(const runtime::Object& message);
    static void PrintError(const runtime::Object& message);

    static void Print(std::string_view message);
    static void PrintWarning(std::string_view message);
    static void PrintError(std::string_view message);
};

}  // namespace Quarn::Core
