// What a managed failure thrown by a piece of code was: the failure itself, its type name, and
// its message.
#pragma once

#include <string>

#include "platform/runtime/exception.h"

namespace testsupport {

// The managed failure that f throws, or null when it throws none.
template <class F>
runtime::ExceptionPtr Thrown(F&& f) {
    try {
        f();
    } catch (const runtime::ManagedError& e) {
        return e.exception();
    }
    return nullptr;
}

// The runtime type name of the managed failure that f throws, or "" when it throws none; the
// message goes to *message when asked for.
template <class F>
std::string ThrownType(F&& f, std::string* message = nullptr) {
    runtime::ExceptionPtr e = Thrown(f);
    if (!e) return "";
    if (message) *message = e->Message();
    return e->TypeName();
}

// "Type: message" of the managed failure that f throws, or "" when it throws none.
template <class F>
std::string ThrownMessage(F&& f) {
    std::string message;
    std::string type = ThrownType(f, &message);
    return type.empty() ? type : type + ": " + message;
}

}  // namespace testsupport
