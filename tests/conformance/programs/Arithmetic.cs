// Integer and floating arithmetic, conversions, checked overflow and division by zero.
using System;

public static class Program {
    static int Zero() { return 0; }
    static long LongZero() { return 0; }

    static void Integers() {
        int a = 17, b = -5;
        Console.WriteLine("int: " + (a + b) + " " + (a - b) + " " + (a * b) + " " + (a / b) + " " +
                          (a % b) + " " + (b / 2) + " " + (b % 2));
        Console.WriteLine("bits: " + (a & 12) + " " + (a | 8) + " " + (a ^ 5) + " " + (~a) + " " +
                          (a << 3) + " " + (b >> 1) + " " + (a << 33));
        uint u = 0xF0000000u;
        Console.WriteLine("uint: " + u + " " + (u >> 4) + " " + (u / 3u) + " " + (u % 7u) + " " +
                          (u > 1u) + " " + (u + u));
        long big = 1L << 40;
        long neg = -big - 3;
        Console.WriteLine("long: " + big + " " + (big * 1000) + " " + (neg / 7) + " " + (neg % 7) +
                          " " + (neg >> 3) + " " + (neg + long.MaxValue + 4 == long.MinValue - big));
        ulong ul = ulong.MaxValue;
        Console.WriteLine("ulong: " + ul + " " + (ul / 10) + " " + (ul >> 60) + " " + (ul + 1));
        int wrap = int.MaxValue;
        wrap++;
        int min = int.MinValue;
        Console.WriteLine("wrap: " + wrap + " " + (min - 1) + " " + (-min));
        short s = 30000;
        s += 10000;
        byte by = 250;
        by += 10;
        sbyte sb = -128;
        sb--;
        Console.WriteLine("small: " + s + " " + by + " " + sb);
        char c = 'A';
        c += (char)2;
        int ci = c + 1;
        Console.WriteLine("char: " + c + " " + ci + " " + (char)('a' + 25));
    }

    static void Comparisons() {
        int x = -1;
        uint ux = unchecked((uint)x);
        Console.WriteLine("cmp: " + (x < 1) + " " + (ux > 1u) + " " + (x >= -1) + " " + (x != 0));
        long l = -5;
        ulong ulv = 5;
        Console.WriteLine("cmp64: " + (l < 0) + " " + (ulv > 4ul) + " " + ((ulong)l > ulv));
        double nan = 0.0 / Zero();
        double other = nan;
        Console.WriteLine("nan: " + (nan == other) + " " + (nan != other) + " " + (nan < 1.0) + " " +
                          (nan > 1.0) + " " + (nan >= nan + 1));
        int branches = 0;
        for (int i = -3; i <= 3; i++) {
            if ((uint)i > 2u) branches += 100;
            if (i < 0) branches += 10;
            if (i >= 2) branches += 1;
        }
        Console.WriteLine("branches: " + branches);
    }

    static void Floats() {
        double d = 7.5;
        float f = 2.25f;
        Console.WriteLine("double: " + (d + 1) + " " + (d * 3) + " " + (d / 2) + " " + (d % 2) +
                          " " + (-d));
        Console.WriteLine("float: " + (f * 2) + " " + (f / 3) + " " + (f + d));
        Console.WriteLine("sums: " + (0.1 + 0.2) + " " + (1.0 / 3) + " " + (1.0f / 3.0f));
        Console.WriteLine("inf: " + (1.0 / Zero()) + " " + (-1.0 / Zero()));
        double half = d / 3;  // 2.5, computed so that no compiler folds the calls below
        int minusThree = (int)-half - 1;
        Console.WriteLine("math: " + Math.Sqrt(half - 0.5) + " " + Math.Abs(minusThree) + " " +
                          Math.Max(4, minusThree + 12) + " " + Math.Min(-half, 1.0) + " " +
                          Math.Floor(-half) + " " + Math.Ceiling(half - 0.4) + " " + Math.Round(half) +
                          " " + Math.Round(half + 1) + " " + Math.Round(-half) + " " +
                          Math.Pow(half - 0.5, 10) + " " + Math.Sin(0.0 * half) + " " + Math.Cos(half - half));
    }

