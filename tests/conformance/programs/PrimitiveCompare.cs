// CompareTo and Equals of every primitive, called directly, through IComparable<T>, through
// IComparable and through a generic constraint: the types narrower than int answer the
// difference of the values.
using System;

public static class Program {
    static int ByConstraint<T>(T a, T b) where T : IComparable<T> { return a.CompareTo(b); }
    static bool SameByConstraint<T>(T a, T b) where T : IEquatable<T> { return a.Equals(b); }

    static void Row<T>(string name, T a, T b) where T : IComparable<T>, IComparable, IEquatable<T> {
        IComparable<T> typed = a;
        IComparable untyped = a;
        Console.WriteLine(name + ": " + a.CompareTo(b) + " " + typed.CompareTo(b) + " " +
                          untyped.CompareTo(b) + " " + ByConstraint(a, b) + " " + ByConstraint(b, a) +
                          " " + SameByConstraint(a, b) + " " + a.Equals((object)b) + " " +
                          untyped.CompareTo(null));
    }

    public static void Main() {
        Row("sbyte", (sbyte)-100, (sbyte)27);
        Row("byte", (byte)3, (byte)250);
        Row("short", (short)-30000, (short)30000);
        Row("ushort", (ushort)3, (ushort)9);
        Row("char", 'a', 'z');
        Row("int", int.MinValue, 5);
        Row("uint", 5u, 4000000000u);
        Row("long", -1L, long.MaxValue);
        Row("ulong", ulong.MaxValue, 1UL);
        Row("float", 2.5f, float.NaN);
        Row("double", -0.0, 0.0);
        Row("bool", true, false);
        Row("string", "apple", "Apple");
        ushort u = 7;
        Console.WriteLine(u.CompareTo((object)(ushort)2) + " " + 'q'.CompareTo('a') + " " +
                          ((byte)1).CompareTo((byte)200));
        try {
            Console.WriteLine(u.CompareTo((object)7));
        } catch (ArgumentException) {
            Console.WriteLine("not a ushort");
        }
    }
}
