// The text of exceptions a game declares: an overridden Message shows in ToString, in the
// text of an outer exception's chain, through string formatting and concatenation, and an
// overridden ToString is used where the exception itself is printed.
using System;
using System.Collections.Generic;

public class QuestFailed : Exception {
    public int Quest;
    public QuestFailed(int quest) : base("raw") { Quest = quest; }
    public override string Message { get { return "quest " + Quest + " failed"; } }
}

public class Silent : Exception {
    public override string ToString() { return "Silent!"; }
}

public class SaveError : ApplicationException {
    public SaveError(string m, Exception inner) : base(m, inner) {}
    public override string Message { get { return "[" + base.Message + "]"; } }
}

public class Plain : Exception { public Plain() : base("plain") {} }

public class Typed<T> : Exception { public override string Message { get { return "typed " + typeof(T).Name; } } }

public static class Program {
    static string Head(string s) { int i = s.IndexOf('\n'); return i < 0 ? s : s.Substring(0, i); }

    static void Throw(int quest) { throw new QuestFailed(quest); }

    public static void Main() {
        var made = new List<Exception> {
            new QuestFailed(7), new Silent(), new SaveError("outer", new QuestFailed(3)),
            new Exception("top", new Silent()), new Exception("top", new SaveError("mid", new QuestFailed(1))),
            new Typed<string>(), new InvalidOperationException("io", new Plain()),
            new AggregateException(new QuestFailed(4)),
        };
        foreach (var e in made) {
            Console.WriteLine(e.Message);
            Console.WriteLine(Head(e.ToString()));
            Console.WriteLine(Head("" + e) + " | " + Head(string.Format("{0}", e)) + " | " + Head(((object)e).ToString()));
            if (e.InnerException != null) Console.WriteLine("  inner " + e.InnerException.Message + " | base " + e.GetBaseException().Message);
        }
        try { Throw(9); } catch (Exception e) { Console.WriteLine(e.Message + " | " + Head(e.ToString())); }
        try {
            try { Throw(10); } catch (QuestFailed q) { throw new SaveError("wrap", q); }
        } catch (Exception e) {
            Console.WriteLine(Head(e.ToString()) + " | " + e.InnerException.Message);
        }
        Action fail = () => Throw(11);
        try { fail(); } catch (QuestFailed q) { Console.WriteLine(q.Message + " " + q.Quest); }
    }
}
