// Collections: List, Dictionary, HashSet, Queue, Stack and KeyValuePair over primitives,
// strings, structs and classes; foreach, sorting with comparisons, lookups and their failures.
// Dictionary and HashSet contents are printed in sorted order: their enumeration order is not
// something programs may rely on.
using System;
using System.Collections.Generic;

public class Player {
    public string Name;
    public int Score;
    public Player(string name, int score) { Name = name; Score = score; }
    public override string ToString() { return Name + "=" + Score; }
}

public struct Cell {
    public int X, Y;
    public Cell(int x, int y) { X = x; Y = y; }
    public override string ToString() { return "(" + X + "," + Y + ")"; }
}

public static class Program {
    static string Show<T>(IEnumerable<T> items) {
        string s = "";
        foreach (T item in items) s += (s.Length > 0 ? " " : "") + item;
        return "[" + s + "]";
    }

    static int Ordinal(string a, string b) {
        for (int i = 0; i < a.Length && i < b.Length; i++)
            if (a[i] != b[i]) return a[i] - b[i];
        return a.Length - b.Length;
    }

    static string SortedKeys<V>(Dictionary<string, V> d) {
        var keys = new List<string>(d.Keys);
        keys.Sort(Ordinal);
        string s = "";
        foreach (string k in keys) s += (s.Length > 0 ? " " : "") + k + ":" + d[k];
        return "{" + s + "}";
    }

    static int ByScoreThenName(Player a, Player b) {
        if (a.Score != b.Score) return b.Score - a.Score;
        return Ordinal(a.Name, b.Name);
    }

    static void Lists() {
        var l = new List<int>();
        for (int i = 0; i < 10; i++) l.Add(i * 7 % 10);
        Console.WriteLine("list: " + Show(l) + " count " + l.Count + " [3]=" + l[3]);
        l.Remove(4);
        l.RemoveAt(0);
        l.Insert(2, 99);
        l[0] = -1;
        Console.WriteLine("edited: " + Show(l) + " contains 99 " + l.Contains(99) + " indexof 9 " +
                          l.IndexOf(9) + " missing " + l.IndexOf(1234));
        l.Sort();
        Console.WriteLine("sorted: " + Show(l));
        l.Sort((a, b) => b - a);
        Console.WriteLine("descending: " + Show(l));
        l.Reverse();
        l.AddRange(new[] { 100, 200 });
        Console.WriteLine("reversed and extended: " + Show(l) + " " + l.Count);
        var removed = l.RemoveAll(x => x % 2 == 0);
        Console.WriteLine("removed evens: " + removed + " " + Show(l) + " find " + l.Find(x => x > 5) +
                          " exists " + l.Exists(x => x < 0));
        int[] arr = l.ToArray();
        l.Clear();
        Console.WriteLine("cleared: " + l.Count + " array kept " + arr.Length);
        var words = new List<string> { "delta", "alpha", "charlie", "bravo" };
        words.Sort(Ordinal);
        Console.WriteLine("words: " + Show(words) + " " + words.IndexOf("charlie"));
        var players = new List<Player> {
            new Player("ann", 30), new Player("bob", 50), new Player("cid", 30), new Player("abe", 50)
        };
        players.Sort(ByScoreThenName);
        Console.WriteLine("players: " + Show(players));
        var cells = new List<Cell>();
        cells.Add(new Cell(1, 2));
        cells.Add(new Cell(3, 4));
        Cell c = cells[0];
        c.X = 100;
        Console.WriteLine("cells: " + Show(cells) + " copy " + c);
        var copy = new List<int>(new[] { 3, 1, 2 });
        int sum = 0;
        foreach (int v in copy) sum += v;
        for (int i = 0; i < copy.Count; i++) sum += copy[i] * 10;
        Console.WriteLine("sum: " + sum);
        try {
            foreach (int v in copy)
                if (v == 1) copy.Add(5);
            Console.WriteLine("modified during foreach");
        } catch (InvalidOperationException) {
            Console.WriteLine("modification during foreach: InvalidOperationException");
        }
    }

