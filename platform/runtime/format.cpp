/*
 * Expands numbered placeholders in one left-to-right pass and copies other characters as they
 * come. Doubled braces are resolved before a placeholder is looked for, so "{{{0}}}" with the
 * argument a gives "{a}". A bad brace or index leaves through Throw, so no partial text is
 * returned.
 */
#include "platform/runtime/format.h"

#include "platform/runtime/exception.h"

namespace runtime {

std::string Format(std::string_view format, const std::vector<Object>& args,
                   const CultureInfo& culture) {
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            Throw("System.FormatException", "Input string was not in a correct format.");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        size_t close = format.find('}', i);
        if (close == std::string_view::npos) {
            Throw("System.FormatException", "Input string was not in a correct format.");
        }
        std::string_view spec = format.substr(i + 1, close - i - 1);
        size_t indexEnd = 0;
        size_t index = 0;
        while (indexEnd < spec.size() && spec[indexEnd] >= '0' && spec[indexEnd] <= '9') {
            index = index * 10 + static_cast<size_t>(spec[indexEnd] - '0');
            // Stops a long run of digits from wrapping round to a small, valid-looking index:
            // "{99999999999}" ends the scan at 9999999 and then fails the range check.
            if (index > 1000000) break;
            ++indexEnd;
        }
        if (indexEnd == 0 || index >= args.size()) {
            Throw("System.FormatException",
                  "Index (zero based) must be greater than or equal to zero and less than the "
                  "size of the argument list.");
        }
        const Object& arg = args[index];
        // A null argument adds nothing, but its index must still be in range.
        if (arg) {
            auto text = arg->ToStringIn(culture);
            out += text ? *text : arg->ToString();
        }
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
    return out;
}

}  // namespace runtime
