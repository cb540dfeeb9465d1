// What a managed failure thrown by a piece of code was: its type name, and its message.
#pragma once

#include <string>

#include "platform/runtime/exception.h"

namespace testsupport {

// The runtime type name of the managed failure that f throws, or "" when it throws none; the
// message goes to *message when asked for.
template <class F>
std::string ThrownType(F&& f, std::string* message = nullptr) {
    try {
        f();
    } catch (const runtime::ManagedError& e) {
        if (message) *message = e.exception()->Message();
        return e.exception()->TypeName();
    }
    return "";
}

// "Type: message" of the managed failure that f throws, or "" when it throws none.
template <class F>
std::string ThrownMessage(F&& f) {
    std::string message;
    std::string type = ThrownType(f, &message);
    return type.empty() ? type : type + ": " + message;
}

}  // namespace testsupport
