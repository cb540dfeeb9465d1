using System;
using System.Text;
using System.Collections.Generic;

public static class HudText {
    static string Timer(float seconds) {
        int m = (int)(seconds / 60), s = (int)(seconds % 60), cs = (int)((seconds - (int)seconds) * 100);
        return string.Format("{0:00}:{1:00}.{2:00}", m, s, cs);
    }
    static string Bar(int value, int max, int width) {
        int filled = max == 0 ? 0 : value * width / max;
        return "[" + new string('#', filled) + new string('.', width - filled) + "] " + (value * 100 / Math.Max(1, max)) + "%";
    }
    static string Abbrev(long n) {
        if (n >= 1000000) return (n / 1000000.0).ToString("0.#") + "M";
        if (n >= 1000) return (n / 1000.0).ToString("0.#") + "k";
        return n.ToString();
    }
    public static void Main() {
        Console.WriteLine(Timer(125.37f) + " " + Timer(5.5f) + " " + Timer(3599.99f));
        Console.WriteLine(Bar(30, 100, 10) + " " + Bar(7, 7, 5) + " " + Bar(0, 0, 3));
        foreach (long n in new long[] { 999, 1000, 1250, 15500, 2000000, 2345678 }) Console.Write(Abbrev(n) + " ");
        Console.WriteLine();
        double[] ds = { 0, 1, -1.5, 1234.5678, 0.000123, 1e-10, 123456789012.0, double.NaN, double.PositiveInfinity, -0.5 };
        foreach (var d in ds)
            Console.WriteLine(d + "|" + d.ToString("F1") + "|" + d.ToString("N2") + "|" + d.ToString("E2") + "|" + d.ToString("G3") + "|" + d.ToString("0.##") + "|" + d.ToString("#,##0.0") + "|" + d.ToString("P0"));
        float[] fs = { 0.1f, 1.0f / 3, 16777216f, 3.4e-5f, -2.75f };
        foreach (var f in fs) Console.WriteLine(f + "|" + f.ToString("R") + "|" + f.ToString("F3") + "|" + f.ToString("E1") + "|" + f.ToString("G"));
        int[] ints = { 0, 7, -7, 255, 65535, int.MinValue, int.MaxValue };
        foreach (var i in ints)
            Console.WriteLine(i.ToString("D5") + "|" + i.ToString("X") + "|" + i.ToString("x8") + "|" + i.ToString("N0") + "|" + i.ToString("000") + "|" + i.ToString("+#;-#;zero") + "|" + string.Format("{0,7}|{0,-7}|", i));
        long big = 9876543210L; ulong ub = ulong.MaxValue; short sh = -300; byte by = 200;
        Console.WriteLine(big.ToString("N0") + " " + big.ToString("X") + " " + ub + " " + sh + " " + sh.ToString("X") + " " + by.ToString("X2") + " " + (sbyte)-5);
        Console.WriteLine($"{big,15:N0}|{3.14159,8:F3}|{"left",-6}|{'c'}|{true}|{(object)null}|");

        string msg = "Quest: Slay 10 wolves, collect 5 pelts!";
        Console.WriteLine(msg.Substring(7) + "|" + msg.Remove(5) + "|" + msg.Remove(0, 7).Insert(0, ">>") + "|" + msg.LastIndexOf("5") + "|" + msg.IndexOfAny(new[] { '1', '5' }));
        Console.WriteLine(string.Join("|", "a,,b, c ,".Split(new[] { ',' }, StringSplitOptions.RemoveEmptyEntries)) + " " + "k=v=w".Split(new[] { '=' }, 2)[1]);
        Console.WriteLine(string.Join("|", "one  two\tthree".Split(' ', '\t')) + " " + "x;y;z".Split(';').Length);
        Console.WriteLine(string.Join(", ", new object[] { 1, "two", 3.5, 'c', null, true }) + " " + string.Join("-", new[] { 1, 2, 3 }));
        Console.WriteLine("Hello".ToUpperInvariant() + " " + "ÄÖü straße".ToUpper() + " " + "ÉCOLE".ToLower() + " " + "résumé".Length);
        Console.WriteLine("abc".CompareTo("abd") + " " + "b".CompareTo("a") + " " + "a".CompareTo("a") + " " + string.Compare("a", "B", StringComparison.Ordinal) + " " + string.Compare("a", "B", StringComparison.OrdinalIgnoreCase));
        Console.WriteLine("Level".IndexOf("EV", StringComparison.OrdinalIgnoreCase) + " " + "Level".StartsWith("lev", StringComparison.OrdinalIgnoreCase) + " " + "Level".EndsWith("VEL") + " " + "aaa".Replace("aa", "b"));
        char[] punct = { '.', 'a', '5', ' ', '-', '\n', 'Z' };
        var sb = new StringBuilder();
        foreach (var c in punct) sb.Append(char.IsPunctuation(c) ? 'P' : char.IsControl(c) ? 'C' : char.IsLower(c) ? 'l' : char.IsUpper(c) ? 'U' : char.IsNumber(c) ? 'N' : '?');
        Console.WriteLine(sb + " " + char.GetNumericValue('7') + " " + ('7' - '0') + " " + char.ToUpperInvariant('q') + " " + (char)('a' + 25) + " " + char.IsLetter('é'));
        string[] toParse = { "12", "+5", "-0", "1,000", "0x1F", "3.0", " 8", "2147483648" };
        foreach (var s in toParse) { int v; Console.Write(int.TryParse(s, out v) + ":" + v + " "); }
        Console.WriteLine();
        string[] dParse = { "1e3", "-2.5", ".5", "1.", "abc", "NaN", "1,5" };
        foreach (var s in dParse) { double v; Console.Write(double.TryParse(s, out v) + ":" + v + " "); }
        Console.WriteLine();
        try { int.Parse("12a"); } catch (FormatException) { Console.WriteLine("format error"); }
        try { int.Parse("99999999999"); } catch (OverflowException) { Console.WriteLine("overflow error"); }
        bool bv; Console.WriteLine(bool.TryParse("TRUE", out bv) + " " + bv + " " + bool.Parse("false") + " " + long.Parse("-9000000000") + " " + byte.Parse("255") + " " + float.Parse("0.25"));
        var sb2 = new StringBuilder();
        for (int i = 0; i < 3; i++) sb2.AppendFormat("[{0}:{1,3}]", i, i * i).AppendLine();
        sb2.Insert(0, (short)-1).Insert(0, (byte)9).Insert(0, 1.5).Insert(0, true);
        sb2.Replace('\n', '/');
        Console.WriteLine(sb2.ToString() + " " + sb2.ToString(0, 4) + " " + sb2[4]);
        var chat = new StringBuilder("<b>").Append(new StringBuilder("gg")).Insert(3, new[] { '!', '?' });
        string line = "a.b.c.d";
        Console.WriteLine(chat + " " + line.LastIndexOf('.', 4) + " " + line.LastIndexOf('.', 0) + " " + line.IndexOf('.', 2, 3) + " " + line.IndexOf('.', 4, 1));
        string multi = @"line1
line2";
        Console.WriteLine(multi.Split('\n').Length + " " + "\x41\u00e9\t|".Length + " " + "a\0b".Length + " " + "\"quoted\"" + " " + '\'' + " " + "\\");
        string s1 = "gam", s2 = s1 + "e";
        Console.WriteLine((s2 == "game") + " " + s2.Equals("game") + " " + ((object)s2 == (object)"game" ? "same" : "diff-ok").Length + " " + "game".GetHashCode().Equals(s2.GetHashCode()));
    }
}
