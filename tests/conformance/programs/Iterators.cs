// Iterators: yield return and yield break, lazy evaluation, iterators over iterators, foreach
// with and without generics, try/finally inside iterators (run on completion, on break and on
// Dispose), iterator members of classes using their fields, and enumerators driven by hand.
using System;
using System.Collections;
using System.Collections.Generic;

public class Range : IEnumerable<int> {
    int from, to;
    public Range(int from, int to) { this.from = from; this.to = to; }
    public IEnumerator<int> GetEnumerator() {
        for (int i = from; i < to; i++) yield return i;
    }
    IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
}

public class Tree {
    public int Value;
    public Tree Left, Right;
    public Tree(int v, Tree l = null, Tree r = null) { Value = v; Left = l; Right = r; }
    public IEnumerable<int> InOrder() {
        if (Left != null)
            foreach (int v in Left.InOrder()) yield return v;
        yield return Value;
        if (Right != null)
            foreach (int v in Right.InOrder()) yield return v;
    }
}

public class Inventory {
    string[] items = { "sword", "shield", "potion" };
    public string Owner = "hero";
    public IEnumerable<string> Describe() {
        foreach (string item in items) yield return Owner + "'s " + item;
    }
}

public static class Program {
    static List<string> log = new List<string>();

    static IEnumerable<int> Numbers(int n) {
        log.Add("start");
        for (int i = 1; i <= n; i++) {
            log.Add("yield " + i);
            yield return i;
        }
        log.Add("end");
    }

    static IEnumerable<string> Words() {
        yield return "alpha";
        yield return "beta";
        yield break;
    }

    static IEnumerable<int> UntilNegative(int[] values) {
        foreach (int v in values) {
            if (v < 0) yield break;
            yield return v;
        }
    }

    static IEnumerable<T> Where<T>(IEnumerable<T> source, Func<T, bool> keep) {
        foreach (T item in source)
            if (keep(item)) yield return item;
    }

    static IEnumerable<U> Select<T, U>(IEnumerable<T> source, Func<T, U> f) {
        foreach (T item in source) yield return f(item);
    }

    static IEnumerable<int> Fibonacci() {
        int a = 0, b = 1;
        while (true) {
            yield return a;
            int t = a + b;
            a = b;
            b = t;
        }
    }

    static IEnumerable<int> Take(IEnumerable<int> source, int n) {
        if (n <= 0) yield break;
        int taken = 0;
        foreach (int v in source) {
            yield return v;
            if (++taken == n) yield break;
        }
    }

    static IEnumerable<int> Guarded(string name) {
        log.Add(name + " enter");
        try {
            yield return 1;
            try {
                yield return 2;
                yield return 3;
            } finally {
                log.Add(name + " inner finally");
            }
            yield return 4;
        } finally {
            log.Add(name + " outer finally");
        }
    }

    static IEnumerable Untyped() {
        yield return 1;
        yield return "two";
        yield return 3.5;
        yield return null;
    }

    static string Join(IEnumerable<int> items) {
        string s = "";
        foreach (int i in items) s += (s.Length > 0 ? "," : "") + i;
        return s;
    }

    static void Flush(string title) {
        Console.WriteLine(title + ": " + string.Join(" | ", log.ToArray()));
        log.Clear();
    }

    public static void Main() {
        var numbers = Numbers(3);
        log.Add("created");
        foreach (int n in numbers) log.Add("got " + n);
        Flush("lazy");
        foreach (int n in numbers) {
            log.Add("again " + n);
            if (n == 2) break;
        }
        Flush("second pass with break");
        Console.WriteLine("words: " + string.Join(" ", new List<string>(Words()).ToArray()));
        Console.WriteLine("until negative: " + Join(UntilNegative(new[] { 4, 5, -1, 6 })));
        Console.WriteLine("range: " + Join(new Range(3, 8)));
        var tree = new Tree(4, new Tree(2, new Tree(1), new Tree(3)), new Tree(6, null, new Tree(7)));
        Console.WriteLine("tree: " + Join(tree.InOrder()));
        Console.WriteLine("pipeline: " +
                          Join(Select(Where(new Range(0, 20), x => x % 3 == 0), x => x * x)));
        Console.WriteLine("fibonacci: " + Join(Take(Fibonacci(), 12)) + " none: " + Join(Take(Fibonacci(), 0)));
        var inv = new Inventory();
        var described = inv.Describe();
        inv.Owner = "thief";
        foreach (string s in described) Console.WriteLine(s);

        foreach (int v in Guarded("full")) log.Add("v" + v);
        Flush("finally on completion");
        foreach (int v in Guarded("break")) {
            log.Add("v" + v);
            if (v == 2) break;
        }
        Flush("finally on break");
        using (IEnumerator<int> e = Guarded("manual").GetEnumerator()) {
            log.Add("moved " + e.MoveNext() + " " + e.Current);
        }
        Flush("finally on dispose");
        IEnumerator<int> never = Guarded("unstarted").GetEnumerator();
        never.Dispose();
        Flush("dispose before start");
        try {
            foreach (int v in Guarded("throwing")) {
                log.Add("v" + v);
                if (v == 3) throw new InvalidOperationException("stop");
            }
        } catch (InvalidOperationException e) {
            log.Add("caught " + e.Message);
        }
        Flush("finally on exception");

        IEnumerator<int> hand = new Range(10, 13).GetEnumerator();
        string manual = "";
        while (hand.MoveNext()) manual += hand.Current + " ";
        Console.WriteLine("by hand: " + manual + hand.MoveNext());
        string untyped = "";
        foreach (object o in Untyped()) untyped += (o == null ? "null" : o.GetType().Name + "=" + o) + " ";
        Console.WriteLine("untyped: " + untyped.Trim());
        IEnumerable<int> counted = new Range(0, 5);
        int count = 0;
        foreach (int unused in counted) count++;
        IEnumerable asObjects = counted;
        foreach (object o in asObjects) count += (int)o;
        Console.WriteLine("count: " + count);
    }
}
