// The runtime's own value types made zeroed, as defaults, in arrays, lists, generics and boxes.
using System;
using System.Collections.Generic;

public struct Timer {
    public TimeSpan Elapsed;
    public DateTime Started;
    public KeyValuePair<int, string> Tag;
}

public class Clock {
    public TimeSpan Elapsed;
    public static TimeSpan Total;
    public TimeSpan? Maybe;
}

public class Holder<T> {
    public T Value;
    public T[] Many = new T[2];
    public bool IsNull() { return Value == null; }
    public static T Default() { return default(T); }
    public string Describe() { return Value == null ? "null" : Value.ToString(); }
}

public static class Program {
    static string Show<T>(T v) { return v == null ? "null" : v.ToString(); }

    static void Zeroed() {
        var g = new Guid();
        var d = new DateTime();
        var t = new TimeSpan();
        var kv = default(KeyValuePair<int, int>);
        Console.WriteLine(((object)g != null) + " " + ((object)d != null) + " " + object.Equals(g, new Guid()) + " " + object.Equals(d, default(DateTime)));
        Console.WriteLine(t.Ticks + " " + t.TotalSeconds + " " + t);
        Console.WriteLine(kv.Key + " " + kv.Value + " " + kv);
        var kvs = default(KeyValuePair<string, int>);
        Console.WriteLine((kvs.Key == null) + " " + kvs.Value);
        TimeSpan local;
        local = default(TimeSpan);
        local += TimeSpan.FromSeconds(90);
        Console.WriteLine(local + " " + local.TotalMinutes);
    }

    static void Containers() {
        var spans = new TimeSpan[3];
        spans[1] = TimeSpan.FromMinutes(2);
        Console.WriteLine(spans[0] + " " + spans[1] + " " + spans[2].Ticks);
        var dates = new DateTime[2];
        Console.WriteLine(object.Equals(dates[0], dates[1]) + " " + ((object)dates[1] != null));
        var pairs = new KeyValuePair<int, int>[2];
        Console.WriteLine(pairs[0].Key + " " + pairs[1]);
        var list = new List<TimeSpan>();
        list.Add(new TimeSpan());
        list.Add(TimeSpan.FromSeconds(1));
        TimeSpan sum = TimeSpan.Zero;
        foreach (var s in list) sum += s;
        Console.WriteLine(list.Count + " " + sum + " " + list[0]);
        var guids = new Guid[1];
        Console.WriteLine((object)guids[0] != null);
        var grid = new TimeSpan[2, 2];
        grid[1, 1] = TimeSpan.FromHours(1);
        Console.WriteLine(grid[0, 0] + " " + grid[1, 1]);
        var dict = new Dictionary<string, TimeSpan>();
        TimeSpan found;
        Console.WriteLine(dict.TryGetValue("x", out found) + " " + found);
    }

    static void Boxing() {
        object o = new TimeSpan();
        Console.WriteLine((o == null) + " " + o + " " + (o is TimeSpan) + " " + o.GetType());
        object od = default(DateTime);
        Console.WriteLine((od == null) + " " + (od is DateTime) + " " + od.GetType());
        object og = new Guid();
        Console.WriteLine((og == null) + " " + object.Equals(og, new Guid()));
        object okv = new KeyValuePair<int, int>();
        Console.WriteLine((okv == null) + " " + okv);
        TimeSpan back = (TimeSpan)o;
        Console.WriteLine(back.Ticks);
    }

    static void Generics() {
        var h = new Holder<TimeSpan>();
        Console.WriteLine(h.IsNull() + " " + h.Describe() + " " + h.Many[1] + " " + Holder<TimeSpan>.Default());
        var hd = new Holder<DateTime>();
        Console.WriteLine(hd.IsNull() + " " + ((object)hd.Many[0] != null));
        var hk = new Holder<KeyValuePair<int, int>>();
        Console.WriteLine(hk.IsNull() + " " + hk.Value.Key);
        var hs = new Holder<string>();
        Console.WriteLine(hs.IsNull() + " " + hs.Describe());
        var hi = new Holder<int>();
        Console.WriteLine(hi.IsNull() + " " + hi.Describe());
        Console.WriteLine(Show(new TimeSpan()) + " " + Show<string>(null) + " " + Show(default(KeyValuePair<int, int>)));
        var timer = new Timer();
        Console.WriteLine(timer.Elapsed + " " + ((object)timer.Started != null) + " " + timer.Tag.Key + " " + (timer.Tag.Value == null));
        timer.Elapsed += TimeSpan.FromSeconds(5);
        Console.WriteLine(timer.Elapsed.TotalSeconds);
        var timers = new Timer[2];
        timers[1].Elapsed = TimeSpan.FromMilliseconds(1500);
        Console.WriteLine(timers[0].Elapsed + " " + timers[1].Elapsed);
    }

    static T Larger<T>(T a, T b) where T : IComparable<T> { return a.CompareTo(b) >= 0 ? a : b; }

    static void Comparisons() {
        object o = TimeSpan.FromSeconds(3);
        Console.WriteLine((o is IComparable) + " " + (o is IComparable<TimeSpan>) + " " +
                          (o is IEquatable<TimeSpan>) + " " + (o is IConvertible));
        Console.WriteLine(Larger(TimeSpan.FromSeconds(1), TimeSpan.FromSeconds(2)) + " " +
                          ((IComparable)o).CompareTo(TimeSpan.Zero));
        var spans =
            new List<TimeSpan> { TimeSpan.FromMinutes(1), new TimeSpan(), TimeSpan.FromSeconds(5) };
        spans.Sort();
        Console.WriteLine(spans[0] + " " + spans[2]);
        IEquatable<TimeSpan> e = TimeSpan.Zero;
        Console.WriteLine(e.Equals(new TimeSpan()) + " " + e.Equals(default(TimeSpan)));
    }

    static void Fields() {
        var c = new Clock();
        Console.WriteLine(c.Elapsed + " " + Clock.Total + " " + c.Maybe.HasValue + " " +
                          (c.Maybe == null));
        Clock.Total += TimeSpan.FromSeconds(2);
        Console.WriteLine(Clock.Total);
        var maybes = new TimeSpan?[2];
        Console.WriteLine(maybes[0].HasValue + " " + (maybes[1] == null));
    }

    static void Enums() {
        ConsoleColor color = ConsoleColor.Red;
        DayOfWeek day = DayOfWeek.Friday;
        StringComparison cmp = StringComparison.OrdinalIgnoreCase;
        Console.WriteLine((int)color + " " + (int)day + " " + (int)cmp);
        Console.WriteLine(string.Equals("ABC", "abc", cmp) + " " + "Hello".StartsWith("he", cmp) + " " + "Hello".IndexOf("LL", cmp));
        if (day == DayOfWeek.Friday) Console.WriteLine("friday");
        day = (DayOfWeek)(((int)day + 1) % 7);
        Console.WriteLine((int)day);
        var days = new DayOfWeek[3];
        days[1] = DayOfWeek.Monday;
        Console.WriteLine((int)days[0] + " " + (int)days[1]);
        var colors = new List<ConsoleColor> { ConsoleColor.Blue, ConsoleColor.Green };
        Console.WriteLine(colors.Count + " " + (int)colors[1]);
        switch (cmp) {
            case StringComparison.Ordinal: Console.WriteLine("ordinal"); break;
            case StringComparison.OrdinalIgnoreCase: Console.WriteLine("ignore case"); break;
        }
    }

    public static void Main() {
        Zeroed();
        Containers();
        Boxing();
        Generics();
        Enums();
        Fields();
        Comparisons();
    }
}
