// Number text from the digits the runtime keeps (15 for double, 7 for float): a tie in the last
// kept digit rounds away from zero, and fixed formats pad those digits with zeros.
using System;

public static class Program {
    static readonly string[] Formats = { "F2", "F0", "N2", "E3", "G", "0.00", "#,##0.###" };

    public static void Main() {
        double[] doubles = { 890207148818206.5, 0.125, 2.5, -2.5, 1234567.8901234567, 1e15 + 0.5,
                             123456789012345.25, -0.000123456789012345, 9007199254740993.0 };
        foreach (double d in doubles) {
            string line = d.ToString("R") + ":";
            foreach (string f in Formats) line += " " + d.ToString(f);
            Console.WriteLine(line + " | " + d);
        }
        float[] floats = { 987493.25f, 0.125f, 16777215f, 1.5e-5f, -4321.875f, 65536.5f };
        foreach (float f in floats) {
            string line = f.ToString("R") + ":";
            foreach (string fmt in Formats) line += " " + f.ToString(fmt);
            Console.WriteLine(line + " | " + f);
        }
    }
}
