// quarn_cil: runs a compiled C# program (or one static method of an assembly) on the interpreter.
#include <cstdio>
#include <iostream>

#include "apps/cil/CilRunner.h"

int main(int argc, char** argv) {
    cil::KeepOutputAtSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = cil::Run(args, std::cout, std::cerr);
    std::cout.flush();
    std::fflush(stdout);
    return status;
}
