// Values as C# prints and converts them: enum text ([Flags] names, undefined values, the
// standard formats), nullable casts, "as" and the lifted operators with null (bool? three-valued
// logic), float to integer conversions of NaN and out-of-range values, interned literals.
using System;

[Flags] enum Perm { None = 0, Read = 1, Write = 2, Exec = 4, All = 7 }
[Flags] enum Bits : byte { A = 1, B = 2, C = 128 }
[Flags] enum Wide : long { Low = 1, High = 1L << 40 }
enum Color { Red, Green = 5, Blue }
enum Signed : sbyte { Minus = -1, Zero = 0 }
struct Pt { public int X; public override string ToString() { return "Pt" + X; } }

class Program {
    static string Show(object o) { return o == null ? "null" : o.ToString(); }

    static void Enums() {
        Console.WriteLine(Perm.Read | Perm.Exec);
        Console.WriteLine((Perm)0 + " " + Perm.All + " " + (Perm)8 + " " + (Perm)9 + " " + (Perm.Write | Perm.Exec));
        Console.WriteLine((Bits)3 + " " + (Bits)131 + " " + (Bits)4 + " " + (Wide.Low | Wide.High));
        Console.WriteLine(Color.Green + " " + (Color)3 + " " + (Color)6 + " " + (Color)(-2) + " " + Signed.Minus + " " + (Signed)5);
        foreach (string f in new[] { "G", "g", "D", "d", "X", "x", "F" })
            Console.WriteLine(f + ": " + Color.Blue.ToString(f) + " " + (Perm.Read | Perm.Write).ToString(f) + " " + ((Bits)129).ToString(f) + " " + Signed.Minus.ToString(f) + " " + ((Color)9).ToString(f));
        Console.WriteLine(string.Format("{0} {1:D} {2} {3:X} {4:G}", Perm.Write | Perm.Exec, Perm.Exec, (Color)42, Bits.C, Color.Red));
        string s = "" + (Perm.Read | Perm.Write) + "/" + Color.Blue;
        Console.WriteLine(s);
        object boxed = Perm.Exec | Perm.Read;
        Console.WriteLine(boxed + " " + boxed.ToString());
        try { Console.WriteLine(Color.Red.ToString("Q")); } catch (FormatException) { Console.WriteLine("bad enum format"); }
    }

    static void Nullables() {
        object sh = (short)1, i5 = 5, str = "x", nul = null, col = Color.Green, pt = new Pt { X = 3 };
        try { int? n = (int?)sh; Console.WriteLine("no throw " + n); } catch (InvalidCastException) { Console.WriteLine("short is not int?"); }
        try { long? n = (long?)i5; Console.WriteLine("no throw " + n); } catch (InvalidCastException) { Console.WriteLine("int is not long?"); }
        int? a1 = i5 as int?; int? a2 = str as int?; int? a3 = sh as int?; int? a4 = (int?)nul; int? a5 = (int?)i5;
        Console.WriteLine(a1.HasValue + " " + a1 + " " + a2.HasValue + " " + a3.HasValue + " " + a4.HasValue + " " + a5.Value);
        Color? c1 = col as Color?; Color? c2 = i5 as Color?; Pt? p1 = pt as Pt?; Pt? p2 = (Pt?)pt; Pt? p3 = str as Pt?;
        Console.WriteLine(Show(c1) + " " + c2.HasValue + " " + Show(p1) + " " + p2.Value.X + " " + p3.HasValue);
        Console.WriteLine((i5 is int?) + " " + (sh is int?) + " " + (nul is int?));

        int? x = 3, y = null, z = 4;
        Console.WriteLine(Show(x + z) + " " + Show(x + y) + " " + Show(x * 2) + " " + Show(-x) + " " + Show(~x) + " " + Show(x & z) + " " + Show(x | y) + " " + Show(z << 1) + " " + Show(y >> 1));
        Console.WriteLine((x == z) + " " + (x == y) + " " + (y == null) + " " + (x != y) + " " + (x < z) + " " + (x < y) + " " + (x >= y) + " " + (y <= y) + " " + (y == y));
        double? dn = 2.5, dnull = null;
        Console.WriteLine(Show(dn * 2) + " " + Show(dn + dnull) + " " + (dn > 1) + " " + Show(x + dn));
        bool?[] values = { true, false, null };
        foreach (bool? p in values) {
            string row = Show(p) + ":";
            foreach (bool? q in values) row += " " + Show(p & q) + "/" + Show(p | q) + "/" + Show(p ^ q) + "/" + (p == q);
            Console.WriteLine(row + " !" + Show(!p));
        }
        int? sum = 0;
        for (int i = 0; i < 4; i++) sum += i;
        sum++;
        Console.WriteLine(sum + " " + (sum ?? -1) + " " + (y ?? -1) + " " + y.GetValueOrDefault(9));
    }

    static void Conversions() {
        double[] ds = { double.NaN, double.PositiveInfinity, double.NegativeInfinity, 1e20, -1e20, 3e19, 1e19, -1.0, -1.5, 2147483648.0, 4294967296.5, 65535.9, -0.9, 9.2233720368547758E18 };
        foreach (double d in ds) {
            Console.WriteLine(d.ToString("R") + ": " + (long)d + " " + (ulong)d + " " + (int)d + " " + (uint)d + " " + (short)d + " " + (ushort)d + " " + (sbyte)d + " " + (byte)d + " " + (int)(char)d);
        }
        float[] fs = { float.NaN, 1e19f, 3e38f, -3e38f, 16777217f };
        foreach (float f in fs) Console.WriteLine(f.ToString("R") + ": " + (long)f + " " + (ulong)f + " " + (int)f + " " + (uint)f);
        double[] checkedCases = { -1.0, 256.0, 1e20, 4294967295.0, 255.0 };
        foreach (double d in checkedCases) {
            string row = d.ToString("R") + ":";
            try { row += " " + checked((ulong)d); } catch (OverflowException) { row += " OE"; }
            try { row += " " + checked((byte)d); } catch (OverflowException) { row += " OE"; }
            try { row += " " + checked((uint)d); } catch (OverflowException) { row += " OE"; }
            try { row += " " + checked((long)d); } catch (OverflowException) { row += " OE"; }
            Console.WriteLine(row);
        }
    }

    static string Literal() { return "shared literal"; }

    static void Interning() {
        string a = "shared literal", b = Literal();
        string built = new string(new[] { 's', 'h', 'a', 'r', 'e', 'd' }) + " literal";
        Console.WriteLine(object.ReferenceEquals(a, b) + " " + object.ReferenceEquals(a, built) + " " + (a == built));
        Console.WriteLine(object.ReferenceEquals(string.Intern(built), a) + " " + object.ReferenceEquals(string.IsInterned(built), a));
        string fresh = "never" + built.Length;
        Console.WriteLine((string.IsInterned(fresh) == null) + " " + object.ReferenceEquals(string.Intern(fresh), string.IsInterned("never" + 14)));
        const string folded = "shared" + " literal";
        Console.WriteLine(object.ReferenceEquals(folded, a));
    }

    static void Main() {
        Enums();
        Nullables();
        Conversions();
        Interning();
    }
}
