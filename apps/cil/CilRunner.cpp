/*
 * Runs compiled C# from a command line: it loads one assembly into a fresh interpreter domain,
 * then either calls a parameterless static method or starts the entry point, and turns the outcome
 * into an exit status. Run drives the sequence of domain, load, choice of form and call, and the
 * domain has to exist before a file can be loaded into it. Failures travel as
 * runtime::ManagedError; those raised while loading give the usage-or-load status, while those
 * raised by the program are reported with their causes and a shortened trace. KeepOutputAtSignals
 * stands apart from this path and sets up a thread that flushes standard output when the process
 * is told to stop.
 */
#include "apps/cil/CilRunner.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"

namespace cil {
namespace {

constexpr const char* kUsage =
    "Usage: quarn_cil ASSEMBLY TYPE METHOD\n"
    "       quarn_cil PROGRAM.exe [ARGS...]\n"
    "Runs compiled C# on the interpreter.\n"
    "  ASSEMBLY TYPE METHOD  calls the static method TYPE.METHOD (no parameters) and prints\n"
    "                        what it returns; TYPE is a full name (\"NS.Outer/Inner\").\n"
    "  PROGRAM.exe [ARGS]    runs the entry point with ARGS; the exit status is the int it\n"
    "                        returns, else 0. When the first two ARGS name a type of the\n"
    "                        assembly and a method of it, the method form applies.\n"
    "Exit status: 1 for an unhandled exception, 2 for a usage error or a file, type or\n"
    "method that is not there.\n";

// A loaded type of this assembly (not a host type or a placeholder that merely shares a name).
interp::ITypePtr TypeOfAssembly(interp::AppDomain& domain, const interp::metadata::ModuleInfo& m,
                                const std::string& name) {
    interp::ITypePtr t = domain.GetType(name);
    // This check also makes the static_cast below valid: an interpreted type is taken to be an
    // ILType.
    if (!t || !t->IsInterpreted()) return nullptr;
    if (static_cast<const interp::ILType&>(*t).AssemblyName() != m.assemblyName) return nullptr;
    return t;
}

// Prefers the non-empty "StackTrace" entry in the exception's data, and falls back to the
// exception's own trace when that entry is absent or blank.
std::string TraceOf(const runtime::Exception& e) {
    if (auto it = e.Data().find("StackTrace"); it != e.Data().end()) {
        std::string text = runtime::TextOf(it->second);
        if (!text.empty()) return text;
    }
    return e.StackTrace();
}

// The message as the exception's type gives it (an interpreted Message override).
std::string MessageOf(const runtime::Exception& e) {
    if (auto* c = dynamic_cast<const interp::InterpretedExceptionCarrier*>(&e))
        return c->EffectiveMessage();
    return e.Message();
}

// Writes the exception and its chain of causes on one line, "A: x ---> B: y", then the trace. Used
// for program failures; load failures are worded in Run instead.
void ReportUnhandled(const runtime::Exception& e, std::ostream& out, std::ostream& err) {
    // Both the C++ stream and C stdout are flushed first, so what the program printed comes before
    // the report when they share a terminal.
    out.flush();
    std::fflush(stdout);
    err << "Unhandled exception: " << e.TypeName() << ": " << MessageOf(e);
    for (auto inner = e.InnerException(); inner; inner = inner->InnerException())
        err << " ---> " << inner->TypeName() << ": " << MessageOf(*inner);
    err << "\n";
    // The innermost frames, then how many more: a stack overflow's trace has thousands.
    constexpr size_t kShownFrames = 40;
    std::string trace = TraceOf(e);
    // start is the offset of the next line, shown counts the frames printed and rest those held
    // back. A trace of 45 non-blank lines prints 40 and then "... 5 more frames".
    size_t start = 0, shown = 0, rest = 0;
    while (start < trace.size()) {
        size_t end = trace.find('\n', start);
        if (end == std::string::npos) end = trace.size();
        std::string line = trace.substr(start, end - start);
        // For a line of spaces alone the search gives npos, which erases the whole line; blank
        // lines are then neither printed nor counted.
        line.erase(0, line.find_first_not_of(' '));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty() && shown < kShownFrames) {
            err << "   " << line << "\n";
            ++shown;
        } else if (!line.empty()) {
            ++rest;
        }
        // Steps over the newline. Without a final newline, end is trace.size(), so start passes
        // the end and the loop stops.
        start = end + 1;
    }
    if (rest) err << "   ... " << rest << " more frames\n";
    err.flush();
}

// Looks for an overload with no parameters and prints its result. An exception from the called
// method isn't caught here; it goes up to Run, which reports it.
[[nodiscard]] int CallMethod(interp::AppDomain& domain, const interp::IType& type,
                             const std::string& name, std::ostream& out, std::ostream& err) {
    interp::IMethodPtr method = type.GetMethod(name, 0);
    if (!method) {
        // The lookup above asks for zero parameters, so a second one by name alone tells a method
        // with the wrong signature from a name that doesn't exist.
        if (!type.GetMethods(name).empty())
            err << "quarn_cil: " << type.FullName() << "." << name
                << " takes parameters; only methods without parameters can be called\n";
        else
            err << "quarn_cil: method " << name << " not found in type " << type.FullName() << "\n";
        return kUsageOrLoadError;
    }
    if (!method->IsStatic()) {
        err << "quarn_cil: " << method->ToString() << " is not static\n";
        return kUsageOrLoadError;
    }
    runtime::Object result = domain.Invoke(*method, nullptr, {});
    if (method->HasReturn()) out << runtime::TextOf(result) << "\n";
    return 0;
}

// Starts the entry point and derives the exit status from what it returns: an int is passed on, a
// long is narrowed to int, and anything else, including no value, gives 0.
[[nodiscard]] int RunProgram(interp::AppDomain& domain, const interp::IMethod& entry,
                             const std::vector<std::string>& programArgs) {
    std::vector<runtime::Object> args;
    // An entry point with one parameter gets a string array even when there are no arguments, so
    // it sees length 0 rather than null. With any other parameter count, the command-line
    // arguments are not passed on.
    if (entry.ParameterCount() == 1) {
        auto array = std::make_shared<interp::ManagedArray>("System.String", programArgs.size());
        for (size_t i = 0; i < programArgs.size(); ++i) array->Set(i, runtime::Box(programArgs[i]));
        args.push_back(array);
    }
    runtime::Object result = domain.Invoke(entry, nullptr, args);
    if (!entry.HasReturn()) return 0;
    if (auto v = runtime::Unbox<int32_t>(result)) return *v;
    if (auto v = runtime::Unbox<int64_t>(result)) return static_cast<int>(*v);
    return 0;
}

}  // namespace

