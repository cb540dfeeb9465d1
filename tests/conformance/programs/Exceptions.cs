// Exceptions: catch by type and by base type, finally on every way out (normal, exception,
// return, break, continue), nested handlers, filters, rethrow, custom exception classes with
// inner exceptions, and exceptions raised by the runtime itself.
using System;
using System.Collections.Generic;

public class GameException : Exception {
    public int Code;
    public GameException(string message, int code) : base(message) { Code = code; }
    public GameException(string message, Exception inner) : base(message, inner) { Code = -1; }
}

public class LevelException : GameException {
    public string Level;
    public LevelException(string level) : base("level " + level + " failed", 7) { Level = level; }
    public override string Message { get { return "[" + Level + "] " + base.Message; } }
}

public class Resource : IDisposable {
    string name;
    List<string> log;
    public Resource(string name, List<string> log) { this.name = name; this.log = log; log.Add("open " + name); }
    public void Dispose() { log.Add("close " + name); }
}

public class Node {
    public Node Next;
    public int Value;
}

public static class Program {
    static List<string> log = new List<string>();

    static void Flush(string title) {
        Console.WriteLine(title + ": " + string.Join(", ", log.ToArray()));
        log.Clear();
    }

    static void Throw(int kind) {
        switch (kind) {
        case 0: throw new InvalidOperationException("bad state");
        case 1: throw new ArgumentException("bad argument");
        case 2: throw new ArgumentNullException("param");
        case 3: throw new GameException("game over", 3);
        case 4: throw new LevelException("forest");
        case 5: throw new NotSupportedException("nope");
        case 6: throw new KeyNotFoundException("missing key");
        default: throw new Exception("plain");
        }
    }

    static string Classify(int kind) {
        try {
            Throw(kind);
            return "none";
        } catch (ArgumentNullException e) {
            return "ArgumentNull(" + e.ParamName + ")";
        } catch (ArgumentException e) {
            return "Argument: " + e.Message;
        } catch (LevelException e) {
            return "Level " + e.Level + " code " + e.Code + ": " + e.Message;
        } catch (GameException e) {
            return "Game code " + e.Code + ": " + e.Message;
        } catch (InvalidOperationException e) {
            return "InvalidOperation: " + e.Message;
        } catch (SystemException e) {
            return "System " + e.GetType().Name + ": " + e.Message;
        } catch (Exception e) {
            return "Exception " + e.GetType().FullName + ": " + e.Message;
        }
    }

    static int FinallyOnReturn() {
        int x = 1;
        try {
            log.Add("try");
            return x;
        } finally {
            x = 100;
            log.Add("finally x=" + x);
        }
    }

    static void FinallyInLoops() {
        for (int i = 0; i < 4; i++) {
            try {
                if (i == 1) continue;
                if (i == 3) break;
                log.Add("body " + i);
            } finally {
                log.Add("finally " + i);
            }
        }
    }

    static void Nested() {
        try {
            try {
                try {
                    throw new GameException("deep", 1);
                } finally {
                    log.Add("inner finally");
                }
            } catch (InvalidOperationException) {
                log.Add("wrong handler");
            } finally {
                log.Add("middle finally");
            }
        } catch (GameException e) {
            log.Add("outer caught " + e.Message);
        } finally {
            log.Add("outer finally");
        }
    }

    static void ThrowInFinally() {
        try {
            try {
                throw new Exception("first");
            } finally {
                log.Add("finally replaces");
                throw new InvalidOperationException("second");
            }
        } catch (Exception e) {
            log.Add("caught " + e.Message);
        }
    }

    static void CatchAndThrowNew() {
        try {
            try {
                Throw(0);
            } catch (Exception e) {
                throw new GameException("wrapped", e);
            }
        } catch (GameException e) {
            log.Add(e.Message + " <- " + e.InnerException.GetType().Name + ": " + e.InnerException.Message +
                    " code " + e.Code);
        }
    }

    static void Rethrow() {
        try {
            try {
                Throw(3);
            } catch (GameException e) {
                log.Add("first catch " + e.Code);
                e.Code = 30;
                throw;
            }
        } catch (GameException e) {
            log.Add("rethrown code " + e.Code);
        }
        try {
            try {
                Throw(1);
            } catch (Exception e) {
                log.Add("rethrow as variable");
                throw e;
            }
        } catch (ArgumentException e) {
            log.Add("caught again " + e.Message);
        }
    }

