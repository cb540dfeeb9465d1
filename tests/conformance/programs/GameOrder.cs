using System;
using System.Collections.Generic;
public static class Ord {
    public static void Main() {
        var d = new Dictionary<int, string>();
        for (int i = 0; i < 20; i++) d[i * 7 % 20] = "v" + i;
        foreach (var k in new[] { 3, 14, 0, 19, 8 }) d.Remove(k);
        for (int i = 100; i < 106; i++) d.Add(i, "n" + i);
        d.Remove(101); d[3] = "back"; d[101] = "again";
        Console.WriteLine(string.Join(" ", d.Keys));
        var s = new HashSet<string>();
        foreach (var w in "the quick brown fox jumps over the lazy dog".Split(' ')) s.Add(w);
        s.Remove("fox"); s.Remove("the"); s.Add("cat"); s.Add("the");
        Console.WriteLine(string.Join(" ", s));
        var big = new Dictionary<string, int>();
        for (int i = 0; i < 50; i++) big["k" + i] = i;
        for (int i = 0; i < 50; i += 3) big.Remove("k" + i);
        for (int i = 0; i < 10; i++) big["z" + i] = i;
        Console.WriteLine(string.Join(",", big.Keys));
        big.Clear(); big["a"] = 1; big["b"] = 2;
        Console.WriteLine(string.Join(",", big.Keys) + " " + big.Count);
        var l = new List<int>();
        for (int i = 0; i < 40; i++) { l.Add(i); }
        l.RemoveAll(x => x % 3 == 0); l.TrimExcess();
        Console.WriteLine(l.Count + " " + l[l.Count - 1]);
        var q = new Queue<int>(); for (int i = 0; i < 10; i++) { q.Enqueue(i); if (i % 3 == 0) q.Dequeue(); }
        Console.WriteLine(string.Join(",", q));
        var st = new Stack<string>(new[] { "a", "b", "c" });
        Console.WriteLine(string.Join(",", st) + " " + st.Peek());
    }
}
