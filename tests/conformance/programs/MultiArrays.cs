// Multi-dimensional arrays as game code uses them: grids of numbers, structs and objects.
using System;
using System.Collections.Generic;

public struct Cell {
    public int Cost;
    public bool Blocked;
    public override string ToString() { return Cost + (Blocked ? "#" : "."); }
}

public enum Tile : byte { Empty, Wall, Water }

public struct Walker {
    public int Steps;
    public void Reset() { Steps = -1; }
    public void Walk(int n) { Steps += n; }
}

public class Unit {
    public string Name;
    public Unit(string n) { Name = n; }
    public override string ToString() { return Name; }
}

public class Grid<T> {
    readonly T[,] cells;
    public Grid(int w, int h) { cells = new T[w, h]; }
    public int Width { get { return cells.GetLength(0); } }
    public int Height { get { return cells.GetLength(1); } }
    public T this[int x, int y] {
        get { return cells[x, y]; }
        set { cells[x, y] = value; }
    }
    public T[,] Raw { get { return cells; } }
}

public static class Program {
    static void Bump(ref int v) { v += 100; }

    static void Ints() {
        int[,] g = new int[3, 4];
        Console.WriteLine("rank " + g.Rank + " length " + g.Length + " dims " + g.GetLength(0) + "x" + g.GetLength(1));
        Console.WriteLine("bounds " + g.GetLowerBound(0) + ".." + g.GetUpperBound(0) + " " + g.GetLowerBound(1) + ".." + g.GetUpperBound(1));
        for (int x = 0; x < g.GetLength(0); x++)
            for (int y = 0; y < g.GetLength(1); y++)
                g[x, y] = x * 10 + y;
        g[1, 2] += 5;
        g[2, 3]++;
        g[0, 0] -= 7;
        Bump(ref g[2, 0]);
        ref int r = ref g[1, 1];
        r *= 3;
        string s = "";
        for (int x = 0; x < 3; x++) {
            for (int y = 0; y < 4; y++) s += g[x, y] + " ";
            s += "| ";
        }
        Console.WriteLine(s);
        int sum = 0;
        foreach (int v in g) sum += v;
        Console.WriteLine("foreach sum " + sum);
        Console.WriteLine(g.GetType() + " " + g + " " + g.GetType().Name);
    }

    static void Initialisers() {
        int[,] a = { { 1, 2, 3 }, { 4, 5, 6 } };
        Console.WriteLine(a[0, 2] + " " + a[1, 0] + " " + a.Length);
        float[,] f = new float[,] { { 0.5f, 1.5f }, { -2f, 3.25f } };
        Console.WriteLine(f[1, 1] + f[0, 0]);
        string[,] names = { { "a", "b" }, { "c", null } };
        Console.WriteLine(names[1, 0] + names[0, 1] + (names[1, 1] == null));
        double[,,] cube = new double[2, 3, 4];
        cube[1, 2, 3] = 9.5;
        cube[0, 1, 2] += 1.25;
        Console.WriteLine("cube " + cube.Rank + " " + cube.Length + " " + cube.GetLength(2) + " " + cube[1, 2, 3] + " " + cube[0, 1, 2]);
        byte[,] bytes = { { 250, 251 }, { 252, 253 } };
        bytes[0, 0] += 10;
        Console.WriteLine("bytes " + bytes[0, 0] + " " + bytes[1, 1]);
        long[,] longs = new long[2, 2];
        longs[1, 1] = long.MaxValue;
        Console.WriteLine(longs[1, 1] + " " + longs[0, 1]);
        char[,] map = { { '#', '.' }, { '.', '#' } };
        string m = "";
        foreach (char c in map) m += c;
        Console.WriteLine(m + " " + map.GetType());
        bool[,] seen = new bool[2, 2];
        seen[1, 0] = true;
        Console.WriteLine(seen[1, 0] + " " + seen[0, 1]);
        int[,,] small = { { { 1, 2 }, { 3, 4 } }, { { 5, 6 }, { 7, 8 } } };
        Console.WriteLine(small[1, 0, 1] + " " + small.GetUpperBound(2));
    }

