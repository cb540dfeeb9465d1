// Runs C# programs on the interpreter: a static method without arguments, or an executable's
// entry point with its command-line arguments.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/interp/domain/interp.h"

namespace cil {

// Exit statuses of the runner itself (a program's own status passes through unchanged).
inline constexpr int kUnhandledException = 1;
inline constexpr int kUsageOrLoadError = 2;

// A domain ready to run compiled C#: everything the runner and the benchmarks execute goes
// through here.
std::shared_ptr<interp::AppDomain> CreateDomain();

// Loads the assembly at path into the domain and answers its module. A file that cannot be read
// fails with System.IO.FileNotFoundException; one that is not an assembly with
// System.BadImageFormatException.
std::shared_ptr<const interp::metadata::ModuleInfo> LoadFile(interp::AppDomain& domain,
                                                             const std::string& path);

// The method an assembly's entry-point token names; null when it has none.
interp::IMethodPtr EntryPoint(interp::AppDomain& domain,
                              const interp::metadata::ModuleInfo& module);

// The command line without the program name. The runner's own output (a method's result, the
// usage text) goes to out, its messages to err; a program's Console output goes to the process's
// standard output. Answers the exit status.
// Output already written is kept when SIGINT or SIGTERM ends the process (standard output
// to a file or pipe is buffered). Call before any other thread starts.
void KeepOutputAtSignals();

[[nodiscard]] int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cil
