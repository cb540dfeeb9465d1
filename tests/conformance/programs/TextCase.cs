// Case mapping and letter tests beyond ASCII (the invariant culture's simple mappings), and the
// bounds String.Remove and friends check.
using System;

public static class Program {
    // A digest of one block: how many units change case, and a sum over the mappings.
    static void Block(int first, int last) {
        int upper = 0, lower = 0;
        long sum = 0;
        for (int i = first; i <= last; i++) {
            char c = (char)i;
            char u = char.ToUpper(c), l = char.ToLower(c);
            if (u != c) upper++;
            if (l != c) lower++;
            sum = sum * 31 % 1000000007 + u * 7 + l * 3 + c.ToString().ToUpper()[0] +
                  c.ToString().ToLowerInvariant()[0];
        }
        Console.WriteLine(first.ToString("X4") + "-" + last.ToString("X4") + " upper " + upper +
                          " lower " + lower + " digest " + sum);
    }

    public static void Main() {
        Block(0x0080, 0x024F);  // Latin-1 and Latin Extended-A/B
        Block(0x0370, 0x03FF);  // Greek
        Block(0x0400, 0x0523);  // Cyrillic
        Block(0x0530, 0x058F);  // Armenian
        Block(0x1E00, 0x1EFF);  // Latin Extended Additional
        Block(0xFF00, 0xFF60);  // full-width forms
        string[] words = { "café", "Ångström", "Δelta λ", "Москва", "ＡＢｃ", "straße", "ÿ", "Ǆemal" };
        foreach (string w in words) {
            Console.WriteLine(w.ToUpper() + " " + w.ToLower() + " " + char.IsLetter(w, w.Length / 2) + " " +
                              char.IsUpper(w[0]) + " " + char.IsLower(w[w.Length - 1]));
        }
        string s = "hello";
        int[] starts = { -1, 0, 4, 5, 6 };
        foreach (int i in starts) {
            string r;
            try {
                r = s.Remove(i);
            } catch (ArgumentOutOfRangeException) {
                r = "<range>";
            }
            string ins;
            try {
                ins = s.Insert(i, "+");
            } catch (ArgumentOutOfRangeException) {
                ins = "<range>";
            }
            string sub;
            try {
                sub = s.Substring(i);
            } catch (ArgumentOutOfRangeException) {
                sub = "<range>";
            }
            Console.WriteLine(i + ": " + r + " " + ins + " " + sub);
        }
    }
}
