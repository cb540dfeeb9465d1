// The Socket.IO codec's failure: a runtime exception of type "Quarn.Net.SocketIOException",
// thrown through runtime::ManagedError.
#pragma once

#include <string>

#include "platform/runtime/exception.h"

namespace Quarn::Net {

class SocketIOException : public runtime::Exception {
public:
    static constexpr const char* kTypeName = "Quarn.Net.SocketIOException";

    SocketIOException() : runtime::Exception(kTypeName, "") {}
    explicit SocketIOException(std::string message)
        : runtime::Exception(kTypeName, std::move(message)) {}
    SocketIOException(std::string message, runtime::ExceptionPtr inner)
        : runtime::Exception(kTypeName, std::move(message), std::move(inner)) {}

    // Throws a new SocketIOException as runtime::ManagedError.
    [[noreturn]] static void Raise(std::string message, runtime::ExceptionPtr inner = nullptr);
};

}  // namespace Quarn::Net
