using System;
using System.Collections;
using System.Collections.Generic;

public struct Score { public string Name; public int Points; public Score(string n, int p) { Name = n; Points = p; } public override string ToString() { return Name + "=" + Points; } }

public class ByPointsDesc : IComparer<Score> {
    public int Compare(Score a, Score b) { int c = b.Points.CompareTo(a.Points); return c != 0 ? c : string.CompareOrdinal(a.Name, b.Name); }
}

public class Wave : IEnumerable<string> {
    readonly string[] spawns;
    public Wave(params string[] s) { spawns = s; }
    public IEnumerator<string> GetEnumerator() { for (int i = 0; i < spawns.Length; i++) yield return i + ":" + spawns[i]; }
    IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
}

public class Ring {
    readonly int[] items; public Ring(params int[] i) { items = i; }
    public RingEnum GetEnumerator() { return new RingEnum(items); }
    public struct RingEnum {
        readonly int[] a; int i;
        public RingEnum(int[] a) { this.a = a; i = -1; }
        public bool MoveNext() { return ++i < a.Length; }
        public int Current { get { return a[i] * 10; } }
    }
}

public static class CollGame {
    static IEnumerable<int> Range(int from, int to) { for (int i = from; i < to; i++) yield return i; }
    static IEnumerable<int> Evens(IEnumerable<int> src) { foreach (var x in src) if (x % 2 == 0) yield return x; }
    static IEnumerable<string> Guarded(List<string> log) {
        try {
            log.Add("open");
            yield return "a";
            yield return "b";
            yield return "c";
        } finally { log.Add("close"); }
    }
    static IEnumerable<Score> TopScores() { yield return new Score("ann", 5); yield return new Score("bob", 9); yield break; }
    static IEnumerable<int[]> Neighbours(int[][] grid, int r, int c) {
        int[][] dirs = { new[] { -1, 0 }, new[] { 1, 0 }, new[] { 0, -1 }, new[] { 0, 1 } };
        foreach (var d in dirs) {
            int nr = r + d[0], nc = c + d[1];
            if (nr < 0 || nr >= grid.Length || nc < 0 || nc >= grid[nr].Length) continue;
            if (grid[nr][nc] == 0) yield return new[] { nr, nc };
        }
    }

