// Exceptions in handlers: try/catch and throws inside finally and catch blocks, filters at every
// level, leaving nested blocks by return/break/continue/goto, using, and the trace lines of
// Exception.ToString (rethrow keeps the frames, "throw e" starts again).
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

class Log : IDisposable {
    string name;
    public Log(string name) { this.name = name; Console.WriteLine("open " + name); }
    public void Dispose() { Console.WriteLine("dispose " + name); }
}

class CodedException : Exception {
    public int Code;
    public CodedException(string m, int code) : base(m) { Code = code; }
}

class Gen<T> {
    [MethodImpl(MethodImplOptions.NoInlining)]
    public void Fail(T x, ref int n) { throw new FormatException("generic " + x + n); }

    public class In {
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Call<V>(V v, T t) { int n = 1; new Gen<T>().Fail(t, ref n); }
    }
}

static class Traces {
    [MethodImpl(MethodImplOptions.NoInlining)]
    public static void Fail(string m) { throw new InvalidOperationException(m); }

    [MethodImpl(MethodImplOptions.NoInlining)]
    public static void Rethrow() { try { Fail("kept"); } catch (InvalidOperationException) { throw; } }

    [MethodImpl(MethodImplOptions.NoInlining)]
    public static void Reset() { try { Fail("reset"); } catch (InvalidOperationException e) { throw e; } }

    [MethodImpl(MethodImplOptions.NoInlining)]
    public static void Coded() { throw new CodedException("coded", 42); }

    [MethodImpl(MethodImplOptions.NoInlining)]
    public static void WrapCoded() {
        try { Coded(); } catch (CodedException e) { throw new InvalidOperationException("wrapped", e); }
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    public static void Wrap() {
        try { Fail("inner"); } catch (Exception e) { throw new ArgumentException("outer", e); }
    }

    // The frames of a trace without the offsets, which differ between runtimes.
    public static void Print(Exception e) {
        foreach (string line in e.ToString().Split('\n')) {
            int cut = line.IndexOf(" [0x");
            if (cut < 0) cut = line.IndexOf(" <0x");
            Console.WriteLine(cut < 0 ? line : line.Substring(0, cut));
        }
    }
}

class Program {
    static List<string> seen = new List<string>();
    static bool Note(string s, bool r) { seen.Add(s); return r; }

    static void CatchInFinally() {
        try { Console.WriteLine("try"); }
        finally {
            try { throw new Exception("in finally"); }
            catch (Exception e) { Console.WriteLine("caught in finally: " + e.Message); }
            finally { Console.WriteLine("finally in finally"); }
        }
    }

    static void ThrowFromFinally() {
        try {
            try { Console.WriteLine("body"); }
            finally { Console.WriteLine("finally throws"); throw new ArgumentException("second"); }
        } catch (ArgumentException e) { Console.WriteLine("replaced by " + e.Message); }
    }

    static int CatchInFinallyWhileUnwinding() {
        try {
            try { throw new FormatException("flying"); }
            finally {
                try { throw new Exception("local"); }
                catch (Exception e) { Console.WriteLine("finally handled " + e.Message); }
            }
        } catch (FormatException e) { Console.WriteLine("outer got " + e.Message); return 1; }
        return 0;
    }

    static int Leave(int x) {
        for (int i = 0; i < 5; i++) {
            try {
                try {
                    if (i == x) return i * 10;
                    if (i == 1) continue;
                    if (i == 3) break;
                } finally { Console.WriteLine("inner finally " + i); }
            } finally { Console.WriteLine("outer finally " + i); }
        }
        return -1;
    }

    static void Goto() {
        int n = 0;
    again:
        try {
            n++;
            if (n < 3) goto again;
        } finally { Console.WriteLine("goto finally " + n); }
    }

