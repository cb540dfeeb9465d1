using System;

enum Color { Red, Green = 5, Blue = 2 }
enum Small : byte { A = 1, B = 200 }
enum Wide : long { Low = -1, High = 1L << 40 }
[Flags] enum Perm { None = 0, Read = 1, Write = 2, Exec = 4 }

class Program
{
    static void Try(string label, Func<object> f)
    {
        try { Console.WriteLine(label + ": " + f()); }
        catch (Exception e) { Console.WriteLine(label + ": " + e.GetType().Name); }
    }

    static void Main()
    {
        foreach (Color c in Enum.GetValues(typeof(Color))) Console.WriteLine("value " + c + " " + (int)c);
        Console.WriteLine("names " + string.Join(",", Enum.GetNames(typeof(Color))));
        Console.WriteLine("small " + string.Join(",", Enum.GetNames(typeof(Small))) + " wide " + string.Join(",", Enum.GetNames(typeof(Wide))));
        Array values = Enum.GetValues(typeof(Perm));
        Console.WriteLine("values " + values.Length + " " + values.GetValue(3));
        Console.WriteLine("getname " + Enum.GetName(typeof(Color), 2) + " " + Enum.GetName(typeof(Color), Color.Green) + " " + (Enum.GetName(typeof(Color), 9) == null));
        Console.WriteLine("isdefined " + Enum.IsDefined(typeof(Color), 5) + " " + Enum.IsDefined(typeof(Color), 3) + " " + Enum.IsDefined(typeof(Color), "Blue") + " " + Enum.IsDefined(typeof(Color), "blue"));
        Color parsed = (Color)Enum.Parse(typeof(Color), "Green");
        Console.WriteLine("parse " + parsed + " " + (int)parsed + " " + (Color)Enum.Parse(typeof(Color), "blue", true) + " " + (int)(Color)Enum.Parse(typeof(Color), "7") + " " + (int)(Perm)Enum.Parse(typeof(Perm), "Read, Exec"));
        Try("parse bad", () => Enum.Parse(typeof(Color), "Purple"));
        Try("parse case", () => Enum.Parse(typeof(Color), "red"));
        Try("parse empty", () => Enum.Parse(typeof(Color), " "));
        Try("parse not enum", () => Enum.Parse(typeof(int), "1"));
        Color tried;
        Console.WriteLine("tryparse " + Enum.TryParse("Blue", out tried) + " " + tried + " " + Enum.TryParse("nope", out tried) + " " + (int)tried + " " + Enum.TryParse("GREEN", true, out tried) + " " + tried);
        Perm p = Perm.Read | Perm.Write;
        Console.WriteLine("hasflag " + p.HasFlag(Perm.Read) + " " + p.HasFlag(Perm.Exec) + " " + p.HasFlag(Perm.None) + " " + p.HasFlag(Perm.Read | Perm.Write));
        Console.WriteLine("toobject " + (Color)Enum.ToObject(typeof(Color), 2) + " " + (int)(Small)Enum.ToObject(typeof(Small), 200) + " " + (long)(Wide)Enum.ToObject(typeof(Wide), 1L << 40) + " " + (int)(Perm)Enum.ToObject(typeof(Perm), (object)6));
        Console.WriteLine("underlying " + Enum.GetUnderlyingType(typeof(Small)).Name + " " + Enum.GetUnderlyingType(typeof(Color)).Name + " " + Enum.GetUnderlyingType(typeof(Wide)).Name);
    }
}