    static void Dictionaries() {
        var d = new Dictionary<string, int>();
        d["one"] = 1;
        d["two"] = 2;
        d.Add("three", 3);
        d["two"] = 22;
        Console.WriteLine("dict: " + SortedKeys(d) + " count " + d.Count);
        int v;
        Console.WriteLine("trygetvalue: " + d.TryGetValue("two", out v) + " " + v + " " +
                          d.TryGetValue("four", out v) + " " + v);
        Console.WriteLine("contains: " + d.ContainsKey("one") + " " + d.ContainsKey("One") + " " +
                          d.ContainsValue(3) + " remove " + d.Remove("one") + " " + d.Remove("one"));
        try {
            d.Add("two", 2);
        } catch (ArgumentException) {
            Console.WriteLine("duplicate key: ArgumentException");
        }
        int total = 0;
        var keys = new List<string>();
        foreach (KeyValuePair<string, int> kv in d) {
            total += kv.Value;
            keys.Add(kv.Key);
        }
        keys.Sort(Ordinal);
        Console.WriteLine("pairs: total " + total + " keys " + Show(keys));
        var values = new List<int>(d.Values);
        values.Sort();
        Console.WriteLine("values: " + Show(values));
        var byId = new Dictionary<int, Player>();
        byId[7] = new Player("seven", 7);
        byId[-1] = new Player("neg", -1);
        byId[7].Score += 100;
        Console.WriteLine("int keys: " + byId[7] + " " + byId[-1] + " " + byId.Count);
        var counts = new Dictionary<char, int>();
        foreach (char ch in "mississippi") {
            int n;
            counts.TryGetValue(ch, out n);
            counts[ch] = n + 1;
        }
        var chars = new List<char>(counts.Keys);
        chars.Sort();
        string s = "";
        foreach (char ch in chars) s += ch + "" + counts[ch];
        Console.WriteLine("letter counts: " + s);
        var kvp = new KeyValuePair<string, double>("pi", 3.25);
        Console.WriteLine("pair: " + kvp.Key + " " + kvp.Value + " " + kvp);
        d.Clear();
        Console.WriteLine("cleared: " + d.Count);
    }

    static void Sets() {
        var set = new HashSet<int>();
        foreach (int v in new[] { 5, 3, 5, 1, 3, 9 }) set.Add(v);
        Console.WriteLine("added twice: " + set.Add(5) + " added new: " + set.Add(7));
        var sorted = new List<int>(set);
        sorted.Sort();
        Console.WriteLine("set: " + Show(sorted) + " count " + set.Count + " contains 9 " + set.Contains(9) +
                          " remove 3 " + set.Remove(3) + " " + set.Contains(3));
        var names = new HashSet<string> { "a", "b" };
        Console.WriteLine("strings: " + names.Contains("a") + " " + names.Contains("A") + " " + names.Count);
        var cells = new HashSet<Cell> { new Cell(1, 1), new Cell(1, 1), new Cell(2, 1) };
        Console.WriteLine("struct set: " + cells.Count + " " + cells.Contains(new Cell(2, 1)));
    }

    static void QueuesAndStacks() {
        var q = new Queue<string>();
        q.Enqueue("first");
        q.Enqueue("second");
        q.Enqueue("third");
        Console.WriteLine("queue: " + q.Count + " peek " + q.Peek() + " dequeue " + q.Dequeue() + " " +
                          q.Dequeue() + " left " + q.Count + " " + Show(q));
        var s = new Stack<int>();
        for (int i = 1; i <= 4; i++) s.Push(i * i);
        Console.WriteLine("stack: " + Show(s) + " peek " + s.Peek() + " pop " + s.Pop() + " " + s.Pop() +
                          " left " + s.Count + " contains 1 " + s.Contains(1));
        var work = new Queue<int>();
        work.Enqueue(1);
        int processed = 0;
        while (work.Count > 0) {
            int n = work.Dequeue();
            processed++;
            if (n < 20) {
                work.Enqueue(n * 2);
                work.Enqueue(n * 3);
            }
        }
        Console.WriteLine("processed: " + processed);
        try {
            new Stack<string>().Pop();
        } catch (InvalidOperationException) {
            Console.WriteLine("empty stack: InvalidOperationException");
        }
    }

    public static void Main() {
        Lists();
        Dictionaries();
        Sets();
        QueuesAndStacks();
    }
}
