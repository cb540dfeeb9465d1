// An executable whose entry point shows its arguments, sets the exit status and can fail.
using System;

namespace Probe {
    public static class Program {
        public static int Main(string[] args) {
            Console.WriteLine("args " + args.Length);
            foreach (string a in args) Console.WriteLine(a);
            if (args.Length > 0 && args[0] == "throw") Thrower.Fail("probe failed");
            if (args.Length > 0 && args[0] == "recurse") return Deep.Down(0);
            return 3 + args.Length;
        }
    }

    public static class Deep {
        public static int Down(int n) { return Down(n + 1) + 1; }
    }

    public static class Thrower {
        public static void Fail(string message) { Inner(message); }
        static void Inner(string message) { throw new InvalidOperationException(message); }
    }
}
