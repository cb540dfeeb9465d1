using System;
using System.Collections.Generic;

public class Grid {
    readonly int[][] cells;
    public Grid(int w, int h) { cells = new int[h][]; for (int y = 0; y < h; y++) cells[y] = new int[w]; }
    public int this[int x, int y] { get { return InBounds(x, y) ? cells[y][x] : -1; } set { if (InBounds(x, y)) cells[y][x] = value; } }
    public bool InBounds(int x, int y) { return y >= 0 && y < cells.Length && x >= 0 && x < cells[y].Length; }
    public int Width { get { return cells[0].Length; } }
    public int Height => cells.Length;
    public override string ToString() { var rows = new List<string>(); foreach (var r in cells) rows.Add(string.Join("", Array.ConvertAll(r, v => v == 0 ? "." : v.ToString()))); return string.Join("/", rows); }
}
public class A { public static int Order; public static readonly int Seen; static A() { Seen = ++Order; Console.WriteLine("A init " + Seen); } public static void Touch() { } }
public class B : A { public static new readonly int Seen; static B() { Seen = ++Order; Console.WriteLine("B init " + Seen); } public B() { Console.WriteLine("B ctor"); } }
public class Item { public string Name { get; set; } = "none"; public int Stack { get; private set; } = 1; public Item Add(int n) { Stack += n; return this; } public static int Created { get; private set; } public Item() { Created++; } }
public abstract class Weapon { public abstract int Roll(int seed); public virtual string Tag => "weapon"; public int Hit(int seed) => Roll(seed) * 2; }
public class Sword : Weapon { public override int Roll(int seed) => seed % 6 + 1; public override string Tag => "sword/" + base.Tag; }
public sealed class Bow : Weapon { public override int Roll(int seed) => seed % 4 + 3; }

public static class Cl2 {
    static int Count(params object[] xs) => xs == null ? -1 : xs.Length;
    static string Join(string sep = ",", params int[] xs) => string.Join(sep, xs);
    public static void Main() {
        var g = new Grid(4, 3);
        g[1, 1] = 5; g[3, 2] = 7; g[9, 9] = 1; g[0, 0] += 2;
        Console.WriteLine(g + " " + g[1, 1] + " " + g[-1, 0] + " " + g.Width + "x" + g.Height);
        Console.WriteLine("main");
        A.Touch();
        var b = new B();
        Console.WriteLine(A.Seen + " " + B.Seen + " " + A.Order);
        var it = new Item { Name = "arrow" }.Add(9).Add(10);
        var it2 = new Item();
        Console.WriteLine(it.Name + " " + it.Stack + " " + it2.Name + " " + it2.Stack + " " + Item.Created);
        var ws = new List<Weapon> { new Sword(), new Bow() };
        foreach (var w in ws) Console.Write(w.Tag + ":" + w.Hit(7) + " ");
        Console.WriteLine();
        Console.WriteLine(Count() + " " + Count(null) + " " + Count(1, "a") + " " + Count((object)null) + " " + Count(new object[] { 1, 2, 3 }) + " " + Join() + "|" + Join("-", 1, 2) + "|" + Join(xs: new[] { 4 }));
        long l = long.MaxValue; int i = int.MinValue; uint u = 0; byte by = 0; ushort us = 65535;
        unchecked { l++; i--; u--; by--; us++; }
        Console.WriteLine(l + " " + i + " " + u + " " + by + " " + us);
        try { checked { int x = int.MaxValue; x += 1; } } catch (OverflowException e) { Console.WriteLine("ovf " + e.GetType().Name); }
        try { double big = 1e20; checked { int x = (int)big; Console.WriteLine(x); } } catch (OverflowException) { Console.WriteLine("conv ovf"); }
        try { checked { uint neg = (uint)(i + 0); Console.WriteLine(neg); } } catch (OverflowException) { Console.WriteLine("sign ovf"); }
        try { int zero = 0; Console.WriteLine(10 / zero); } catch (DivideByZeroException) { Console.WriteLine("div0"); }
        Console.WriteLine(10.0 / 0 + " " + -10.0 / 0 + " " + (0.0 / 0.0).Equals(double.NaN) + " " + 7 / 2 + " " + 7.0 / 2 + " " + 7 % -3 + " " + -7.5 % 2);
        Console.WriteLine(unchecked((short)(us + 40001)) + " " + (int)3.99 + " " + (int)-3.99 + " " + (long)-0.5 + " " + (ulong)3.7 + " " + (char)97 + " " + (byte)'A' + " " + (float)1 / 3 + " " + 1 / 3 * 3.0);
        Console.WriteLine(Math.Round(-1.5) + " " + Math.Round(0.125, 2) + " " + Math.Round(-2.675, 2, MidpointRounding.AwayFromZero) + " " + Math.Ceiling(-0.5) + " " + Math.Max(float.NaN, 1f) + " " + Math.Abs(int.MinValue + 1) + " " + Math.Sign(-0.0));
        try { Math.Abs(int.MinValue); } catch (OverflowException) { Console.WriteLine("abs ovf"); }
        Console.WriteLine(Math.Clamp(15, 0, 10) + " " + Math.Clamp(-2.5f, -1f, 1f) + " " + Math.Atan2(0, -1).ToString("F6") + " " + Math.Sqrt(-1) + " " + Math.Pow(0, 0) + " " + Math.Log(Math.E) + " " + Math.Cbrt(27));
        int? maybe = null; string s = null; object o = s ?? (object)maybe ?? "fallback";
        Console.WriteLine(o + " " + (s?.Length ?? -1) + " " + (maybe ?? 3) + " " + (s ?? "dflt"));
        const int MaxHp = 100; const string Title = "Hero" + "!"; 
        Console.WriteLine(MaxHp * 2 + Title + Title.Length);
    }
}
