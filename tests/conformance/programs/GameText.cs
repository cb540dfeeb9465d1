using System;
using System.Text;
using System.Collections.Generic;

public static class GameText {
    struct Item { public string Name; public int Count; public double Weight; public float Price; }

    static string Rarity(string code) {
        switch (code) {
            case "c": return "Common";
            case "u": return "Uncommon";
            case "r": return "Rare";
            case "e": case "E": return "Epic";
            default: return "Unknown(" + code + ")";
        }
    }

    static void Inventory() {
        var items = new List<Item> {
            new Item { Name = "Sword", Count = 1, Weight = 3.5, Price = 120.25f },
            new Item { Name = "Potion", Count = 12, Weight = 0.25, Price = 7.5f },
            new Item { Name = "Arrow", Count = 250, Weight = 0.05, Price = 0.1f },
        };
        var sb = new StringBuilder();
        sb.AppendLine("== Inventory ==");
        foreach (var it in items) {
            sb.AppendFormat("{0,-8}|{1,5}|{2,8:F2}|{3:0.00}", it.Name, it.Count, it.Weight, it.Price);
            sb.Append('\n');
        }
        sb.Append("Total items: ").Append(items.Count).Append(", sum ").Append(12.5).Append(' ').Append(true).Append(7L);
        Console.WriteLine(sb.ToString());
        Console.WriteLine("len " + sb.Length);
    }

    static void Builder() {
        var sb = new StringBuilder("hello world");
        sb.Insert(0, "[");
        sb.Append(']');
        sb[1] = 'H';
        sb.Replace("world", "player");
        sb.Remove(6, 1);
        Console.WriteLine(sb);
        sb.Insert(3, 42);
        Console.WriteLine(sb.ToString());
        sb.Length = 5;
        Console.WriteLine(sb.ToString() + "|" + sb.Length);
        sb.Clear();
        sb.Append("abc", 1, 2).Append(new char[] { 'x', 'y' });
        Console.WriteLine(sb.ToString());
    }

    static void Formats() {
        int gold = 1234567; double ratio = 0.4567; int id = 255; int lvl = 7;
        Console.WriteLine(string.Format("{0,-8}|{1:F2}|{2:X4}|{3:N0}|{4:P1}|{5:0.00}|{6:D3}", "Hero", 3.14159, id, gold, ratio, 2.5, lvl));
        Console.WriteLine($"Gold: {gold:N0} Ratio: {ratio:P1} Hex: {id:x} Lvl: {lvl,4}|{lvl,-4}|");
        Console.WriteLine(string.Format("{0:E2} {1:G} {2:F0} {3:N2}", 12345.678, 0.1, 2.5, -9876.543));
        Console.WriteLine("{{braces}} {0}", 1);
        Console.WriteLine(gold.ToString("N0") + " " + lvl.ToString("D4") + " " + id.ToString("X"));
    }

    static void Numbers() {
        int i = -42; long l = 9000000000L; float f = 1.1f; double d = 1.0 / 3.0;
        Console.WriteLine(i.ToString() + " " + l + " " + f + " " + d);
        Console.WriteLine(d.ToString("R") + " " + d.ToString("G") + " " + d.ToString("F3") + " " + d.ToString("E3"));
        Console.WriteLine(f.ToString("F2") + " " + (0.1f + 0.2f) + " " + (0.1 + 0.2));
        Console.WriteLine(1e20 + " " + 1.5e-7 + " " + 100.0 + " " + float.MaxValue + " " + double.Epsilon);
        Console.WriteLine(123456789.0f + " " + (-0.0) + " " + 1e15 + " " + 1e16);
    }

    static void Parsing() {
        string[] inputs = { "42", "-7", "abc", " 13 ", "99999999999", "" };
        foreach (var s in inputs) {
            int v;
            bool ok = int.TryParse(s, out v);
            Console.WriteLine("'" + s + "' -> " + ok + " " + v);
        }
        double dv;
        Console.WriteLine(double.TryParse("3.75", out dv) + " " + dv);
        Console.WriteLine(int.Parse("123") + long.Parse("-5") + " " + float.Parse("2.5"));
    }

