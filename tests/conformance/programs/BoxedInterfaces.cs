// Boxed numbers, chars, bools, strings and enums through the interfaces C# gives them.
using System;
using System.Collections.Generic;

public enum Suit { Clubs, Diamonds, Hearts, Spades }
[Flags] public enum Mask : short { None = 0, A = 1, B = 2 }

public static class Program {
    static int Compare(IComparable a, object b) { return Math.Sign(a.CompareTo(b)); }
    static int CompareT<T>(T a, T b) where T : IComparable<T> { return Math.Sign(a.CompareTo(b)); }
    static bool Same<T>(T a, T b) where T : IEquatable<T> { return a.Equals(b); }
    static string Format(IFormattable f, string fmt) { return f.ToString(fmt, null); }

    static T Max<T>(T[] items) where T : IComparable<T> {
        T best = items[0];
        foreach (T t in items) if (t.CompareTo(best) > 0) best = t;
        return best;
    }

    static string Kinds(object o) {
        return (o is IComparable ? "C" : "-") + (o is IFormattable ? "F" : "-") + (o is IConvertible ? "V" : "-") +
               (o is IComparable<int> ? "i" : "-") + (o is IEquatable<int> ? "e" : "-") +
               (o is IComparable<string> ? "s" : "-") + (o is IEquatable<double> ? "d" : "-");
    }

    public static void Main() {
        object[] values = { 5, 2.5, 'c', true, "text", 7L, (byte)1, (short)2, 1.5f, 3u, (ushort)4, (sbyte)-1, 9UL, Suit.Hearts, Mask.B };
        foreach (object v in values) Console.WriteLine(v.GetType().Name + " " + Kinds(v));
        Console.WriteLine(Compare(5, 3) + " " + Compare(2.5, 2.5) + " " + Compare('a', 'b') + " " + Compare("b", "a") + " " + Compare(7L, 9L) + " " + Compare(false, true));
        Console.WriteLine(Compare(Suit.Hearts, Suit.Clubs) + " " + Compare((byte)3, (byte)3) + " " + Compare(1.5f, 0.5f));
        try { Compare(5, "x"); } catch (ArgumentException) { Console.WriteLine("ArgumentException"); }
        try { Compare(5, 5L); } catch (ArgumentException) { Console.WriteLine("ArgumentException long"); }
        Console.WriteLine(Compare(5, null));
        Console.WriteLine(CompareT(3, 4) + " " + CompareT("x", "w") + " " + CompareT(2.0, 2.0) + " " + CompareT('z', 'a') + " " + CompareT(10L, 2L));
        Console.WriteLine(Same(3, 3) + " " + Same("a", "b") + " " + Same(1.5, 1.5) + " " + Same('q', 'q') + " " + Same(true, false));
        Console.WriteLine(Max(new[] { 3, 9, 2 }) + " " + Max(new[] { "pear", "zoo", "apple" }) + " " + Max(new[] { 1.5, -2.0 }));
        Console.WriteLine(Format(255, "X") + " " + Format(3.14159, "F2") + " " + Format(42, "D5") + " " + Format(7L, "N0"));
        IComparable c = 10;
        Console.WriteLine(c.CompareTo(11) + " " + c.CompareTo(10));
        IComparable<int> ci = 10;
        Console.WriteLine(ci.CompareTo(2));
        IEquatable<string> es = "abc";
        Console.WriteLine(es.Equals("abc"));
        IComparable ce = Suit.Spades;
        Console.WriteLine(ce.CompareTo(Suit.Diamonds) > 0);
        IFormattable fe = Suit.Diamonds;
        Console.WriteLine(fe.ToString("D", null) + " " + fe.ToString("G", null));
        IConvertible cv = 42;
        Console.WriteLine(cv.ToInt64(null) + 1);
        Console.WriteLine(cv.ToDouble(null) / 4);
        object boxed = 3;
        var asComp = boxed as IComparable<int>;
        Console.WriteLine(asComp != null ? asComp.CompareTo(3).ToString() : "null");
        var asEq = boxed as IEquatable<long>;
        Console.WriteLine(asEq == null);
        var list = new List<IComparable> { 3, 1, 2 };
        list.Sort();
        Console.WriteLine(list[0] + " " + list[2]);
        var sorted = new List<Suit> { Suit.Spades, Suit.Clubs, Suit.Hearts };
        sorted.Sort();
        foreach (Suit suit in sorted) Console.Write(suit + " ");
        Console.WriteLine();
        IConvertible half = 2.5, more = 3.6, flag = true, big = 300, letter = 'A';
        Console.WriteLine(half.ToInt32(null) + " " + more.ToInt32(null) + " " + flag.ToInt32(null) + " " + big.ToInt16(null) + " " + letter.ToInt32(null) + " " + big.ToDouble(null));
        try { big.ToByte(null); } catch (OverflowException) { Console.WriteLine("OverflowException"); }
        try { letter.ToDouble(null); } catch (InvalidCastException) { Console.WriteLine("InvalidCastException"); }
        IComparable<byte> cb = (byte)7;
        IEquatable<short> eq = (short)5;
        Console.WriteLine(cb.CompareTo(9) + " " + eq.Equals(5) + " " + eq.Equals(6));
        Console.WriteLine(Suit.Hearts.CompareTo(Suit.Spades) + " " + Suit.Spades.ToString("D") + " " + Mask.B.ToString("X") + " " + Suit.Clubs.ToString("x"));
        Console.WriteLine(string.Format("{0:D} {1:X} {2} {3:G}", Suit.Hearts, Suit.Spades,
                                        Suit.Clubs, Suit.Diamonds) +
                          " " + $"{Suit.Spades:D}");
        try { IComparable bad = Suit.Clubs; bad.CompareTo(Mask.A); } catch (ArgumentException) { Console.WriteLine("ArgumentException enum"); }
    }
}
