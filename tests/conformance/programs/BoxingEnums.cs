// Boxing keeps the exact type: box/unbox of every primitive and of enums, GetType().Name and
// FullName, Equals and == on boxes, is/as on boxed values, nullable values; enums with their
// underlying types, ToString, casts and switches.
using System;
using System.Collections.Generic;

public enum Color { Red, Green, Blue }
public enum Level : byte { Low = 1, Mid = 5, High = 200 }
public enum Big : long { Small = -1, Huge = 1L << 40 }
public enum Sparse { A = 10, B = 20, C = 20 + 5 }

public struct Point {
    public int X, Y;
    public override string ToString() { return X + ";" + Y; }
}

public static class Program {
    static string Describe(object o) {
        if (o == null) return "null";
        return o.GetType().Name + "(" + o + ")";
    }

    static string Kind(object o) {
        if (o is int) return "int " + (int)o;
        if (o is char) return "char " + (char)o;
        if (o is byte) return "byte " + (byte)o;
        if (o is short) return "short " + (short)o;
        if (o is uint) return "uint " + (uint)o;
        if (o is long) return "long " + (long)o;
        if (o is double) return "double " + (double)o;
        if (o is float) return "float " + (float)o;
        if (o is bool) return "bool " + (bool)o;
        if (o is Color) return "Color " + (Color)o;
        if (o is Enum) return "other enum " + o;
        if (o is ValueType) return "struct " + o;
        return "object " + o;
    }

    static string Paint(Color c) {
        switch (c) {
        case Color.Red: return "warm";
        case Color.Blue: return "cold";
        default: return "neutral";
        }
    }

    static int Weight(Level l) {
        switch (l) {
        case Level.Low: return 1;
        case Level.Mid: return 10;
        case Level.High: return 100;
        }
        return -1;
    }

    static void Boxes() {
        object[] boxes = { 42, 'x', (byte)200, (short)-3, 4000000000u, 1L << 40, 2.5, 1.25f, true,
                           (sbyte)-8, (ushort)65000, ulong.MaxValue, "str", Color.Blue, Level.Mid,
                           new Point { X = 1, Y = 2 }, null };
        foreach (object o in boxes) Console.WriteLine(Describe(o) + " -> " + Kind(o));
        Console.WriteLine("full names: " + 1.GetType().FullName + " " + 'c'.GetType().FullName + " " +
                          Color.Red.GetType().FullName + " " + new Point().GetType().FullName + " " +
                          "s".GetType().FullName + " " + new List<int>().GetType().Name);
    }

    static void Unboxing() {
        object oi = 7;
        object ob = (byte)7;
        object oc = 'A';
        object oe = Color.Green;
        int i = (int)oi;
        byte b = (byte)ob;
        char c = (char)oc;
        Color e = (Color)oe;
        int fromEnum = (int)oe;
        Console.WriteLine("unboxed: " + i + " " + b + " " + c + " " + e + " " + fromEnum);
        string[] attempts = { "byte as int", "int as long", "char as int", "int as Color" };
        for (int k = 0; k < attempts.Length; k++) {
            try {
                object r;
                switch (k) {
                case 0: r = (int)ob; break;
                case 1: r = (long)oi; break;
                case 2: r = (int)oc; break;
                default: r = (Color)oi; break;
                }
                Console.WriteLine(attempts[k] + ": " + Describe(r));
            } catch (InvalidCastException) {
                Console.WriteLine(attempts[k] + ": InvalidCastException");
            }
        }
        object point = new Point { X = 5, Y = 6 };
        Point p = (Point)point;
        p.X = 50;
        Console.WriteLine("struct box: " + point + " " + p + " " + (point is Point));
        object nothing = null;
        try {
            int bad = (int)nothing;
            Console.WriteLine(bad);
        } catch (NullReferenceException) {
            Console.WriteLine("unbox null: NullReferenceException");
        }
    }

