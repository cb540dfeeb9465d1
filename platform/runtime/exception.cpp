/*
 * Builds, names and unwraps the shared exception objects that travel through C++ code inside a
 * ManagedError. Type relations are plain names: IsA climbs a fixed child-to-base table instead of
 * using C++ inheritance, so code tells kinds apart by asking the exception. Both Throw forms end
 * in a ManagedError, whose what() text is rendered once, at construction. FromCurrentException
 * goes the other way and turns whatever is in flight back into an ExceptionPtr.
 */
#include "platform/runtime/exception.h"

#include <exception>
#include <new>
#include <system_error>
#include <unordered_map>

namespace runtime {

namespace {

const std::unordered_map<std::string_view, std::string_view>& BaseTypes() {
    // The table is allocated once and never freed, so IsA still works while other static objects
    // are being destroyed. Its views point at string literals, which live as long as the program.
    // The base named in a new row needs a row of its own unless it is System.Exception; otherwise
    // the climb ends there.
    static const auto* table = new std::unordered_map<std::string_view, std::string_view>{
        {"System.SystemException", "System.Exception"},
        {"System.ApplicationException", "System.Exception"},
        {"System.ArgumentException", "System.SystemException"},
        {"System.ArgumentNullException", "System.ArgumentException"},
        {"System.ArgumentOutOfRangeException", "System.ArgumentException"},
        {"System.ArithmeticException", "System.SystemException"},
        {"System.DivideByZeroException", "System.ArithmeticException"},
        {"System.OverflowException", "System.ArithmeticException"},
        {"System.FormatException", "System.SystemException"},
        {"System.InvalidCastException", "System.SystemException"},
        {"System.InvalidOperationException", "System.SystemException"},
        {"System.ObjectDisposedException", "System.InvalidOperationException"},
        {"System.NotSupportedException", "System.SystemException"},
        {"System.NotImplementedException", "System.SystemException"},
        {"System.NullReferenceException", "System.SystemException"},
        {"System.IndexOutOfRangeException", "System.SystemException"},
        {"System.OutOfMemoryException", "System.SystemException"},
        {"System.BadImageFormatException", "System.SystemException"},
        {"System.Collections.Generic.KeyNotFoundException", "System.SystemException"},
        {"System.IO.IOException", "System.SystemException"},
        {"System.IO.FileNotFoundException", "System.IO.IOException"},
        {"System.IO.DirectoryNotFoundException", "System.IO.IOException"},
        {"System.IO.EndOfStreamException", "System.IO.IOException"},
        {"System.Security.Cryptography.CryptographicException", "System.SystemException"},
        {"System.OperationCanceledException", "System.SystemException"},
        {"System.Threading.Tasks.TaskCanceledException", "System.OperationCanceledException"},
        {"System.TimeoutException", "System.SystemException"},
        {"System.StackOverflowException", "System.SystemException"},
        {"System.InsufficientExecutionStackException", "System.SystemException"},
        {"System.InvalidProgramException", "System.SystemException"},
        {"System.TypeLoadException", "System.SystemException"},
        {"System.TypeInitializationException", "System.SystemException"},
        {"System.MemberAccessException", "System.SystemException"},
        {"System.MissingMemberException", "System.MemberAccessException"},
        {"System.MissingMethodException", "System.MissingMemberException"},
        {"System.MissingFieldException", "System.MissingMemberException"},
        {"System.RankException", "System.SystemException"},
        {"System.ArrayTypeMismatchException", "System.SystemException"},
        {"System.NotFiniteNumberException", "System.ArithmeticException"},
        {"System.PlatformNotSupportedException", "System.NotSupportedException"},
        {"System.UnauthorizedAccessException", "System.SystemException"},
        {"System.AggregateException", "System.Exception"},
        {"System.Reflection.TargetParameterCountException", "System.ApplicationException"},
    };
    return *table;
}

}  // namespace

Exception::Exception(std::string typeName, std::string message, ExceptionPtr inner)
    : typeName_(std::move(typeName)), message_(std::move(message)), inner_(std::move(inner)) {}

// Compares the name, then each base in turn. For System.ArgumentNullException, asking for
// System.SystemException passes System.ArgumentException and matches in the third round.
bool Exception::IsA(std::string_view typeName) const {
    std::string_view t = typeName_;
    const auto& bases = BaseTypes();
    // The longest chain in the table takes four steps (System.MissingMethodException up to
    // System.Exception), so the bound matters only if an edit made the rows circular.
    for (int guard = 0; guard < 32; ++guard) {
        if (t == typeName) return true;
        auto it = bases.find(t);
        if (it == bases.end()) break;
        t = it->second;
    }
    // Reached when the name has no row: such a type matches only its own name and this root.
    return typeName == "System.Exception";
}

std::string Exception::ToString() const {
    std::string s = typeName_;
    if (!message_.empty()) s += ": " + message_;
    // The inner text comes before this exception's own stack trace, and the recursion renders the
    // whole chain, innermost trace first.
    if (inner_) {
        s += " ---> " + inner_->ToString() + "\n   --- End of inner exception stack trace ---";
    }
    if (!stackTrace_.empty()) s += "\n" + stackTrace_;
    return s;
}

// The base class is initialised before the members, so `e` is still readable here and is moved
// from only afterwards. A null `e` is accepted: what() is then the bare type name and exception()
// is null. A stack trace set later does not show in what().
ManagedError::ManagedError(ExceptionPtr e)
    : std::runtime_error(e ? e->ToString() : std::string("System.Exception")),
      exception_(std::move(e)) {}

ManagedError::ManagedError(ExceptionPtr e, Object thrown)
    : std::runtime_error(e ? e->ToString() : std::string("System.Exception")),
      exception_(std::move(e)),
      thrown_(std::move(thrown)) {}

ExceptionPtr MakeException(std::string typeName, std::string message, ExceptionPtr inner) {
    return std::make_shared<Exception>(std::move(typeName), std::move(message), std::move(inner));
}

void Throw(std::string typeName, std::string message, ExceptionPtr inner) {
    throw ManagedError(MakeException(std::move(typeName), std::move(message), std::move(inner)));
}

void Throw(ExceptionPtr e) {
    throw ManagedError(std::move(e));
}

// Must be called while an exception is being handled, since a bare rethrow with none active
// terminates the program. ManagedError has to come before std::exception, from which it derives,
// or the original object with its data and inner exception would be replaced by a new one.
ExceptionPtr FromCurrentException() {
    try {
        throw;
    } catch (const ManagedError& e) {
        // Hands back the same shared object, not a copy; it is null if the error was built from
        // null.
        return e.exception();
    } catch (const std::bad_alloc& e) {
        return MakeException("System.OutOfMemoryException", e.what());
    } catch (const std::invalid_argument& e) {
        return MakeException("System.ArgumentException", e.what());
    } catch (const std::out_of_range& e) {
        return MakeException("System.ArgumentOutOfRangeException", e.what());
    } catch (const std::system_error& e) {
        // Also catches classes derived from std::system_error, such as
        // std::filesystem::filesystem_error.
        return MakeException("System.IO.IOException", e.what());
    } catch (const std::exception& e) {
        return MakeException("System.Exception", e.what());
    } catch (...) {
        return MakeException("System.Exception", "unknown failure");
    }
}

}  // namespace runtime
