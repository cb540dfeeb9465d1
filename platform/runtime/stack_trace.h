// Stand-ins for the runtime's reflection over exception stack traces and for the stack-trace
// clean-up library that rewrites a trace into readable form.
#pragma once

#include <functional>

#include "platform/runtime/exception.h"

namespace runtime {

// Whether the runtime's exception class exposes a replaceable stack-trace field. True here;
// tests switch it off to exercise the path taken on runtimes without one.
bool HasStackTraceField();
void SetHasStackTraceField(bool value);

// The clean-up library: returns the exception to continue with (by default the same exception
// with blank lines and trailing spaces removed from its trace). Replaceable for tests.
ExceptionPtr Demystify(const ExceptionPtr& e);
void SetDemystifier(std::function<ExceptionPtr(const ExceptionPtr&)> fn);

}  // namespace runtime
