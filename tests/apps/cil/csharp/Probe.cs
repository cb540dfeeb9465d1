// An executable whose entry point shows its arguments, sets the exit status and can fail.
using System;

namespace Probe {
    public static class Program {
        public static int Main(string[] args) {
            Console.WriteLine("args " + args.Length);
            foreach (string a in args) Console.WriteLine(a);
            if (args.Length > 0 && args[0] == "throw") Thrower.Fail("probe failed");
            return 3 + args.Length;
        }
    }

    public static class Thrower {
        public static void Fail(string message) { Inner(message); }
        static void Inner(string message) { throw new InvalidOperationException(message); }
    }
}
