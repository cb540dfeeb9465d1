// The managed exception model: a type name with its base types, a message, a data map, an inner
// exception and a replaceable stack-trace text. Exceptions are shared objects; C++ code throws
// them wrapped in ManagedError so that one catch site sees every system failure.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/object.h"

namespace runtime {

class Exception;
using ExceptionPtr = std::shared_ptr<Exception>;

class Exception : public IObject {
public:
    // typeName is the full runtime name ("System.ArgumentException"); the base chain of the
    // common runtime types is known, so IsA("System.SystemException") works for them.
    Exception(std::string typeName, std::string message, ExceptionPtr inner = nullptr);

    const std::string& Message() const { return message_; }
    const ExceptionPtr& InnerException() const { return inner_; }
    std::string TypeName() const override { return typeName_; }
    bool IsA(std::string_view typeName) const;

    // The data map: string keys to any objects (null values allowed).
    std::map<std::string, Object>& Data() { return data_; }
    const std::map<std::string, Object>& Data() const { return data_; }

    // The stack-trace text; empty until a thrower or the interpreter sets it.
    const std::string& StackTrace() const { return stackTrace_; }
    void SetStackTrace(std::string text) { stackTrace_ = std::move(text); }

    // "Type: Message ---> inner\n   --- End of inner exception stack trace ---\nstack trace"
    std::string ToString() const override;

private:
    std::string typeName_;
    std::string message_;
    ExceptionPtr inner_;
    std::map<std::string, Object> data_;
    std::string stackTrace_;
};

// The C++ carrier of a managed exception.
class ManagedError : public std::runtime_error {
public:
    explicit ManagedError(ExceptionPtr e);
    // With the object a script threw, kept alive while the error travels (the exception may
    // reach it only weakly).
    ManagedError(ExceptionPtr e, Object thrown);
    const ExceptionPtr& exception() const { return exception_; }
    const Object& thrown() const { return thrown_; }

private:
    ExceptionPtr exception_;
    Object thrown_;
};

ExceptionPtr MakeException(std::string typeName, std::string message, ExceptionPtr inner = nullptr);
[[noreturn]] void Throw(std::string typeName, std::string message, ExceptionPtr inner = nullptr);
[[noreturn]] void Throw(ExceptionPtr e);

// The exception that a caught C++ exception stands for: the carried one for a ManagedError,
// otherwise a new exception of the matching runtime type (std::invalid_argument ->
// System.ArgumentException, std::bad_alloc -> System.OutOfMemoryException, ... else
// System.Exception) with the what() text.
ExceptionPtr FromCurrentException();

}  // namespace runtime
