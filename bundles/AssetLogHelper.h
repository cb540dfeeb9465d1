// The bundle manager's own console output, without prefix. Main thread.
#pragma once

#include <string_view>

#include "platform/runtime/exception.h"

namespace Tarqo {

class AssetLogHelper {
public:
    static void Log(std::string_view message);
    static void LogError(std::string_view message);
    // The "StackTrace" data entry and the exception's full text as "{0}\n{1}" when the entry
    // exists, else the full text.
    static void LogError(const runtime::ExceptionPtr& exception);
};

}  // namespace Tarqo
