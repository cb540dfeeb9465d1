// The common exception types: host types over runtime::Exception with the runtime's messages.
#include "platform/interp/corlib/corlib_binding.h"

namespace interp::corlib {

namespace {

// One row for each type. The base is given by name, and a null message stands for the general text
// that DefaultMessage builds.
struct ExceptionInfo {
    const char* name;
    const char* base;
    const char* message;  // the message of the parameterless constructor
};

// Bases before the types deriving from them.
constexpr ExceptionInfo kExceptions[] = {
    {"System.Exception", "System.Object", nullptr},
    {"System.SystemException", "System.Exception", "System error."},
    {"System.ApplicationException", "System.Exception", "Error in the application."},
    {"System.ArgumentException", "System.SystemException",
     "Value does not fall within the expected range."},
    {"System.ArgumentNullException", "System.ArgumentException", "Value cannot be null."},
    {"System.ArgumentOutOfRangeException", "System.ArgumentException",
     "Specified argument was out of the range of valid values."},
    {"System.ArithmeticException", "System.SystemException",
     "Overflow or underflow in the arithmetic operation."},
    {"System.OverflowException", "System.ArithmeticException",
     "Arithmetic operation resulted in an overflow."},
    {"System.DivideByZeroException", "System.ArithmeticException", "Attempted to divide by zero."},
    {"System.NotFiniteNumberException", "System.ArithmeticException",
     "Number encountered was not a finite quantity."},
    {"System.FormatException", "System.SystemException",
     "One of the identified items was in an invalid format."},
    {"System.InvalidCastException", "System.SystemException", "Specified cast is not valid."},
    {"System.InvalidOperationException", "System.SystemException",
     "Operation is not valid due to the current state of the object."},
    {"System.ObjectDisposedException", "System.InvalidOperationException",
     "Cannot access a disposed object."},
    {"System.NotSupportedException", "System.SystemException",
     "Specified method is not supported."},
    {"System.PlatformNotSupportedException", "System.NotSupportedException",
     "Operation is not supported on this platform."},
    {"System.NotImplementedException", "System.SystemException",
     "The method or operation is not implemented."},
    {"System.NullReferenceException", "System.SystemException",
     "Object reference not set to an instance of an object."},
    {"System.IndexOutOfRangeException", "System.SystemException",
     "Index was outside the bounds of the array."},
    {"System.RankException", "System.SystemException",
     "Attempted to operate on an array with the incorrect number of dimensions."},
    {"System.ArrayTypeMismatchException", "System.SystemException",
     "Attempted to access an element as a type incompatible with the array."},
    {"System.Collections.Generic.KeyNotFoundException", "System.SystemException",
     "The given key was not present in the dictionary."},
    {"System.StackOverflowException", "System.SystemException",
     "Operation caused a stack overflow."},
    {"System.InsufficientExecutionStackException", "System.SystemException",
     "Insufficient stack to continue executing the program safely."},
    {"System.OutOfMemoryException", "System.SystemException",
     "Insufficient memory to continue the execution of the program."},
    {"System.InvalidProgramException", "System.SystemException",
     "Common Language Runtime detected an invalid program."},
    {"System.BadImageFormatException", "System.SystemException",
     "Format of the executable (.exe) or library (.dll) is invalid."},
    {"System.TypeLoadException", "System.SystemException",
     "Failure has occurred while loading a type."},
    {"System.TypeInitializationException", "System.SystemException",
     "The type initializer threw an exception."},
    {"System.MemberAccessException", "System.SystemException", "Cannot access member."},
    {"System.MissingMemberException", "System.MemberAccessException",
     "Attempted to access a missing member."},
    {"System.MissingMethodException", "System.MissingMemberException",
     "Attempted to access a missing method."},
    {"System.MissingFieldException", "System.MissingMemberException",
     "Attempted to access a non-existing field."},
    {"System.UnauthorizedAccessException", "System.SystemException",
     "Attempted to perform an unauthorized operation."},
    {"System.TimeoutException", "System.SystemException", "The operation has timed out."},
    {"System.OperationCanceledException", "System.SystemException", "The operation was canceled."},
    {"System.Threading.Tasks.TaskCanceledException", "System.OperationCanceledException",
     "A task was canceled."},
    {"System.AggregateException", "System.Exception", "One or more errors occurred."},
    {"System.Reflection.TargetParameterCountException", "System.ApplicationException",
     "Number of parameter does not match expected count."},
    {"System.IO.IOException", "System.SystemException", "I/O error occurred."},
    {"System.IO.FileNotFoundException", "System.IO.IOException",
     "Unable to find the specified file."},
    {"System.IO.DirectoryNotFoundException", "System.IO.IOException",
     "Attempted to access a path that is not on the disk."},
    {"System.IO.EndOfStreamException", "System.IO.IOException",
     "Attempted to read past the end of the stream."},
};

// Searches the table by full name. System.FormatException gives its own sentence, while
// System.Exception, whose message is null, and any name not in the table give "Exception of type
// '...' was thrown."
std::string DefaultMessage(const std::string& type) {
    for (const auto& e : kExceptions) {
        if (type == e.name && e.message) return e.message;
    }
    return "Exception of type '" + type + "' was thrown.";
}

// An inner exception: a host one, or an interpreted one through the host object it has.
runtime::ExceptionPtr InnerOf(const runtime::Object& o) {
    runtime::Object e = o;
    if (auto inst = AsInstance(o)) {
        // An interpreted object is no runtime::Exception itself. Its CLRInstance is tried first,
        // and HostBase is taken when that is not an exception.
        e = inst->CLRInstance();
        if (!dynamic_cast<const runtime::Exception*>(e.get())) e = inst->HostBase();
    }
    // An object that is no exception gives null here and does not throw, so the callers decide:
    // the AggregateException constructor refuses such an element, GetBaseException falls back to
    // the receiver. The const is cast away because ExceptionPtr points to a mutable exception.
    return std::const_pointer_cast<runtime::Exception>(
        std::dynamic_pointer_cast<const runtime::Exception>(e));
}

// The receiver as an exception (an interpreted exception through the host object it has).
std::shared_ptr<const runtime::Exception> SelfException(Call& c) {
    runtime::Object o = c.Self();
    if (auto inst = AsInstance(o)) o = inst->CLRInstance();
    auto e = std::dynamic_pointer_cast<const runtime::Exception>(o);
    // Unlike InnerOf this throws, so the getters below can use the result without a null check.
    if (!e) runtime::Throw("System.InvalidCastException", o->TypeName() + " is no exception");
    return e;
}

// A message with the parameter's name after it, as argument exceptions show it.
std::string WithParam(std::string message, const std::string* param) {
    // An empty name is treated like a missing one. "Value cannot be null." with the name "path"
    // gets a second line, "Parameter name: path".
    if (param && !param->empty()) message += "\nParameter name: " + *param;
    return message;
}

// The constructors registered below all end here. The message must already be complete, as nothing
// is added to it. param is the bare parameter name for get_ParamName, and innerObject is the inner
// exception as the program passed it, next to the host exception that InnerOf found for it.
Ret Make(Call& c, std::string message, runtime::ExceptionPtr inner = nullptr,
         const std::string* param = nullptr, const runtime::Object& innerObject = nullptr) {
    // The type comes from the constructor being called and not from a captured name, so the same
    // handler can serve many rows of the table.
    std::string type = c.Method().DeclaringType()->FullName();
    auto e = runtime::MakeException(type, std::move(message), std::move(inner));
    // The name is kept in the exception's Data under "ParamName", the key that get_ParamName
    // reads. With a null param there is no entry.
    if (param) e->Data()["ParamName"] = runtime::Box(*param);
    // The host exception in inner is not enough for an interpreted one, as InnerOf has replaced
    // the program's object by its host part; the object itself is handed over here.
    KeepInnerObject(*e, innerObject);
    return runtime::Object(e);
}

// A given message, or the type's own words when it is null.
std::string MessageOr(Call& c, int i) {
    // A null message does not bring back the sentence from the table. For System.FormatException
    // it gives "Exception of type 'System.FormatException' was thrown.", whereas the constructor
    // without arguments uses DefaultMessage.
    const std::string* m = c.StrOrNull(i);
    return m ? *m
             : "Exception of type '" + c.Method().DeclaringType()->FullName() + "' was thrown.";
}

}  // namespace

// Walks the table once. Every type gets the constructor without arguments, then the constructors
// its name calls for, then the members that belong to a few types only, and is published when all
// of them are declared.
void RegisterExceptions() {
    for (const auto& info : kExceptions) {
        std::string name = info.name;
        // The base is found by its name, which is why a row must come after the row of its base.
        auto t = NewType(name, info.base);
        TypeDecl d(t);
        d.Ctor({}, [](Call& c) -> Ret {
            return Make(c, DefaultMessage(c.Method().DeclaringType()->FullName()));
        });
        // The types in the first three branches read a single string as the name of a parameter or
        // an object. They declare their own constructors for that reason and must stay out of the
        // last branch, where a single string is the message.
        if (name == "System.ArgumentNullException") {
            d.Ctor({"System.String"},
                   [](Call& c) -> Ret {
                       // The text is fixed and the argument is only the parameter name. It goes
                       // into the message and, separately, to Make for get_ParamName.
                       return Make(c, WithParam("Value cannot be null.", c.StrOrNull(0)), nullptr,
                                   c.StrOrNull(0));
                   })
                .Ctor({"System.String", "System.String"},
                      [](Call& c) -> Ret {
                          // Here the name comes first and the message second;
                          // System.ArgumentException takes them the other way round.
                          return Make(c, WithParam(MessageOr(c, 1), c.StrOrNull(0)), nullptr,
                                      c.StrOrNull(0));
                      })
                .Ctor({"System.String", "System.Exception"},
                      [](Call& c) -> Ret { return Make(c, MessageOr(c, 0), InnerOf(c.Arg(1)), nullptr, c.Arg(1)); });
        } else if (name == "System.ArgumentOutOfRangeException") {
            d.Ctor({"System.String"},
                   [](Call& c) -> Ret {
                       // The sentence comes from the table, so a change of the row changes this
                       // message too.
                       return Make(c,
                                   WithParam(DefaultMessage("System.ArgumentOutOfRangeException"),
                                             c.StrOrNull(0)),
                                   nullptr, c.StrOrNull(0));
                   })
                .Ctor({"System.String", "System.String"},
                      [](Call& c) -> Ret {
                          return Make(c, WithParam(MessageOr(c, 1), c.StrOrNull(0)), nullptr,
                                      c.StrOrNull(0));
                      })
                .Ctor({"System.String", "System.Exception"},
                      [](Call& c) -> Ret { return Make(c, MessageOr(c, 0), InnerOf(c.Arg(1)), nullptr, c.Arg(1)); })
                .Ctor({"System.String", "System.Object", "System.String"}, [](Call& c) -> Ret {
                    // The lines are put together in a fixed order: message, parameter name, actual
                    // value. For the name "n" and the value 5 the text ends in "Parameter name: n"
                    // and then "Actual value was 5."
                    std::string m = WithParam(MessageOr(c, 2), c.StrOrNull(0));
                    // A null value gets no line of its own.
                    if (runtime::Object v = c.Arg(1))
                        m += "\nActual value was " + ObjectText(v) + ".";
                    return Make(c, m, nullptr, c.StrOrNull(0));
                });
        } else if (name == "System.ObjectDisposedException") {
            // Shared by the two constructors that take an object name. The name is argument 0 in
            // both, and a null or empty one adds no line.
            auto disposed = [](Call& c, std::string message) -> Ret {
                const std::string* obj = c.StrOrNull(0);
                if (obj && !obj->empty()) message += "\nObject name: '" + *obj + "'.";
                return Make(c, message);
            };
            d.Ctor({"System.String"},
                   [disposed](Call& c) -> Ret {
                       return disposed(c, DefaultMessage("System.ObjectDisposedException"));
                   })
                .Ctor({"System.String", "System.String"},
                      [disposed](Call& c) -> Ret { return disposed(c, MessageOr(c, 1)); })
                .Ctor({"System.String", "System.Exception"},
                      [](Call& c) -> Ret { return Make(c, MessageOr(c, 0), InnerOf(c.Arg(1)), nullptr, c.Arg(1)); });
        } else {
            // Only the array constructor is special for this type; it still gets the two common
            // constructors below.
            if (name == "System.AggregateException") {
                // The first inner exception is the inner one; every message is in the text.
                d.Ctor({"System.Exception[]"}, [](Call& c) -> Ret {
                    // A null argument fails the cast and is reported as the missing
                    // innerExceptions.
                    auto items = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(0));
                    if (!items) ThrowArgNull("innerExceptions");
                    std::string message = DefaultMessage("System.AggregateException");
                    runtime::Object first;
                    for (size_t i = 0; i < items->Length(); ++i) {
                        runtime::Object o = items->Get(i);
                        auto e = InnerOf(o);
                        // InnerOf gives null for an element that is null or no exception, and the
                        // construction stops there.
                        if (!e)
                            runtime::Throw("System.ArgumentException",
                                           "An element of innerExceptions was null.");
                        // An interpreted exception has its message asked for through
                        // EffectiveMessage, a host one through Message. Two elements with the
                        // messages "a" and "b" give "One or more errors occurred. (a) (b)".
                        auto* ie = dynamic_cast<const InterpretedExceptionCarrier*>(e.get());
                        message += " (" + (ie ? ie->EffectiveMessage() : e->Message()) + ")";
                        // The element itself is remembered and not the host exception e, because
                        // Make needs the program's own object as well.
                        if (i == 0) first = o;
                    }
                    return Make(c, message, InnerOf(first), nullptr, first);
                });
            }
            // The usual pair of constructors, in which the string is the message. Most rows of the
            // table get nothing beyond these and the one without arguments.
            d.Ctor({"System.String"}, [](Call& c) -> Ret {
                 return Make(c, MessageOr(c, 0));
             }).Ctor({"System.String", "System.Exception"}, [](Call& c) -> Ret {
                return Make(c, MessageOr(c, 0), InnerOf(c.Arg(1)), nullptr, c.Arg(1));
            });
        }
        // These come on top of the pair declared in the last branch above. The message is argument
        // 0 and the parameter name argument 1.
        if (name == "System.ArgumentException") {
            d.Ctor({"System.String", "System.String"}, [](Call& c) -> Ret {
                 return Make(c, WithParam(MessageOr(c, 0), c.StrOrNull(1)), nullptr,
                             c.StrOrNull(1));
             }).Ctor({"System.String", "System.String", "System.Exception"}, [](Call& c) -> Ret {
                return Make(c, WithParam(MessageOr(c, 0), c.StrOrNull(1)), InnerOf(c.Arg(2)),
                            c.StrOrNull(1), c.Arg(2));
            });
            d.Method("get_ParamName", {}, "System.String", [](Call& c) -> Ret {
                auto e = SelfException(c);
                const auto& data = e->Data();
                auto it = data.find("ParamName");
                // Null when no constructor stored a name, as after the one that takes only a
                // message.
                return it == data.end() ? nullptr : it->second;
            });
        }
        if (name == "System.MissingMethodException") {
            d.Ctor({"System.String", "System.String"}, [](Call& c) -> Ret {
                // Argument 0 is the class and argument 1 the method: "Foo" and "Bar" give "Method
                // 'Foo.Bar' not found."
                return Make(c, "Method '" + c.Str(0) + "." + c.Str(1) + "' not found.");
            });
        }
        // The members for reading an exception are declared once, on the root type of the table.
        if (name == "System.Exception") {
            d.Method("get_Message", {}, "System.String",
                     [](Call& c) -> Ret { return SelfException(c)->Message(); })
                .Method("get_InnerException", {}, "System.Exception",
                        [](Call& c) -> Ret {
                            return runtime::Object(SelfException(c)->InnerException());
                        })
                .Method("GetBaseException", {}, "System.Exception",
                        [](Call& c) -> Ret {
                            runtime::Object self = c.Self();
                            // Follows InnerException until an exception has none: if A wraps B and
                            // B wraps C, the result is C. A receiver without a host exception is
                            // returned as it is.
                            auto e = InnerOf(self);
                            if (!e) return self;
                            while (e->InnerException()) e = e->InnerException();
                            return runtime::Object(e);
                        })
                .Method("get_StackTrace", {}, "System.String",
                        [](Call& c) -> Ret {
                            auto e = SelfException(c);
                            // The exception's own trace comes first. The "StackTrace" entry in
                            // Data is used only when that trace is empty, and without either the
                            // result is null.
                            if (!e->StackTrace().empty()) return e->StackTrace();
                            auto it = e->Data().find("StackTrace");
                            return it == e->Data().end() ? nullptr : it->second;
                        })
                .Method("ToString", {}, "System.String", [](Call& c) -> Ret {
                    // The base text (an override calling base.ToString() must not come back).
                    auto e = SelfException(c);
                    if (auto* ie = dynamic_cast<const InterpretedExceptionCarrier*>(e.get()))
                        return ie->BaseText();
                    return e->ToString();
                });
        }
        // Comes after all the branches, so the type is complete when it is published.
        Publish(t);
    }
}

}  // namespace interp::corlib
