// The interpreter's descriptors of the engine and framework methods that the redirection table
// attaches handlers to: the scene object, component, base object, script behaviour and engine
// console types, the framework's Log and the protocol-buffer serialiser. Only the redirected
// methods are described; they have no implementation of their own, so a call runs the registered
// handler or fails.
#pragma once

#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

// Makes the descriptors known to the domain. A name the domain already describes, or that has a
// descriptor registered for the process, keeps that descriptor (the redirections then attach to
// its members of the same signatures).
void DescribeEngineHostTypes(interp::AppDomain& domain);

}  // namespace Quarn::Core
