// Strings: length and indexing in UTF-16 units, searching, splitting, formatting, building,
// ordinal equality and text beyond ASCII.
using System;
using System.Text;

public static class Program {
    static string Show(string[] parts) {
        var sb = new StringBuilder();
        sb.Append(parts.Length);
        foreach (string p in parts) sb.Append(" [").Append(p).Append(']');
        return sb.ToString();
    }

    static void Basics() {
        string s = "Hello, World";
        Console.WriteLine(s.Length + " " + s[0] + " " + s[s.Length - 1] + " " + (int)s[5]);
        Console.WriteLine(s.Substring(7) + "|" + s.Substring(0, 5) + "|" + s.Substring(12) + "|");
        Console.WriteLine(s.IndexOf('o') + " " + s.IndexOf("World") + " " + s.IndexOf('z') + " " +
                          s.IndexOf("o", 5) + " " + s.IndexOf('o', 9) + " " + s.IndexOf(""));
        Console.WriteLine(s.Contains("lo, W") + " " + s.Contains("world") + " " +
                          s.StartsWith("Hell") + " " + s.EndsWith("World") + " " + s.EndsWith("x"));
        Console.WriteLine(s.ToUpper() + " " + s.ToLower() + " " + s.Replace("l", "L") + " " +
                          s.Replace('o', '0') + " " + s.Replace("World", ""));
        Console.WriteLine("[" + "  padded \t\n".Trim() + "] [" + "xxabcxx".Trim('x') + "] [" +
                          "-+a+-".Trim('+', '-') + "] [" + "   ".Trim() + "]");
        Console.WriteLine(string.IsNullOrEmpty("") + " " + string.IsNullOrEmpty(null) + " " +
                          string.IsNullOrEmpty(" ") + " " + string.Empty.Length);
        string reversed = "";
        for (int i = s.Length - 1; i >= 0; i--) reversed += s[i];
        Console.WriteLine(reversed + " " + ("a" + 'b' + 'c').Length);
    }

    static void Splitting() {
        Console.WriteLine(Show("a,b,,c".Split(',')));
        Console.WriteLine(Show("one two  three".Split(' ')));
        Console.WriteLine(Show("k=v;x=y".Split(';', '=')));
        Console.WriteLine(Show("a, b, c".Split(new[] { ", " }, StringSplitOptions.None)));
        Console.WriteLine(Show("x,,y,".Split(new[] { ',' }, StringSplitOptions.RemoveEmptyEntries)));
        Console.WriteLine(string.Join("+", new[] { "1", "2", "3" }) + " " +
                          string.Join(", ", "a,b".Split(',')));
    }

    static void Formatting() {
        Console.WriteLine(string.Format("{0} and {1}", "this", 42));
        Console.WriteLine(string.Format("{0:F2} {1:F0} {2:F3}", 3.14159, 2.5, 1.0 / 8));
        Console.WriteLine(string.Format("[{0,5}] [{1,-5}] [{0,3}]", 42, "ab"));
        Console.WriteLine(string.Format("{0:D3} {1:X4} {2:N2} {3}", 7, 255, 1234.5, true));
        Console.WriteLine(string.Format("{{literal}} {0}", 'c'));
        Console.WriteLine(string.Format("{0}{1}{2}{3}", 1, 'x', "y", 2.5f));
        Console.WriteLine(string.Concat("a", "b", "c") + string.Concat("d", 1) + string.Concat(1, 2) +
                          string.Concat("x", null, "z"));
        object nothing = null;
        Console.WriteLine("null:" + nothing + ":" + null + ".");
        Console.WriteLine(5.ToString() + (-7).ToString() + 1.5.ToString() + 'q'.ToString() +
                          true.ToString() + 10L.ToString());
    }

    static void Building() {
        var sb = new StringBuilder();
        for (int i = 0; i < 5; i++) sb.Append(i).Append(',');
        sb.Length = sb.Length - 1;
        Console.WriteLine(sb.ToString() + " " + sb.Length);
        sb.Clear();
        sb.Append("abc").Append('d').Append(1.5).Append(true).AppendLine().Append("next");
        Console.WriteLine(sb.ToString().Replace("\n", "\\n").Replace("\r", "\\r"));
        var sb2 = new StringBuilder("start");
        sb2.Append('<').Append(-3).Append(7L).Append(0.25f);
        Console.WriteLine(sb2 + " " + sb2.ToString().Length + " " + new StringBuilder().Length);
        string acc = "";
        for (int i = 0; i < 4; i++) acc += i * i;
        Console.WriteLine(acc);
    }

    static void Equality() {
        string a = "hello";
        string b = new StringBuilder("hel").Append("lo").ToString();
        object oa = a, ob = b;
        Console.WriteLine((a == b) + " " + a.Equals(b) + " " + (oa == ob) + " " + oa.Equals(ob) + " " +
                          (a != "Hello") + " " + a.Equals("Hello"));
        Console.WriteLine((a.GetHashCode() == b.GetHashCode()) + " " + ("" == string.Empty));
        string n = null;
        Console.WriteLine((n == null) + " " + (n == a) + " " + (a == n) + " " + a.Equals(n));
    }

    static void Unicode() {
        string s = "h\u00e9llo w\u00f6rld \u20ac";
        Console.WriteLine(s + " " + s.Length + " " + (int)s[1] + " " + s.IndexOf('\u20ac'));
        string pair = "a\U0001F600b";
        Console.WriteLine(pair.Length + " " + (int)pair[1] + " " + (int)pair[2] + " " +
                          pair.Substring(1, 2) + " " + pair.IndexOf('b'));
        Console.WriteLine("\u00c9T\u00c9".ToLower() + " " + "stra\u00dfe".ToUpper() + " " +
                          "\u65e5\u672c\u8a9e".Length + " " + "\u65e5\u672c\u8a9e"[1]);
        var sb = new StringBuilder();
        foreach (char c in "z\u00fc\u4e2d") sb.Append((int)c).Append(' ');
        Console.WriteLine(sb.ToString().Trim());
        Console.WriteLine("caf\u00e9".Replace("\u00e9", "e") + " " + "na\u00efve".Contains("\u00ef") +
                          " " + "x\u00b7y\u00b7z".Split('\u00b7').Length + " " + (char)('a' + 1));
    }

    static void Switching(string key) {
        switch (key) {
        case "alpha": Console.WriteLine(key + " -> 1"); break;
        case "beta": Console.WriteLine(key + " -> 2"); break;
        case "gamma":
        case "delta": Console.WriteLine(key + " -> 3 or 4"); break;
        case "epsilon": Console.WriteLine(key + " -> 5"); break;
        case "zeta": Console.WriteLine(key + " -> 6"); break;
        case "eta": Console.WriteLine(key + " -> 7"); break;
        case null: Console.WriteLine("null key"); break;
        default: Console.WriteLine(key + " -> default"); break;
        }
    }

    public static void Main() {
        Basics();
        Splitting();
        Formatting();
        Building();
        Equality();
        Unicode();
        foreach (string k in new[] { "alpha", "delta", "eta", "omega", "Beta", null })
            Switching(k);
    }
}