    static void Structs() {
        var cells = new Cell[3, 3];
        cells[1, 1].Cost = 5;
        cells[1, 1].Blocked = true;
        cells[2, 0] = new Cell { Cost = 3 };
        cells[0, 2].Cost += 2;
        Cell copy = cells[1, 1];
        copy.Cost = 99;
        ref Cell c = ref cells[2, 2];
        c.Cost = 7;
        string s = "";
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < 3; x++) s += cells[x, y] + " ";
        }
        Console.WriteLine(s);
        int total = 0;
        foreach (Cell cell in cells) total += cell.Cost;
        Console.WriteLine("total " + total + " " + cells.GetType());
    }

    static void Objects() {
        Unit[,] board = new Unit[2, 3];
        board[0, 1] = new Unit("knight");
        board[1, 2] = new Unit("queen");
        int empty = 0;
        foreach (Unit u in board) if (u == null) empty++;
        Console.WriteLine(board[0, 1] + " " + board[1, 2].Name + " empty " + empty);
        object[,] objs = new object[2, 2];
        objs[0, 0] = 42;
        objs[1, 1] = "text";
        Console.WriteLine(objs[0, 0] + " " + objs[1, 1] + " " + (objs[0, 1] == null));
        Unit[][,] jag = new Unit[2][,];
        jag[1] = new Unit[1, 1];
        jag[1][0, 0] = new Unit("pawn");
        Console.WriteLine(jag[1][0, 0] + " " + (jag[0] == null) + " " + jag.GetType());
        int[][,] mixed = new int[1][,];
        mixed[0] = new int[2, 2];
        mixed[0][1, 1] = 4;
        Console.WriteLine(mixed[0][1, 1] + " " + mixed[0].GetType());
        int[,][] other = new int[2, 2][];
        other[1, 1] = new int[] { 1, 2, 3 };
        Console.WriteLine(other[1, 1][2] + " " + other.GetType());
    }

    static void Generic() {
        var g = new Grid<int>(4, 2);
        g[3, 1] = 8;
        g[3, 1] += 1;
        Console.WriteLine("grid " + g.Width + "x" + g.Height + " " + g[3, 1] + " " + g.Raw.GetType());
        var gs = new Grid<string>(2, 2);
        gs[1, 0] = "hi";
        Console.WriteLine(gs[1, 0] + " " + (gs[0, 0] == null));
        var gc = new Grid<Cell>(2, 2);
        gc[0, 1] = new Cell { Cost = 4, Blocked = true };
        Console.WriteLine(gc[0, 1] + " " + gc[1, 1]);
    }

    static void Errors() {
        int neg = -1;
        int[,] g = new int[2, 3];
        try { g[2, 0] = 1; Console.WriteLine("no error"); }
        catch (IndexOutOfRangeException e) { Console.WriteLine("IndexOutOfRangeException " + e.Message); }
        try { Console.WriteLine(g[0, 3]); }
        catch (IndexOutOfRangeException) { Console.WriteLine("IndexOutOfRangeException read"); }
        try { Console.WriteLine(g[neg, 0]); }
        catch (IndexOutOfRangeException) { Console.WriteLine("IndexOutOfRangeException negative"); }
        try { var bad = new int[2, neg]; Console.WriteLine(bad.Length); }
        catch (OverflowException) { Console.WriteLine("OverflowException"); }
        int[,] none = null;
        try { Console.WriteLine(none[0, 0]); }
        catch (NullReferenceException) { Console.WriteLine("NullReferenceException"); }
        try { Console.WriteLine(g.GetLength(2)); }
        catch (IndexOutOfRangeException) { Console.WriteLine("IndexOutOfRangeException dim"); }
        // What takes vectors only.
        var grid = (System.Collections.IList)g;
        try {
            Console.WriteLine(grid[0]);
        } catch (ArgumentException e) {
            Console.WriteLine("ArgumentException " + e.Message);
        }
        try {
            Console.WriteLine(grid.Contains(0));
        } catch (RankException e) {
            Console.WriteLine("RankException " + e.Message);
        }
        try {
            Console.WriteLine(Array.IndexOf(g, 0));
        } catch (RankException) {
            Console.WriteLine("RankException IndexOf");
        }
        try {
            Array.Copy(g, new int[6], 6);
            Console.WriteLine("copied");
        } catch (RankException) {
            Console.WriteLine("RankException Copy");
        }
        try {
            Console.WriteLine(g.GetValue(1));
        } catch (ArgumentException) {
            Console.WriteLine("ArgumentException GetValue");
        }
        try {
            Array.Sort(g);
        } catch (RankException) {
            Console.WriteLine("RankException Sort");
        }
        try {
            Array.Reverse(g);
        } catch (RankException) {
            Console.WriteLine("RankException Reverse");
        }
        var empty = new int[0, 5];
        Console.WriteLine("empty " + empty.Length + " " + empty.GetLength(1));
    }

    static void CloneAndArray() {
        int[,] a = { { 1, 2 }, { 3, 4 } };
        int[,] b = (int[,])a.Clone();
        b[0, 0] = 100;
        Console.WriteLine(a[0, 0] + " " + b[0, 0] + " " + b.Rank);
        Array arr = a;
        Console.WriteLine("array " + arr.Rank + " " + arr.Length + " " + arr.GetLength(1));
        object o = a;
        Console.WriteLine((o is int[,]) + " " + (o is int[]) + " " + (o is Array) + " " + (o as int[,] != null));
        var list = new List<int[,]>();
        list.Add(a);
        list.Add(b);
        Console.WriteLine(list[1][0, 0] + " " + list.Count);
        var copy = new int[2, 2];
        Array.Copy(a, copy, 4);
        Console.WriteLine("copied " + copy[1, 0] + " " + copy[1, 1]);
        Array.Clear(copy, 0, 2);
        Console.WriteLine("cleared " + copy[0, 0] + " " + copy[0, 1] + " " + copy[1, 0]);
    }

    static int[,] MakeMap(int w, int h) {
        var map = new int[w, h];
        for (int i = 0; i < w; i++) map[i, 0] = map[i, h - 1] = 1;
        for (int j = 0; j < h; j++) map[0, j] = map[w - 1, j] = 1;
        return map;
    }

    static void Flood() {
        var map = MakeMap(6, 5);
        map[3, 1] = 1;
        map[3, 2] = 1;
        var dist = new int[6, 5];
        for (int x = 0; x < 6; x++) for (int y = 0; y < 5; y++) dist[x, y] = -1;
        var q = new Queue<int>();
        dist[1, 1] = 0;
        q.Enqueue(1 * 8 + 1);
        int[] dx = { 1, -1, 0, 0 };
        int[] dy = { 0, 0, 1, -1 };
        while (q.Count > 0) {
            int p = q.Dequeue();
            int px = p / 8, py = p % 8;
            for (int k = 0; k < 4; k++) {
                int nx = px + dx[k], ny = py + dy[k];
                if (map[nx, ny] == 0 && dist[nx, ny] < 0) {
                    dist[nx, ny] = dist[px, py] + 1;
                    q.Enqueue(nx * 8 + ny);
                }
            }
        }
        for (int y = 0; y < 5; y++) {
            string line = "";
            for (int x = 0; x < 6; x++) line += map[x, y] == 1 ? "#" : dist[x, y].ToString();
            Console.WriteLine(line);
        }
    }

    static int Sum(int[,] g) {
        int s = 0;
        for (int i = 0; i < g.GetLength(0); i++)
            for (int j = 0; j < g.GetLength(1); j++) s += g[i, j];
        return s;
    }

    static T[,] Fill<T>(int w, int h, T v) {
        var g = new T[w, h];
        for (int i = 0; i < w; i++)
            for (int j = 0; j < h; j++) g[i, j] = v;
        return g;
    }

    static int CountAll<T>(T[,] g) {
        int n = 0;
        foreach (T t in g) n++;
        return n;
    }

    static void Elements() {
        var tiles = new Tile[3, 2];
        tiles[1, 1] = Tile.Water;
        tiles[2, 0] = Tile.Wall;
        Console.WriteLine(tiles[1, 1] + " " + tiles[0, 0] + " " + (int)tiles[2, 0] + " " +
                          tiles.GetType());
        var walkers = new Walker[2, 2];
        walkers[1, 0].Reset();
        walkers[0, 1].Walk(5);
        walkers[0, 1].Walk(2);
        Console.WriteLine(walkers[1, 0].Steps + " " + walkers[0, 1].Steps + " " +
                          walkers[1, 1].Steps);
        int[,] g = new int[2, 2];
        Console.WriteLine(int.TryParse("42", out g[1, 1]) + " " + g[1, 1] + " " + Sum(g));
        System.Threading.Interlocked.Increment(ref g[0, 0]);
        Console.WriteLine(g[0, 0]);
        var filled = Fill(2, 3, "x");
        Console.WriteLine(filled[1, 2] + " " + CountAll(filled) + " " + CountAll(Fill(4, 4, 1.5)) +
                          " " + Fill(1, 1, Tile.Wall)[0, 0]);
        Console.WriteLine(g.GetValue(1, 1) + " " +
                          ((System.Collections.IEnumerable)g).GetEnumerator().MoveNext());
        g.SetValue(7, 0, 1);
        Console.WriteLine(g[0, 1] + " " + ((System.Collections.ICollection)g).Count);
        var pieces = new Unit[2, 2, 2];
        pieces[1, 1, 1] = new Unit("rook");
        Console.WriteLine(pieces[1, 1, 1] + " " + pieces.Length + " " + (pieces[0, 0, 0] == null));
        long[,,] big = new long[2, 2, 2];
        big[1, 0, 1] = 5;
        big[1, 0, 1] *= 3;
        Console.WriteLine(big[1, 0, 1]);
    }

    public static void Main() {
        Ints();
        Initialisers();
        Structs();
        Objects();
        Generic();
        Errors();
        CloneAndArray();
        Flood();
        Elements();
    }
}
