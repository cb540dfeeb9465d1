// An executable whose entry point shows its arguments, sets the exit status and can fail.
using System;

namespace Probe {
    public static class Program {
        public static int Main(string[] args) {
            Console.WriteLine("args " + args.Length);
            foreach (string a in args) Console.WriteLine(a);
            if (args.Length > 0 && args[0] == "throw") Thrower.Fail("probe failed");
            if (args.Length > 0 && args[0] == "recurse") return Deep.Down(0);
            if (args.Length > 0 && args[0] == "missing") Unbound.Use();
            return 3 + args.Length;
        }
    }

    // Members of the base library that the runtime library leaves out (reflection, interop).
    public static class Unbound {
        public static void Use() {
            try {
                object v = System.Reflection.Missing.Value;
                Console.WriteLine("field " + (v != null));
            } catch (MissingFieldException e) { Console.WriteLine(e.Message); }
            try {
                Func<object, bool> f = System.Runtime.InteropServices.Marshal.IsComObject;
                Console.WriteLine("delegate " + (f != null));
            } catch (MissingMethodException e) { Console.WriteLine(e.Message); }
            try {
                Console.WriteLine(System.Runtime.GCSettings.IsServerGC);
            } catch (MissingMethodException e) { Console.WriteLine(e.Message); }
            // An overload of a bound name and arity whose parameter types none bound takes: the
            // call is missing, not run by another overload.
            try {
                int[] to = new int[2];
                Array.Copy(new[] { 1, 2, 3 }, 1L, to, 0L, 2L);
                Console.WriteLine("copied " + to[1]);
            } catch (MissingMethodException e) { Console.WriteLine(e.Message); }
            Console.WriteLine("the rest runs");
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
