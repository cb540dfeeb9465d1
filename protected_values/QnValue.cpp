/*
 * Builds the error lines for rejected numbers and logs them; the callers in QnValue.h put the zero
 * in place.
 */
#include "protected_values/QnValue.h"

#include "host/core/Log.h"

namespace Quarn::AntiCheat::detail {

// An empty text, as passed for a null pointer, leaves nothing between the parts.
void LogParseFailure(std::string_view text, const char* typeName) {
    std::string message = "无法将";
    message += text;
    message += "变为";
    message += typeName;
    message += ",已改为0";
    Core::Log::PrintError(message);
}

void LogCharOutOfRange(int32_t value) {
    std::string message = "无法将";
    message += runtime::FormatInteger(value, runtime::CultureInfo::CurrentCulture());
    message += "变为System.Char,已改为";
    message += '\0';  // the zero character itself, as the message template places it
    Core::Log::PrintError(message);
}

}  // namespace Quarn::AntiCheat::detail
