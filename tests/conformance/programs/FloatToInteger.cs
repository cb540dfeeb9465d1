// Unchecked float-to-integer conversions out of range give what the x64 runtime gives (C# leaves
// them open; games meet them anyway).
using System;

public static class Program {
    public static void Main() {
        double[] values = { double.NaN, double.PositiveInfinity, double.NegativeInfinity, 1e20, -1e20,
                            3e9, -3e9, 4294967295.9, 4294967296.5, -0.9, -1.5, 2147483647.9,
                            2147483648.0, -2147483648.9, -2147483649.0, 9.3e18, 1.8e19, 2e19,
                            -9.3e18, 70000.7, -70000.7, 255.9, 256.0, -128.9, -129.0 };
        foreach (double d in values) {
            string line = d.ToString("R") + ": " + unchecked((int)d) + " " + unchecked((uint)d) + " " +
                          unchecked((long)d) + " " + unchecked((ulong)d);
            // Between the int and long ranges the small targets differ between runtimes.
            if (double.IsNaN(d) || Math.Abs(d) < 2147483648.0 || Math.Abs(d) >= 9.3e18)
                line += " " + unchecked((short)d) + " " + unchecked((ushort)d) + " " + unchecked((byte)d) +
                        " " + unchecked((sbyte)d) + " " + (int)unchecked((char)d);
            float f = (float)d;
            line += " | " + unchecked((int)f) + " " + unchecked((uint)f) + " " + unchecked((long)f) + " " +
                    unchecked((ulong)f);
            Console.WriteLine(line);
        }
    }
}
