// Arrays as a game keeps them: static grids with initialisers, a pool over a growing array seen
// as IList<T>, jagged rows through the interfaces, clones of number and struct grids.
using System;
using System.Collections;
using System.Collections.Generic;
public struct Node { public int G, H; public bool Open; public int F { get { return G + H; } } }
public class Pool<T> where T : class {
    T[] items = new T[2]; int count;
    public void Add(T t) { if (count == items.Length) Array.Resize(ref items, count * 2); items[count++] = t; }
    public int IndexOf(T t) { return Array.IndexOf(items, t); }
    public IList<T> View { get { return items; } }
    public IEnumerable<T> All() { for (int i = 0; i < count; i++) yield return items[i]; }
}
public class Enemy { public string Id; public Enemy(string id) { Id = id; } public override string ToString() { return Id; } }
public static class Board {
    public static readonly int[,] Dirs = { { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 } };
    public static readonly string[,] Names = { { "n", "e" }, { "s", "w" } };
    public static Node[,] Nodes = new Node[4, 4];
    public static float[,,] Heat = new float[2, 2, 2];
}
public static class Program {
    public static void Main() {
        int sx = 0, sy = 0;
        for (int d = 0; d < Board.Dirs.GetLength(0); d++) { sx += Board.Dirs[d, 0] * (d + 1); sy += Board.Dirs[d, 1] * (d + 1); }
        Console.WriteLine(sx + " " + sy + " " + Board.Names[1, 1] + " " + Board.Dirs.Length);
        Board.Nodes[1, 2].G = 3;
        Board.Nodes[1, 2].H = 4;
        ref Node n = ref Board.Nodes[1, 2];
        n.Open = true;
        Console.WriteLine(Board.Nodes[1, 2].F + " " + Board.Nodes[1, 2].Open + " " + Board.Nodes[0, 0].F);
        Board.Heat[1, 1, 1] += 0.5f;
        Board.Heat[1, 1, 1] *= 3f;
        Console.WriteLine(Board.Heat[1, 1, 1]);
        var pool = new Pool<Enemy>();
        var e1 = new Enemy("a"); var e2 = new Enemy("b"); var e3 = new Enemy("c");
        pool.Add(e1); pool.Add(e2); pool.Add(e3);
        Console.WriteLine(pool.IndexOf(e3) + " " + pool.View.Count + " " + pool.View[2] + " " + pool.View.IndexOf(e2) + " " + (pool.View[3] == null));
        foreach (var e in pool.All()) Console.Write(e + ";");
        Console.WriteLine();
        int[] v = new int[3];
        Console.WriteLine(v.Rank + " " + v.GetLength(0) + " " + v.GetUpperBound(0) + " " + v.GetLowerBound(0));
        object[] rows = new int[2][];
        rows[0] = new int[1];
        try { rows[1] = new long[1]; Console.WriteLine("stored"); } catch (ArrayTypeMismatchException) { Console.WriteLine("ArrayTypeMismatchException"); }
        int[][] jag = { new[] { 1, 2 }, new[] { 3 } };
        IList<int[]> jl = jag;
        Console.WriteLine(jl.Count + " " + jl[1][0] + " " + jl.IndexOf(jag[1]));
        IEnumerable<IEnumerable<int>> nested = jag;
        int total = 0;
        foreach (var row in nested) foreach (var x in row) total += x;
        Console.WriteLine(total);
        var grids = new Dictionary<string, int[,]>();
        grids["a"] = new int[2, 2];
        grids["a"][1, 1] = 9;
        Console.WriteLine(grids["a"][1, 1]);
        double[,] m = { { 1.5, 2.25 }, { -0.5, 1e10 } };
        Console.WriteLine(m[0, 1] + " " + m[1, 1] + " " + m[1, 0]);
        var copy = (double[,])m.Clone();
        copy[0, 0] = 0;
        Console.WriteLine(m[0, 0] + " " + copy[0, 0] + " " + copy.GetLength(1));
        var nodes2 = (Node[,])Board.Nodes.Clone();
        nodes2[1, 2].G = 100;
        Console.WriteLine(Board.Nodes[1, 2].G + " " + nodes2[1, 2].G);
        char[] letters = "hello".ToCharArray();
        IList<char> lc = letters;
        Console.WriteLine(lc.IndexOf('l') + " " + lc.Contains('z') + " " + lc.Count);
        byte[] raw = { 1, 2, 3 };
        ICollection<byte> cb = raw;
        Console.WriteLine(cb.Contains(2) + " " + cb.Count);
        Array arr = new string[2, 3];
        Console.WriteLine(arr.Rank + " " + arr.GetLength(1) + " " + arr.GetType() + " " + arr.Length);
    }
}