std::shared_ptr<interp::AppDomain> CreateDomain() {
    return interp::AppDomain::Create();
}

std::shared_ptr<const interp::metadata::ModuleInfo> LoadFile(interp::AppDomain& domain,
                                                             const std::string& path) {
    std::error_code ec;
    // A directory can be opened as a stream on Linux and only fails on reading, so it is refused
    // beforehand with the matching system message.
    if (std::filesystem::is_directory(path, ec))
        runtime::Throw("System.IO.FileNotFoundException",
                       "cannot read " + path + ": " + std::strerror(EISDIR));
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        runtime::Throw("System.IO.FileNotFoundException",
                       "cannot read " + path + ": " + std::strerror(errno));
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) runtime::Throw("System.IO.IOException", "cannot read " + path);
    // The new module is found by position: with 2 modules loaded before the call, it is taken from
    // index 2. An unchanged count means that nothing was added, and the index would be out of
    // range.
    const size_t before = domain.Modules().size();
    runtime::MemoryStream stream(std::move(bytes), false);
    domain.LoadAssembly(stream);
    if (domain.Modules().size() <= before)
        runtime::Throw("System.BadImageFormatException", path + " added no module");
    return domain.Modules()[before];
}

interp::IMethodPtr EntryPoint(interp::AppDomain& domain,
                              const interp::metadata::ModuleInfo& module) {
    // Token 0 means that the assembly declares no entry point, as a library does. Run reads the
    // same field to tell this case from a token that matches no method.
    if (module.entryPointToken == 0) return nullptr;
    for (const interp::ITypePtr& t : domain.LoadedTypes()) {
        // Metadata tokens are numbered per module, so another assembly in the domain can hold a
        // method with the same token. Comparing the assembly name first keeps the search to this
        // module.
        if (!t->IsInterpreted() ||
            static_cast<const interp::ILType&>(*t).AssemblyName() != module.assemblyName)
            continue;
        for (const interp::IMethodPtr& m : t->Methods()) {
            auto* il = dynamic_cast<const interp::ILMethod*>(m.get());
            if (il && il->Token() == module.entryPointToken) return m;
        }
    }
    return nullptr;
}

void KeepOutputAtSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Threads started from here on inherit the mask, so the watcher alone takes the signals.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    // The set is captured by value because the detached thread outlives this function's stack
    // frame.
    std::thread([set] {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) return;
        std::fflush(stdout);
        // The default action is restored and the signal unblocked in this thread alone, since it
        // inherited the blocked mask. Without the unblocking, the raise below would leave the
        // signal pending and the process running.
        std::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        std::raise(sig);  // ends the process as the signal would have
    }).detach();
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return kUsageOrLoadError;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        out << kUsage;
        return 0;
    }
    // A lone "-" isn't treated as an option; it goes on as a path.
    if (args[0].size() > 1 && args[0][0] == '-') {
        err << "quarn_cil: unknown option " << args[0] << "\n" << kUsage;
        return kUsageOrLoadError;
    }
    const std::string& path = args[0];
    try {
        std::shared_ptr<interp::AppDomain> domain = CreateDomain();
        std::shared_ptr<const interp::metadata::ModuleInfo> module;
        // Loading has its own handler so that a bad file ends with the usage-or-load status, not
        // the one for an unhandled exception.
        try {
            module = LoadFile(*domain, path);
        } catch (const runtime::ManagedError& e) {
            if (e.exception()->IsA("System.BadImageFormatException"))
                err << "quarn_cil: " << path << " is not an assembly: " << e.exception()->Message()
                    << "\n";
            else
                err << "quarn_cil: " << e.exception()->Message() << "\n";
            return kUsageOrLoadError;
        }
        // Exactly three arguments may mean either form. If the second names a type of this
        // assembly, the method form is chosen and its status is final, even when the method isn't
        // found; otherwise both arguments go to the entry point.
        if (args.size() == 3) {
            if (interp::ITypePtr type = TypeOfAssembly(*domain, *module, args[1])) {
                try {
                    return CallMethod(*domain, *type, args[2], out, err);
                } catch (const runtime::ManagedError& e) {
                    ReportUnhandled(*e.exception(), out, err);
                    return kUnhandledException;
                }
            }
        }
        interp::IMethodPtr entry = EntryPoint(*domain, *module);
        if (!entry) {
            // Three causes, three messages: a token that matches no method, a type name that
            // didn't resolve in an assembly without an entry point, and a plain library given
            // without TYPE and METHOD.
            if (module->entryPointToken != 0)
                err << "quarn_cil: " << path << " names an entry point that is not there\n";
            else if (args.size() == 3)
                err << "quarn_cil: type " << args[1] << " not found in " << path << "\n";
            else
                err << "quarn_cil: " << path
                    << " has no entry point; give TYPE and METHOD to call a method\n";
            return kUsageOrLoadError;
        }
        try {
            // The path is dropped: "p.exe a b" hands the program "a" and "b".
            return RunProgram(*domain, *entry, {args.begin() + 1, args.end()});
        } catch (const runtime::ManagedError& e) {
            // Reported while the domain lives: the exception's overrides answer through it.
            ReportUnhandled(*e.exception(), out, err);
            return kUnhandledException;
        }
    } catch (const runtime::ManagedError& e) {
        // Reached by managed errors raised outside the inner handlers, such as while the domain is
        // created. Other standard exceptions, also those thrown during a call, are wrapped below
        // so that they are reported in the same form.
        ReportUnhandled(*e.exception(), out, err);
    } catch (const std::exception& e) {
        ReportUnhandled(*runtime::MakeException("System.Exception", e.what()), out, err);
    }
    return kUnhandledException;
}

}  // namespace cil
