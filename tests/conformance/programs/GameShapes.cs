using System;
using System.Collections.Generic;

public interface IShape { float Area { get; } string Describe(); }
public struct Circle : IShape, IComparable<Circle> {
    public float R;
    public Circle(float r) { R = r; }
    public float Area { get { return 3f * R * R; } }
    string IShape.Describe() { return "circle " + R; }
    public int CompareTo(Circle o) { return R.CompareTo(o.R); }
    public void Grow() { R += 1; }
    public override string ToString() { return "C(" + R + ")"; }
}
public struct Key { public int A; public string B; }
public struct Tick { public int N; public void Bump() { N++; } }
public struct Inner { public int X; }
public struct Outer { public Inner In; public Inner[] Many; }
public class Holder {
    public readonly Tick RoTick;
    public Tick RwTick;
    public Tick PropTick { get; set; }
    public void BumpAll() { RoTick.Bump(); RwTick.Bump(); }
}
public struct Rgb {
    public byte R, G, B;
    public static Rgb operator *(Rgb c, float k) { return new Rgb { R = (byte)Math.Min(255, c.R * k), G = (byte)Math.Min(255, c.G * k), B = (byte)Math.Min(255, c.B * k) }; }
    public static bool operator ==(Rgb a, Rgb b) { return a.R == b.R && a.G == b.G && a.B == b.B; }
    public static bool operator !=(Rgb a, Rgb b) { return !(a == b); }
    public static explicit operator int(Rgb c) { return c.R << 16 | c.G << 8 | c.B; }
    public static implicit operator Rgb(int v) { return new Rgb { R = (byte)(v >> 16), G = (byte)(v >> 8), B = (byte)v }; }
    public override bool Equals(object o) { return o is Rgb && this == (Rgb)o; }
    public override int GetHashCode() { return (int)this; }
    public override string ToString() { return ((int)this).ToString("X6"); }
}

public static class St2 {
    static ref int Slot(int[] a, int i) { return ref a[i]; }
    public static void Main() {
        var shapes = new List<IShape> { new Circle(1), new Circle(2.5f) };
        foreach (var s in shapes) Console.Write(s.Describe() + "=" + s.Area + " ");
        Console.WriteLine();
        IShape boxed = new Circle(3);
        var unboxed = (Circle)boxed; unboxed.Grow();
        Console.WriteLine(boxed.Area + " " + unboxed.Area);
        var circles = new List<Circle> { new Circle(5), new Circle(1), new Circle(3) };
        circles.Sort();
        Console.WriteLine(string.Join(" ", circles) + " " + circles.IndexOf(new Circle(3)) + " " + circles.Contains(new Circle(4)));
        var arr = circles.ToArray(); Array.Sort(arr, (x, y) => y.CompareTo(x));
        Console.WriteLine(string.Join(" ", arr));
        var d = new Dictionary<Key, int>();
        d[new Key { A = 1, B = "x" }] = 10;
        d[new Key { A = 1, B = "x" }] += 5;
        d[new Key { A = 2, B = "x" }] = 1;
        Console.WriteLine(d.Count + " " + d[new Key { A = 1, B = "x" }] + " " + d.ContainsKey(new Key { A = 1, B = "y" }) + " " + new Key { A = 3 }.Equals(new Key { A = 3 }));
        var h = new Holder(); h.BumpAll(); h.BumpAll();
        var pt = h.PropTick; pt.Bump(); 
        Console.WriteLine(h.RoTick.N + " " + h.RwTick.N + " " + h.PropTick.N + " " + pt.N);
        var o = new Outer { Many = new Inner[2] };
        o.In.X = 4; o.Many[1].X += 7; o.Many[1].X++;
        var o2 = o; o2.In.X = 99; o2.Many[0].X = 42;
        Console.WriteLine(o.In.X + " " + o.Many[0].X + " " + o.Many[1].X + " " + o2.In.X);
        var ticks = new Tick[3];
        for (int i = 0; i < ticks.Length; i++) { ticks[i].Bump(); if (i > 0) ticks[i].Bump(); }
        foreach (var t in ticks) Console.Write(t.N + " ");
        Console.WriteLine();
        int[] hp = { 10, 20, 30 };
        ref int mid = ref Slot(hp, 1); mid -= 5;
        ref int first = ref hp[0]; first *= 3;
        Console.WriteLine(string.Join(",", hp));
        Rgb red = 0xFF0000, dim = red * 0.5f;
        Rgb white = 0xFFFFFF;
        Console.WriteLine(red + " " + dim + " " + (white * 2f) + " " + (red == 0xFF0000) + " " + (dim != red) + " " + (int)dim + " " + red.Equals((Rgb)0xFF0000));
        var palette = new HashSet<Rgb> { red, dim, 0xFF0000 };
        Console.WriteLine(palette.Count + " " + palette.Contains(0x7F0000));
        Circle? maybe = null;
        Console.WriteLine(default(Circle) + " " + new Circle() + " " + (maybe.HasValue ? "has" : "none"));
    }
}
