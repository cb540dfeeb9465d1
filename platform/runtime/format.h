// Composite formatting: "{0}", "{1:fmt}" and "{{" / "}}" escapes, the way the runtime library's
// string formatting reads them. Arguments format through the culture when they support it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/culture.h"
#include "platform/runtime/object.h"

namespace runtime {

// A missing argument index or a malformed placeholder throws System.FormatException.
std::string Format(std::string_view format, const std::vector<Object>& args,
                   const CultureInfo& culture = CultureInfo::CurrentCulture());

}  // namespace runtime