    static void Splitting() {
        string save = "  hero;12;sword,shield,,potion;true  ";
        string[] parts = save.Trim().Split(';');
        Console.WriteLine(parts.Length + " " + parts[0] + " " + parts[2]);
        string[] inv = parts[2].Split(',');
        Console.WriteLine(inv.Length + ":" + string.Join("/", inv));
        Console.WriteLine(string.Join("+", new List<string> { "a", "b", "c" }));
        Console.WriteLine("x".PadLeft(4, '.') + "|" + "y".PadRight(3) + "|" + "12".PadLeft(5));
        Console.WriteLine(save.Contains("sword") + " " + save.Trim().StartsWith("hero") + " " + save.TrimEnd().EndsWith("true"));
        Console.WriteLine("a-b-c".Replace("-", "::") + " " + "banana".Replace('a', 'o') + " " + "  pad  ".TrimStart() + "|");
        Console.WriteLine("Hello".IndexOf('l') + " " + "Hello".LastIndexOf('l') + " " + "Hello".IndexOf("lo") + " " + "Hello".Substring(1, 3));
        char[] cs = "level".ToCharArray();
        for (int i = 0, j = cs.Length - 1; i < j; i++, j--) { char t = cs[i]; cs[i] = cs[j]; cs[j] = t; }
        Console.WriteLine(new string(cs) + " " + new string('-', 5));
        Console.WriteLine("xxhixx".Trim('x') + " " + "Mixed".ToUpper() + " " + "Mixed".ToLower());
    }

    static void Comparing() {
        Console.WriteLine(string.CompareOrdinal("apple", "Apple") > 0);
        Console.WriteLine(string.Compare("abc", "abd") < 0);
        Console.WriteLine(string.Compare("HELLO", "hello", StringComparison.OrdinalIgnoreCase));
        Console.WriteLine("Boss".Equals("BOSS", StringComparison.OrdinalIgnoreCase) + " " + "Boss".Equals("BOSS") + " " + string.Equals("a", "a"));
        Console.WriteLine(Rarity("c") + " " + Rarity("E") + " " + Rarity("zz"));
        Console.WriteLine(string.IsNullOrEmpty("") + " " + string.IsNullOrEmpty(null) + " " + string.IsNullOrWhiteSpace("  "));
    }

    static void Chars() {
        string code = "Ab3 _x9!";
        int digits = 0, letters = 0, spaces = 0;
        var sb = new StringBuilder();
        foreach (char c in code) {
            if (char.IsDigit(c)) digits++;
            if (char.IsLetter(c)) letters++;
            if (char.IsWhiteSpace(c)) spaces++;
            sb.Append(char.IsUpper(c) ? char.ToLower(c) : char.ToUpper(c));
        }
        Console.WriteLine(digits + " " + letters + " " + spaces + " " + sb + " " + char.IsLetterOrDigit('_') + " " + (int)'A' + " " + (char)66);
    }

    static void Literals() {
        string path = @"C:\saves\slot1.dat";
        string quote = @"He said ""hi""";
        string esc = "tab\there\\n \"q\" \u0041";
        Console.WriteLine(path + " " + path.Length);
        Console.WriteLine(quote);
        Console.WriteLine(esc);
        Console.WriteLine(string.Concat("a", "b", "c", "d", "e") + string.Concat(1, 2) + string.Concat(new string[] { "x", "y", "z" }));
        object o = null;
        Console.WriteLine("null:" + o + ":" + null + "|" + 'c' + 1 + 2 + (1 + 2));
    }

    public static void Main() {
        Inventory(); Builder(); Formats(); Numbers(); Parsing(); Splitting(); Comparing(); Chars(); Literals();
    }
}