    static void Equality() {
        object a = 5, b = 5, c = 5L, d = (short)5;
        Console.WriteLine("equals: " + a.Equals(b) + " " + (a == b) + " " + a.Equals(c) + " " + c.Equals(5L) +
                          " " + a.Equals(d) + " " + a.Equals(5));
        object x = 'q', y = 'q', z = "q";
        Console.WriteLine("char equals: " + x.Equals(y) + " " + x.Equals(z) + " " + z.Equals("q"));
        object e1 = Color.Red, e2 = Color.Red, e3 = 0;
        Console.WriteLine("enum equals: " + e1.Equals(e2) + " " + e1.Equals(e3) + " " + Color.Red.Equals(Color.Red));
        object d1 = 0.5, d2 = 0.5, f1 = 0.5f;
        Console.WriteLine("double equals: " + d1.Equals(d2) + " " + d1.Equals(f1) + " " +
                          (d1.GetHashCode() == d2.GetHashCode()));
        object p1 = new Point { X = 1, Y = 2 }, p2 = new Point { X = 1, Y = 2 }, p3 = new Point { X = 2, Y = 1 };
        Console.WriteLine("struct equals: " + p1.Equals(p2) + " " + p1.Equals(p3) + " " + (p1 == p2));
        Console.WriteLine("type equality: " + (a.GetType() == b.GetType()) + " " + (a.GetType() == c.GetType()) +
                          " " + (a.GetType() == typeof(int)) + " " + (e1.GetType() == typeof(Color)) + " " +
                          (typeof(Color) == typeof(Level)) + " " + typeof(Level).Name);
        var list = new List<object> { 1, 'a', 2L, Color.Blue };
        Console.WriteLine("list contains: " + list.Contains(1) + " " + list.Contains(1L) + " " +
                          list.Contains('a') + " " + list.Contains(Color.Blue) + " " + list.Contains(2));
    }

    static void Nullables() {
        int? n = null;
        int? m = 4;
        Console.WriteLine("nullable: " + n.HasValue + " " + m.HasValue + " " + m.Value + " " +
                          n.GetValueOrDefault() + " " + (n ?? -1) + " " + (m + 1) + " " + (n + 1 == null));
        object boxedNull = n;
        object boxedFour = m;
        Console.WriteLine("boxed nullable: " + (boxedNull == null) + " " + Describe(boxedFour));
        int? back = (int?)boxedFour;
        Color? col = Color.Blue;
        Console.WriteLine("unboxed nullable: " + back + " " + col + " " + (m > 3) + " " + (n > 3));
        try {
            Console.WriteLine(n.Value);
        } catch (InvalidOperationException) {
            Console.WriteLine("null Value: InvalidOperationException");
        }
    }

    static void Enums() {
        Color c = Color.Green;
        c++;
        Console.WriteLine("enum: " + c + " " + (int)c + " " + (Color)0 + " " + (Color)7 + " " + c.ToString() +
                          " " + (c > Color.Red) + " " + (c == Color.Blue));
        Level l = Level.High;
        byte raw = (byte)l;
        Console.WriteLine("byte enum: " + l + " " + raw + " " + (Level)5 + " " + (int)(l + 10) + " " +
                          (Level)(byte)(raw + 100));
        Console.WriteLine("long enum: " + Big.Huge + " " + (long)Big.Huge + " " + Big.Small + " " + (Big)0);
        Console.WriteLine("sparse: " + Sparse.A + " " + Sparse.C + " " + (int)Sparse.C + " " + (Sparse)15);
        foreach (Color each in new[] { Color.Red, Color.Green, Color.Blue })
            Console.WriteLine(each + " is " + Paint(each));
        int total = 0;
        foreach (Level each in new[] { Level.Low, Level.Mid, Level.High, (Level)2 }) total += Weight(each);
        Console.WriteLine("weights: " + total);
        var byColor = new Dictionary<Color, int>();
        byColor[Color.Red] = 1;
        byColor[Color.Blue] = 3;
        byColor[Color.Red] += 10;
        Console.WriteLine("enum keys: " + byColor[Color.Red] + " " + byColor.ContainsKey(Color.Green) + " " +
                          byColor.Count);
        Color defaulted = default(Color);
        Level zeroLevel = default(Level);
        Console.WriteLine("defaults: " + defaulted + " " + zeroLevel + " " + (int)zeroLevel);
    }

    public static void Main() {
        Boxes();
        Unboxing();
        Equality();
        Nullables();
        Enums();
    }
}