    static bool Note(string s) {
        log.Add("filter " + s);
        return false;
    }

    static void Filters() {
        for (int code = 1; code <= 3; code++) {
            try {
                throw new GameException("filtered", code);
            } catch (GameException e) when (e.Code == 2) {
                log.Add("when 2");
            } catch (GameException e) when (Note("saw " + e.Code)) {
                log.Add("never");
            } catch (GameException e) when (e.Code > 2) {
                log.Add("when >2");
            } catch (Exception) {
                log.Add("fallback " + code);
            }
        }
        try {
            try {
                throw new LevelException("cave");
            } finally {
                log.Add("finally after filter");
            }
        } catch (Exception e) when (Note(e.GetType().Name)) {
            log.Add("never");
        } catch (LevelException e) {
            log.Add("level " + e.Level);
        }
    }

    static void Using() {
        using (var a = new Resource("a", log)) {
            log.Add("using a");
        }
        try {
            using (var b = new Resource("b", log))
            using (var c = new Resource("c", log)) {
                log.Add("using b c");
                throw new Exception("inside using");
            }
        } catch (Exception e) {
            log.Add("after using: " + e.Message);
        }
    }

    static int Parse(string s) { return int.Parse(s); }

    static void RuntimeExceptions() {
        string[] inputs = { "12", "x12", "", "99999999999", null };
        foreach (string s in inputs) {
            try {
                log.Add("parsed " + Parse(s));
            } catch (FormatException) {
                log.Add("FormatException");
            } catch (OverflowException) {
                log.Add("OverflowException");
            } catch (ArgumentNullException) {
                log.Add("ArgumentNullException");
            }
        }
        Flush("parse");
        try {
            Node n = new Node();
            n.Next.Value = 1;
        } catch (NullReferenceException) {
            log.Add("null field");
        }
        try {
            string s = null;
            log.Add("length " + s.Length);
        } catch (NullReferenceException) {
            log.Add("null call");
        }
        try {
            object o = "text";
            int i = (int)o;
            log.Add("unboxed " + i);
        } catch (InvalidCastException) {
            log.Add("bad unbox");
        }
        try {
            object o = new Node();
            var e = (Exception)o;
            log.Add("cast " + e.Message);
        } catch (InvalidCastException) {
            log.Add("bad cast");
        }
        try {
            var list = new List<int>();
            log.Add("item " + list[0]);
        } catch (ArgumentOutOfRangeException) {
            log.Add("list index");
        }
        try {
            var d = new Dictionary<string, int>();
            log.Add("value " + d["absent"]);
        } catch (KeyNotFoundException) {
            log.Add("dictionary key");
        }
        try {
            log.Add("sub " + "abc".Substring(5));
        } catch (ArgumentOutOfRangeException) {
            log.Add("substring");
        }
        try {
            int zero = 0;
            log.Add("div " + 1 / zero);
        } catch (ArithmeticException e) {
            log.Add("arithmetic " + e.GetType().Name);
        }
        try {
            var q = new Queue<int>();
            q.Dequeue();
        } catch (InvalidOperationException) {
            log.Add("empty queue");
        }
        Flush("runtime");
    }

    public static void Main() {
        for (int k = 0; k <= 7; k++) Console.WriteLine(k + ": " + Classify(k));
        Console.WriteLine("returned " + FinallyOnReturn());
        Flush("finally on return");
        FinallyInLoops();
        Flush("finally in loops");
        Nested();
        Flush("nested");
        ThrowInFinally();
        Flush("throw in finally");
        CatchAndThrowNew();
        Flush("wrap");
        Rethrow();
        Flush("rethrow");
        Filters();
        Flush("filters");
        Using();
        Flush("using");
        RuntimeExceptions();
        var ex = new GameException("not thrown", 5);
        Console.WriteLine("unthrown: " + ex.Message + " " + ex.Code + " " + (ex.InnerException == null) +
                          " " + (ex is Exception) + " " + ex.GetType().Name);
    }
}
