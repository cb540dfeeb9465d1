// Members and lifted operators of Nullable<T> with and without a value: Equals, GetHashCode and
// ToString answer for a null value too.
using System;

public static class Program {
    static string Show<T>(T? v) where T : struct { return v.HasValue ? v.Value.ToString() : "null"; }

    public static void Main() {
        int?[] ints = { null, 5, -3, int.MaxValue };
        foreach (int? a in ints) {
            string line = Show(a) + ":";
            foreach (int? b in ints) {
                line += " [" + a.Equals(b) + " " + a.Equals((object)b) + " " + Show(a + b) + " " +
                        Show(a * b) + " " + (a < b) + " " + (a == b) + " " + Show(a & b) + " " +
                        Show(a << 2) + "]";
            }
            Console.WriteLine(line + " hash " + a.GetHashCode() + " text '" + a.ToString() + "'");
        }
        double? nan = double.NaN, none = null;
        Console.WriteLine(nan.Equals(double.NaN) + " " + (nan == double.NaN) + " " + none.Equals(null) +
                          " " + none.GetHashCode() + " '" + none + "'");
        bool? t = true, n = null;
        Console.WriteLine(Show(t & n) + " " + Show(t | n) + " " + Show(!n) + " " + n.Equals(t) + " " +
                          (n ?? false));
        long? big = long.MaxValue;
        try {
            Console.WriteLine(Show(checked(big + 1)));
        } catch (OverflowException) {
            Console.WriteLine("overflow");
        }
        byte? small = 250;
        small += 10;
        Console.WriteLine(Show(small) + " " + Show(-small) + " " + Show(~small));
    }
}
