/*
 * Builds the codec's exception as a shared object and throws it.
 */
#include "socketio/SocketIOException.h"

#include <memory>

namespace Quarn::Net {

void SocketIOException::Raise(std::string message, runtime::ExceptionPtr inner) {
    // Throw must not return: Raise is declared [[noreturn]].
    runtime::Throw(std::make_shared<SocketIOException>(std::move(message), std::move(inner)));
}

}  // namespace Quarn::Net