    static void Filters(string m) {
        try {
            try {
                try { throw new Exception(m); }
                catch (Exception e) when (Note("inner " + e.Message, e.Message.Length > 3)) { Console.WriteLine("inner got " + m); }
                finally { seen.Add("finally " + m); }
            } catch (Exception e) when (Note("middle", e.Message == "ab")) {
                Console.WriteLine("middle got " + m);
                try { throw; } catch (Exception e2) when (e2 == e) { Console.WriteLine("same object rethrown"); }
            }
        } catch (Exception e) when (Note("outer", true)) { Console.WriteLine("outer got " + e.Message); }
        Console.WriteLine(string.Join(",", seen.ToArray()));
        seen.Clear();
    }

    static void CatchThenFinallyThrows() {
        try {
            try { throw new Exception("a"); }
            catch (Exception e) {
                try { throw new Exception("b" + e.Message); }
                finally { Console.WriteLine("finally inside catch"); }
            }
        } catch (Exception e) {
            Console.WriteLine("got " + e.Message);
            try { throw; } catch (Exception e2) { Console.WriteLine("again " + e2.Message); }
        }
    }

    // 'throw;' after a try statement that ran inside the catch block: the exception caught is
    // still the one rethrown, whichever way the inner try was left.
    static void RethrowAfterInnerTry(int shape) {
        Exception first = new Exception("first " + shape);
        try {
            try { throw first; }
            catch (Exception) {
                if (shape == 0) { try { Console.WriteLine("inner try"); } catch (Exception) { Console.WriteLine("never"); } }
                if (shape == 1) { try { Console.WriteLine("inner try"); } finally { Console.WriteLine("inner finally"); } }
                if (shape == 2) { try { throw new Exception("second"); } catch (Exception e2) { Console.WriteLine("inner caught " + e2.Message); } }
                if (shape == 3) {
                    try { throw new Exception("second"); }
                    catch (Exception) {
                        try { Console.WriteLine("innermost try"); } finally { Console.WriteLine("innermost finally"); }
                        try { throw; } catch (Exception e3) { Console.WriteLine("inner rethrew " + e3.Message); }
                    }
                }
                if (shape == 4) { for (int i = 0; i < 2; i++) { try { if (i == 1) continue; Console.WriteLine("loop " + i); } finally { Console.WriteLine("loop finally " + i); } } }
                throw;
            }
        } catch (Exception e) { Console.WriteLine("outer got " + e.Message + " same " + (e == first)); }
    }

    static IEnumerable<int> Iter() {
        try { yield return 1; yield return 2; } finally { Console.WriteLine("iterator finally"); }
    }

    static void Main() {
        CatchInFinally();
        ThrowFromFinally();
        Console.WriteLine(CatchInFinallyWhileUnwinding());
        Console.WriteLine(Leave(0));
        Console.WriteLine(Leave(2));
        Console.WriteLine(Leave(9));
        Goto();
        Filters("ab");
        Filters("abcd");
        Filters("xyz");
        CatchThenFinallyThrows();
        for (int shape = 0; shape < 5; shape++) RethrowAfterInnerTry(shape);
        using (var a = new Log("a"))
        using (var b = new Log("b")) Console.WriteLine("body");
        try { using (new Log("c")) throw new Exception("u"); }
        catch (Exception e) { Console.WriteLine("after using " + e.Message); }
        foreach (int v in Iter()) { Console.WriteLine(v); if (v == 1) break; }

        try { Traces.Rethrow(); } catch (Exception e) { Traces.Print(e); }
        try { Traces.Reset(); } catch (Exception e) { Traces.Print(e); }
        try { Traces.Wrap(); } catch (Exception e) { Traces.Print(e); Console.WriteLine(e.InnerException.Message); }
        try { int[] a = new int[1]; a[2] = 1; } catch (IndexOutOfRangeException e) { Traces.Print(e); }
        try { Gen<string>.In.Call<int>(1, "s"); } catch (Exception e) { Traces.Print(e); }
        try { Traces.WrapCoded(); } catch (Exception e) {
            Traces.Print(e);
            Exception inner = e.InnerException;
            Console.WriteLine((inner is CodedException) + " " + ((CodedException)inner).Code + " " + inner.GetType().Name + " " + (e.GetBaseException() == inner));
        }
        Traces.Print(new Exception("never thrown"));
        Console.WriteLine(new Exception("no trace").StackTrace == null);
    }
}
