using System;
using System.Collections;
using System.Collections.Generic;

public class Res : IDisposable { string n; List<string> log; public Res(string n, List<string> l) { this.n = n; log = l; log.Add("open " + n); } public void Dispose() { log.Add("close " + n); } }
public struct Step { public int X, Y; public Step(int x, int y) { X = x; Y = y; } }

public static class Iters {
    static IEnumerable<int> Nested(List<string> log) {
        try {
            log.Add("outer try");
            try { yield return 1; yield return 2; }
            finally { log.Add("inner finally"); }
            yield return 3;
        } finally { log.Add("outer finally"); }
    }
    static IEnumerable<string> Using(List<string> log) {
        using (new Res("file", log)) { yield return "l1"; yield return "l2"; }
        log.Add("after using");
    }
    static IEnumerable<int> Throws(List<string> log) {
        try { yield return 1; throw new InvalidOperationException("bad wave"); }
        finally { log.Add("cleanup"); }
    }
    static IEnumerable<T> Every<T>(IEnumerable<T> src, int n) { int i = 0; foreach (var x in src) { if (i++ % n == 0) yield return x; } }
    static IEnumerable<Step> Walk(int n) { var s = new Step(0, 0); for (int i = 0; i < n; i++) { s.X += i; s.Y -= 1; yield return s; } }
    static IEnumerator<float> Coroutine(List<string> log) {
        log.Add("start"); yield return 0.5f;
        log.Add("after wait"); yield return 1f;
        for (int i = 0; i < 2; i++) { log.Add("loop " + i); yield return 0; }
        log.Add("done");
    }
    static IEnumerable<IEnumerable<int>> Rows(int n) { for (int r = 0; r < n; r++) yield return RowOf(r); }
    static IEnumerable<int> RowOf(int r) { for (int c = 0; c <= r; c++) yield return r * 10 + c; }
    static IEnumerable Untyped() { yield return 1; yield return "two"; yield return 3.0; }

    public static void Main() {
        var log = new List<string>();
        foreach (var x in Nested(log)) log.Add("got " + x);
        Console.WriteLine(string.Join(", ", log)); log.Clear();
        foreach (var x in Nested(log)) { log.Add("got " + x); if (x == 1) break; }
        Console.WriteLine(string.Join(", ", log)); log.Clear();
        foreach (var s in Using(log)) log.Add(s);
        Console.WriteLine(string.Join(", ", log)); log.Clear();
        foreach (var s in Using(log)) { log.Add(s); break; }
        Console.WriteLine(string.Join(", ", log)); log.Clear();
        try { foreach (var x in Throws(log)) log.Add("got " + x); } catch (InvalidOperationException e) { log.Add("caught " + e.Message); }
        Console.WriteLine(string.Join(", ", log)); log.Clear();
        Console.WriteLine(string.Join(" ", Every(new[] { "a", "b", "c", "d", "e" }, 2)) + " | " + string.Join(" ", Every(Every(new List<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 2), 2)));
        foreach (var s in Walk(4)) Console.Write("(" + s.X + "," + s.Y + ")");
        Console.WriteLine();
        var co = Coroutine(log);
        float waited = 0; int frames = 0;
        while (co.MoveNext()) { waited += co.Current; frames++; }
        Console.WriteLine(string.Join(", ", log) + " | " + waited + " " + frames + " " + co.MoveNext()); log.Clear();
        foreach (var row in Rows(3)) Console.Write("[" + string.Join(",", row) + "]");
        Console.WriteLine();
        foreach (object o in Untyped()) Console.Write(o + ":" + (o is string) + " ");
        Console.WriteLine();
        var we = Walk(2).GetEnumerator();
        Console.WriteLine(we.MoveNext() + " " + we.Current.X + " " + we.MoveNext() + " " + we.Current.X + " " + we.MoveNext());
        IEnumerable<int> lazy = Every(RowOf(5), 1);
        var again = new List<int>(lazy); again.AddRange(lazy);
        Console.WriteLine(again.Count + " " + again[0] + " " + again[again.Count - 1]);
        foreach (char c in "hp") Console.Write((int)c + " ");
        var dict = new Dictionary<string, int> { { "a", 1 }, { "b", 2 } };
        var en = dict.GetEnumerator();
        while (en.MoveNext()) Console.Write(en.Current.Key + en.Current.Value);
        Console.WriteLine();
    }
}
