// Number text from the digits the runtime keeps (15 for double, 7 for float): a tie in the last
// kept digit rounds away from zero, and fixed formats pad those digits with zeros; scientific
// formats asking for more take the 17 (9) digits that round-trip.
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
        double third = 2.0 / 3, q = 100 / 284918.12401505164;
        Console.WriteLine(third.ToString("E14") + " " + third.ToString("E15") + " " + q.ToString("E16") +
                          " " + q.ToString("G17") + " " + 0.1.ToString("e20") + " " + third.ToString("F17"));
        float f3 = 1.0f / 3;
        Console.WriteLine(f3.ToString("E6") + " " + f3.ToString("E7") + " " + f3.ToString("E8") + " " +
                          0.1f.ToString("E12") + " " + f3.ToString("G9") + " " + f3.ToString("F9"));
        float[] wide = { 255.9f, -2147483648f, 0.3f, -3.40282347E+38f, 0.5f, 1e-7f };
        foreach (float w in wide)
            Console.WriteLine(w.ToString("G17") + " " + w.ToString("G8") + " " + w.ToString("G20") + " " +
                              ((double)w).ToString("G16") + " " + ((double)w).ToString("G20"));
    }
}