    static void Conversions() {
        double d = -7.9;
        int i = (int)d;
        long l = (long)123456789012.7;
        Console.WriteLine("truncate: " + i + " " + (int)7.9 + " " + l + " " + (int)-0.5);
        int big = 300, large = 70000, minusOne = -1, sixtyFive = 65;
        long minusOneLong = -1;
        Console.WriteLine("narrow: " + (byte)big + " " + (sbyte)big + " " + (short)large + " " +
                          (ushort)minusOne + " " + (char)sixtyFive + " " + (uint)minusOne + " " +
                          (ulong)minusOneLong);
        long wide = 0x1_0000_0005L;
        Console.WriteLine("long to int: " + (int)wide + " " + (int)(wide >> 1));
        int n = -3;
        Console.WriteLine("widen: " + (long)n + " " + (double)n + " " + (float)n + " " + (ulong)(uint)n);
        int oddInt = 16777217;
        long maxLong = long.MaxValue;
        double tenth = 0.1;
        Console.WriteLine("to float: " + (float)oddInt + " " + (double)maxLong + " " + (float)tenth);
        uint u = 4000000000u;
        Console.WriteLine("unsigned: " + (double)u + " " + (long)u + " " + (int)u);
    }

    static void Checked() {
        string[] names = { "add", "sub", "mul", "neg", "long mul", "uint sub", "to byte",
                           "to int", "double to int", "to uint", "ulong to long", "inc" };
        for (int k = 0; k < names.Length; k++) {
            try {
                long r = CheckedCase(k);
                Console.WriteLine("checked " + names[k] + ": " + r);
            } catch (OverflowException) {
                Console.WriteLine("checked " + names[k] + ": overflow");
            }
        }
        int nearMax = int.MaxValue - 1, top = 255;
        double fits = 2147483647.0;
        Console.WriteLine("checked fits: " + checked(nearMax + 1) + " " + checked((byte)top) + " " +
                          checked((int)fits) + " " + checked((uint)nearMax * 2u));
    }

    static long CheckedCase(int k) {
        int max = int.MaxValue;
        int min = int.MinValue;
        long lmax = long.MaxValue;
        uint small = 1;
        int threeHundred = 300;
        long tooBig = 5000000000L;
        double huge = 1e10;
        int negative = -1;
        ulong ubig = ulong.MaxValue;
        switch (k) {
        case 0: return checked(max + 1);
        case 1: return checked(min - 1);
        case 2: return checked(max * 2);
        case 3: return checked(-min);
        case 4: return checked(lmax * 2);
        case 5: return checked(small - 2u);
        case 6: return checked((byte)threeHundred);
        case 7: return checked((int)tooBig);
        case 8: return checked((int)huge);
        case 9: return checked((uint)negative);
        case 10: return checked((long)ubig);
        default:
            int m = max;
            checked { m++; }
            return m;
        }
    }

    static void DivisionByZero() {
        try {
            Console.WriteLine(10 / Zero());
        } catch (DivideByZeroException e) {
            Console.WriteLine("int divide: " + e.GetType().Name);
        }
        try {
            Console.WriteLine(10 % Zero());
        } catch (DivideByZeroException) {
            Console.WriteLine("int remainder: DivideByZeroException");
        }
        try {
            Console.WriteLine(10L / LongZero());
        } catch (DivideByZeroException) {
            Console.WriteLine("long divide: DivideByZeroException");
        }
        try {
            int min = int.MinValue;
            int minusOne = -1;
            Console.WriteLine(min / minusOne);
        } catch (OverflowException) {
            Console.WriteLine("min / -1: OverflowException");
        } catch (ArithmeticException e) {
            Console.WriteLine("min / -1: " + e.GetType().Name);
        }
        Console.WriteLine("double divide: " + (10.0 / Zero()) + " " + (0.0 / Zero()));
    }

    static void Parsing() {
        Console.WriteLine("parse: " + int.Parse("-1234") + " " + long.Parse("9000000000") + " " +
                          double.Parse("2.5") + " " + float.Parse("0.125"));
        int v;
        bool ok = int.TryParse("42", out v);
        Console.WriteLine("tryparse: " + ok + " " + v);
        ok = int.TryParse("4x2", out v);
        Console.WriteLine("tryparse bad: " + ok + " " + v);
        Console.WriteLine("format: " + (3.14159).ToString("F2") + " " + (42).ToString("D5") + " " +
                          (255).ToString("X") + " " + (1234567).ToString("N0") + " " +
                          (-2.5).ToString("F1"));
    }

    public static void Main() {
        Integers();
        Comparisons();
        Floats();
        Conversions();
        Checked();
        DivisionByZero();
        Parsing();
    }
}
