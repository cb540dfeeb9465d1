// Interpreter set-up: runs every declared registrar on a domain, then the interpreter's generated
// bindings. Registrars run first so that their method redirections and value-type binders, which
// the interpreter keeps first-come, win over generated bindings of the same members. Failures of a
// registrar or of the bindings reach the caller. Main thread only.
#pragma once

namespace interp {
class AppDomain;
}

class LoadInterpreter {
public:
    static void InitializeInterpreter(interp::AppDomain& domain);
};
