// StringBuilder: Append of every primitive type (each overload prints the value as its own type
// does), editing in place, and the bounds its editors check.
using System;
using System.Text;

public static class Program {
    static void Try(string label, Func<StringBuilder> edit) {
        try {
            StringBuilder b = edit();
            Console.WriteLine(label + " [" + b + "] " + b.Length);
        } catch (ArgumentOutOfRangeException) {
            Console.WriteLine(label + " range");
        } catch (IndexOutOfRangeException) {
            Console.WriteLine(label + " index");
        }
    }

    public static void Main() {
        var sb = new StringBuilder("x");
        sb.Append((sbyte)-7).Append('|').Append((byte)200).Append('|').Append((short)-32768).Append('|')
            .Append((ushort)65535).Append('|').Append(-5).Append('|').Append(4000000000u).Append('|')
            .Append(long.MinValue).Append('|').Append(ulong.MaxValue).Append('|').Append(2.5f).Append('|')
            .Append(-0.125).Append('|').Append(true).Append('|').Append('z', 3).Append('|')
            .Append(new[] { 'a', 'b' }).Append('|').Append((object)null).Append((string)null);
        Console.WriteLine(sb + " " + sb.Length);
        Try("insert", () => new StringBuilder("hello").Insert(2, "--").Insert(0, 'c').Insert(7, (object)42));
        Try("remove", () => new StringBuilder("hello world").Remove(2, 4));
        Try("remove past", () => new StringBuilder("hello").Remove(3, 9));
        Try("replace", () => new StringBuilder("banana").Replace("an", "<>").Replace('a', 'A'));
        Try("length", () => { var b = new StringBuilder("truncate me"); b.Length = 5; return b; });
        Try("grow", () => { var b = new StringBuilder("ab"); b.Length = 4; b.Append('!'); return b; });
        Try("index", () => { var b = new StringBuilder("abc"); b[1] = 'X'; return b; });
        Try("index past", () => { var b = new StringBuilder("abc"); b[3] = 'X'; return b; });
        Try("format", () => new StringBuilder().AppendFormat("{0,5}|{1,-4}|{0:X}|{2:F2}", 255, "ab", 1.005));
        Try("line", () => new StringBuilder().AppendLine("one").Append("two"));
    }
}