    public static void Main() {
        var loot = new Dictionary<string, int>();
        loot["gold"] = 10; loot["gem"] = 2; loot["sword"] = 1; loot["shield"] = 1; loot["potion"] = 5;
        loot.Remove("gem");
        loot["arrow"] = 50;
        loot.Remove("sword");
        loot["bow"] = 1; loot["ring"] = 1;
        foreach (KeyValuePair<string, int> kv in loot) Console.Write(kv.Key + "=" + kv.Value + " ");
        Console.WriteLine();
        Console.WriteLine(string.Join(",", loot.Keys) + " | " + string.Join(",", loot.Values));
        int n;
        Console.WriteLine(loot.TryGetValue("gold", out n) + " " + n + " " + loot.TryGetValue("gem", out n) + " " + n + " " + loot.ContainsKey("bow") + " " + loot.ContainsValue(50) + " " + loot.Remove("nothing"));
        try { Console.WriteLine(loot["missing"]); } catch (KeyNotFoundException) { Console.WriteLine("no key"); }
        try { loot.Add("gold", 1); } catch (ArgumentException) { Console.WriteLine("dup key"); }

        var l = new List<int> { 5, 3, 8 };
        l.Insert(0, 1); l.Insert(2, 9); l.Add(3);
        Console.WriteLine(string.Join(",", l) + " idx " + l.IndexOf(3) + " " + l.LastIndexOf(3) + " " + l.IndexOf(42) + " " + l.Contains(8));
        l.RemoveAt(1); l.Remove(3);
        Console.WriteLine(string.Join(",", l) + " count " + l.Count);
        l.Reverse(); Console.WriteLine(string.Join(",", l));
        l.Sort(); Console.WriteLine(string.Join(",", l) + " bs " + l.BinarySearch(8) + " " + l.BinarySearch(4));
        l.AddRange(new[] { 7, 7 }); var part = l.GetRange(1, 3);
        Console.WriteLine(string.Join(",", part) + " arr " + l.ToArray().Length);
        l.InsertRange(1, new List<int> { 100, 200 }); l.RemoveRange(0, 1);
        Console.WriteLine(string.Join(",", l));
        l.Clear(); Console.WriteLine("cleared " + l.Count);

        var scores = new List<Score> { new Score("cy", 7), new Score("ann", 9), new Score("bob", 7), new Score("dee", 1) };
        scores.Sort(new ByPointsDesc());
        Console.WriteLine(string.Join(" ", scores));
        scores.Sort((a, b) => string.CompareOrdinal(a.Name, b.Name));
        Console.WriteLine(string.Join(" ", scores));
        var names = new List<string> { "delta", "alpha", "charlie", "bravo" };
        names.Sort(); Console.WriteLine(string.Join(" ", names) + " " + names.BinarySearch("charlie"));
        names.Sort(string.CompareOrdinal);

        var q = new Queue<string>();
        q.Enqueue("goblin"); q.Enqueue("orc"); q.Enqueue("troll");
        Console.WriteLine(q.Dequeue() + " " + q.Peek() + " " + q.Count + " " + q.Contains("troll"));
        foreach (var e in q) Console.Write(e + " ");
        Console.WriteLine(string.Join("/", q.ToArray()));
        var undo = new Stack<int>();
        for (int i = 1; i <= 4; i++) undo.Push(i * i);
        Console.WriteLine(undo.Pop() + " " + undo.Peek() + " " + undo.Count);
        foreach (var e in undo) Console.Write(e + " ");
        Console.WriteLine(string.Join("/", undo.ToArray()));
        try { new Stack<int>().Pop(); } catch (InvalidOperationException) { Console.WriteLine("empty stack"); }

        var seen = new HashSet<int> { 1, 2, 3, 4 };
        var other = new HashSet<int> { 3, 4, 5 };
        var u = new HashSet<int>(seen); u.UnionWith(other);
        var i2 = new HashSet<int>(seen); i2.IntersectWith(other);
        var ex = new HashSet<int>(seen); ex.ExceptWith(other);
        Console.WriteLine(u.Count + " " + i2.Count + " " + ex.Count + " " + ex.Contains(1) + " " + i2.SetEquals(new[] { 4, 3 }) + " " + seen.IsSupersetOf(ex) + " " + seen.Overlaps(other));
        var sym = new HashSet<int>(seen); sym.SymmetricExceptWith(new[] { 4, 5, 5, 6 });
        var symList = new List<int>(sym); symList.Sort();
        Console.WriteLine(string.Join(",", symList) + " " + i2.IsSubsetOf(seen) + " " + seen.SetEquals(new[] { 1, 2, 3, 4, 4 }) + " " + seen.SetEquals(other) + " " + ex.Overlaps(other));
        var sorted = new List<int>(u); sorted.Sort();
        Console.WriteLine(string.Join(",", sorted) + " " + seen.Remove(2) + " " + seen.Remove(2));

        foreach (var s in new Wave("imp", "bat")) Console.Write(s + " ");
        foreach (var r in new Ring(1, 2, 3)) Console.Write(r + " ");
        Console.WriteLine();
        foreach (var x in Evens(Range(0, 10))) Console.Write(x + " ");
        Console.WriteLine();
        var log = new List<string>();
        foreach (var s in Guarded(log)) { log.Add(s); if (s == "b") break; }
        Console.WriteLine(string.Join(",", log));
        var it = Guarded(log).GetEnumerator();
        it.MoveNext(); it.Dispose();
        Console.WriteLine(string.Join(",", log));
        int total = 0;
        foreach (var sc in TopScores()) total += sc.Points;
        Console.WriteLine("total " + total);

        int[][] grid = { new[] { 0, 1, 0 }, new[] { 0, 0, 0, 1 }, new[] { 1, 0 } };
        foreach (var nb in Neighbours(grid, 1, 1)) Console.Write("(" + nb[0] + "," + nb[1] + ")");
        Console.WriteLine();
        var dist = new int[grid.Length][];
        for (int r = 0; r < grid.Length; r++) { dist[r] = new int[grid[r].Length]; for (int c = 0; c < dist[r].Length; c++) dist[r][c] = -1; }
        var frontier = new Queue<int[]>();
        frontier.Enqueue(new[] { 0, 0 }); dist[0][0] = 0;
        while (frontier.Count > 0) {
            var cur = frontier.Dequeue();
            foreach (var nb in Neighbours(grid, cur[0], cur[1])) {
                if (dist[nb[0]][nb[1]] >= 0) continue;
                dist[nb[0]][nb[1]] = dist[cur[0]][cur[1]] + 1;
                frontier.Enqueue(nb);
            }
        }
        foreach (var row in dist) Console.WriteLine(string.Join(" ", row));
        var byLevel = new Dictionary<int, List<string>>();
        string[] mobs = { "rat:1", "bat:1", "orc:3", "imp:2", "ogre:3" };
        foreach (var m in mobs) {
            var p = m.Split(':'); int lv = int.Parse(p[1]);
            List<string> bucket;
            if (!byLevel.TryGetValue(lv, out bucket)) { bucket = new List<string>(); byLevel[lv] = bucket; }
            bucket.Add(p[0]);
        }
        foreach (var kv in byLevel) Console.WriteLine(kv.Key + ": " + string.Join(",", kv.Value));
        var lst = new List<int> { 1, 2, 3 };
        try { foreach (var x in lst) if (x == 2) lst.Add(4); } catch (InvalidOperationException) { Console.WriteLine("modified"); }
    }
}
