// System.Tuple: made by Tuple.Create and by its constructors, read through Item1..Item4, equal
// item by item (so usable as dictionary keys), and written as C# writes them: "(1, a)".
using System;
using System.Collections.Generic;

public static class Program {
    static Tuple<string, int> Best(Dictionary<string, int> scores) {
        Tuple<string, int> best = null;
        foreach (var kv in scores)
            if (best == null || kv.Value > best.Item2) best = Tuple.Create(kv.Key, kv.Value);
        return best;
    }

    public static void Main() {
        var a = Tuple.Create(1, "a");
        var b = new Tuple<int, string>(1, "a");
        Console.WriteLine(a + " " + (a.Item1 + 1) + " " + a.Item2.ToUpper());
        object[] shown = {
            Tuple.Create(7L), Tuple.Create(2.5, 'x'), Tuple.Create(true, (string)null, -3),
            Tuple.Create(1.25m, (byte)200, "n", Tuple.Create(0)), new Tuple<float, short>(0.5f, -1),
        };
        foreach (object o in shown) Console.WriteLine(o);
        // Equality and hash codes agree item by item; the type counts too.
        object[][] pairs = {
            new object[] { a, b }, new object[] { a, Tuple.Create(2, "a") },
            new object[] { a, Tuple.Create(1, "A") }, new object[] { Tuple.Create(1), Tuple.Create(1L) },
            new object[] { Tuple.Create((string)null), Tuple.Create((string)null) }, new object[] { a, null },
        };
        foreach (object[] p in pairs) {
            bool same = p[0].Equals(p[1]);
            Console.WriteLine(same + " " + (same ? (p[0].GetHashCode() == p[1].GetHashCode()).ToString() : "-"));
        }
        var grid = new Dictionary<Tuple<int, int>, string>();
        grid[Tuple.Create(1, 2)] = "tree";
        grid[Tuple.Create(2, 1)] = "rock";
        grid[Tuple.Create(1, 2)] = "stump";
        Console.WriteLine(grid.Count + " " + grid[Tuple.Create(1, 2)] + " " + grid.ContainsKey(Tuple.Create(3, 3)));
        var scores = new Dictionary<string, int> { { "ann", 5 }, { "bob", 9 }, { "cy", 7 } };
        var top = Best(scores);
        Console.WriteLine(top.Item1 + " " + top.Item2 + " " + top);
        object boxed = Tuple.Create(3, "c");
        Console.WriteLine((boxed is Tuple<int, string>) + " " + (boxed is Tuple<int>) + " " + ((Tuple<int, string>)boxed).Item2);
        var list = new List<Tuple<string, double>> { Tuple.Create("x", 1.5), Tuple.Create("y", -2.0) };
        list.Sort((p, q) => p.Item2.CompareTo(q.Item2));
        Console.WriteLine(string.Join(";", list));
    }
}
