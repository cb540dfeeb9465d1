// Structs: value semantics, copies on assignment and in calls, ref/out, structs inside
// structs and classes, struct arrays, methods and properties on structs, default values.
using System;

public struct Vec2 {
    public float X, Y;
    public Vec2(float x, float y) { X = x; Y = y; }
    public float LengthSquared { get { return X * X + Y * Y; } }
    public void Scale(float k) { X *= k; Y *= k; }
    public static Vec2 operator +(Vec2 a, Vec2 b) { return new Vec2(a.X + b.X, a.Y + b.Y); }
    public static Vec2 operator *(Vec2 a, float k) { return new Vec2(a.X * k, a.Y * k); }
    public static bool operator ==(Vec2 a, Vec2 b) { return a.X == b.X && a.Y == b.Y; }
    public static bool operator !=(Vec2 a, Vec2 b) { return !(a == b); }
    public override bool Equals(object o) { return o is Vec2 && this == (Vec2)o; }
    public override int GetHashCode() { return X.GetHashCode() ^ Y.GetHashCode(); }
    public override string ToString() { return "(" + X + ", " + Y + ")"; }
}

public struct Rect {
    public Vec2 Min, Max;
    public string Name;
    public Rect(Vec2 min, Vec2 max, string name) { Min = min; Max = max; Name = name; }
    public float Area() { return (Max.X - Min.X) * (Max.Y - Min.Y); }
    public void Move(Vec2 by) { Min = Min + by; Max = Max + by; }
}

public struct Counter {
    int count;
    public int Next() { return ++count; }
    public int Count { get { return count; } }
}

public struct Mixed {
    public byte B;
    public short S;
    public long L;
    public double D;
    public char C;
    public bool Flag;
    public object Ref;
}

public class Holder {
    public Rect Box;
    public Counter Ticks;
    public Vec2[] Points = new Vec2[3];
}

public static class Program {
    static void Bump(Vec2 v) { v.X += 100; }
    static void BumpRef(ref Vec2 v) { v.X += 100; }
    static void Make(out Vec2 v, out int n) { v = new Vec2(7, 8); n = 3; }
    static void Swap(ref int a, ref int b) { int t = a; a = b; b = t; }
    static void SwapStructs(ref Rect a, ref Rect b) { Rect t = a; a = b; b = t; }
    static Vec2 Pass(Vec2 v) { v.Y = -1; return v; }

    static void ValueSemantics() {
        var a = new Vec2(1, 2);
        var b = a;
        b.X = 10;
        Console.WriteLine("copy: " + a + " " + b);
        Bump(a);
        Console.WriteLine("by value: " + a);
        BumpRef(ref a);
        Console.WriteLine("by ref: " + a);
        Vec2 c;
        int n;
        Make(out c, out n);
        Console.WriteLine("out: " + c + " " + n);
        var d = Pass(c);
        Console.WriteLine("returned copy: " + c + " " + d);
        int x = 1, y = 2;
        Swap(ref x, ref y);
        Console.WriteLine("swap: " + x + " " + y);
        a.Scale(0.5f);
        Console.WriteLine("method mutates: " + a + " " + a.LengthSquared);
        Vec2 same = a;
        Console.WriteLine("operators: " + (a + b) + " " + (b * 2) + " " + (a == same) + " " +
                          (a != b) + " " + a.Equals(new Vec2(50.5f, 1)) + " " + a.Equals(b) + " " +
                          a.Equals("x"));
    }

    static void Nested() {
        var r = new Rect(new Vec2(0, 0), new Vec2(2, 3), "r");
        var copy = r;
        copy.Max.X = 10;
        copy.Name = "copy";
        Console.WriteLine("nested copy: " + r.Max + " " + r.Name + " " + copy.Max + " " + copy.Name);
        r.Move(new Vec2(1, 1));
        Console.WriteLine("nested move: " + r.Min + " " + r.Max + " " + r.Area());
        r.Min.Y = -4;
        Console.WriteLine("field of field: " + r.Min + " " + r.Area());
        SwapStructs(ref r, ref copy);
        Console.WriteLine("swap structs: " + r.Name + " " + copy.Name + " " + r.Max);
    }

    static void InClasses() {
        var h = new Holder();
        h.Box.Max.X = 5;
        h.Box.Max.Y = 6;
        Console.WriteLine("class field: " + h.Box.Area() + " " + h.Box.Max);
        h.Ticks.Next();
        h.Ticks.Next();
        Counter local = h.Ticks;
        local.Next();
        Console.WriteLine("counter in class: " + h.Ticks.Count + " local " + local.Count);
        h.Points[1].X = 4;
        h.Points[1].Scale(2);
        Vec2 p = h.Points[1];
        p.Y = 99;
        Console.WriteLine("array element: " + h.Points[0] + " " + h.Points[1] + " " + p);
    }

    static void Arrays() {
        var arr = new Vec2[4];
        for (int i = 0; i < arr.Length; i++) arr[i] = new Vec2(i, i * i);
        var copy = new Vec2[arr.Length];
        Array.Copy(arr, copy, arr.Length);
        copy[2].X = -1;
        Vec2 sum = new Vec2();
        foreach (Vec2 v in arr) sum = sum + v;
        Console.WriteLine("struct array: " + arr[2] + " " + copy[2] + " " + sum);
        var rects = new Rect[2];
        rects[0].Max = new Vec2(3, 3);
        rects[0].Name = "first";
        rects[1] = rects[0];
        rects[1].Max.X = 1;
        Console.WriteLine("rect array: " + rects[0].Area() + " " + rects[1].Area() + " " + rects[1].Name);
        var counters = new Counter[2];
        counters[0].Next();
        counters[0].Next();
        counters[1].Next();
        Console.WriteLine("counters: " + counters[0].Count + " " + counters[1].Count);
    }

    static void Defaults() {
        var m = new Mixed();
        Console.WriteLine("defaults: " + m.B + " " + m.S + " " + m.L + " " + m.D + " " + (int)m.C +
                          " " + m.Flag + " " + (m.Ref == null));
        m.B = 200;
        m.S = -3;
        m.L = 1L << 50;
        m.D = 0.25;
        m.C = 'z';
        m.Flag = true;
        m.Ref = "text";
        Mixed other = m;
        m = default(Mixed);
        Console.WriteLine("assigned: " + other.B + " " + other.S + " " + other.L + " " + other.D +
                          " " + other.C + " " + other.Flag + " " + other.Ref + " reset " + m.L);
        object boxed = other;
        other.B = 1;
        Console.WriteLine("boxed copy: " + ((Mixed)boxed).B + " " + other.B);
    }

    public static void Main() {
        ValueSemantics();
        Nested();
        InClasses();
        Arrays();
        Defaults();
    }
}
