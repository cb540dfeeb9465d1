// default(T) of every value type the library has: Guid, DateTime, decimal, TimeSpan,
// KeyValuePair, DictionaryEntry and their Nullable forms are zeroed values, never null, as
// locals, fields, array and list elements, generic defaults, and the "nothing found" answers
// of collections (Find, FirstOrDefault, TryGetValue, DefaultIfEmpty, Array.Resize).
using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;

public enum Rank { Bronze = 1, Silver, Gold }

public struct Cell { public int X, Y; public override string ToString() { return "(" + X + "," + Y + ")"; } }

public struct SaveSlot {
    public Guid Id;
    public DateTime Saved;
    public decimal Gold;
    public TimeSpan Played;
    public DictionaryEntry Extra;
    public KeyValuePair<string, int> Best;
    public DateTime? Synced;
}

public class Profile {
    public Guid Id;
    public decimal Coins;
    public SaveSlot Slot;
    public static DateTime Created;
}

public class Store<T> {
    public T Value;
    public T[] Items = new T[2];
    public static T Zero() { return default(T); }
}

public static class Program {
    static string Show<T>(T v) { return v == null ? "null" : v.ToString(); }

    static void Check(string what, object value) { Console.WriteLine(what + ": " + (value == null ? "null" : value.ToString())); }

    static void Zeroes() {
        object[] zeros = { new Guid(), default(Guid), default(DateTime).Ticks, new DateTime().Year, default(decimal), new decimal(), default(TimeSpan), default(KeyValuePair<int, decimal>) };
        foreach (object z in zeros) Check("zero", z);
        Console.WriteLine((new Guid() == Guid.Empty) + " " + (default(DateTime) == DateTime.MinValue) + " " + (default(decimal) + 1.5m) + " " + default(decimal).CompareTo(1m));
        DictionaryEntry de = default(DictionaryEntry);
        Console.WriteLine((de.Key == null) + " " + (de.Value == null) + " " + ((object)de).GetType());
        Guid? ng = null; DateTime? nd = null; decimal? nm = null; TimeSpan? nt = null;
        Console.WriteLine(ng.GetValueOrDefault() + " " + nd.GetValueOrDefault().Ticks + " " + nm.GetValueOrDefault() + " " + nt.GetValueOrDefault() + " " + (nm ?? 2m));
        Cell? nc = null;
        Console.WriteLine(nc.GetValueOrDefault());
    }

    static void Places() {
        var slot = new SaveSlot();
        Console.WriteLine(slot.Id + " " + slot.Saved.Ticks + " " + slot.Gold + " " + slot.Played + " " + (slot.Extra.Key == null) + " " + slot.Best + " " + slot.Synced.HasValue);
        var p = new Profile();
        Console.WriteLine(p.Id + " " + p.Coins + " " + p.Slot.Gold + " " + p.Slot.Id + " " + Profile.Created.Ticks);
        var slots = new SaveSlot[2];
        Console.WriteLine(slots[1].Id + " " + (slots[1].Gold + 3) + " " + slots[1].Saved.Year);
        Check("guids", string.Join(",", new Guid[2]));
        Check("decimals", string.Join(",", new decimal[3]));
        Check("grid", new decimal[2, 2][1, 1] + 1);
        Check("guid grid", new Guid[2, 2][1, 0]);
        Check("entries", new DictionaryEntry[1][0].Key == null);
        Check("pairs", new KeyValuePair<Guid, decimal>[1][0]);
        Check("store guid", Show(Store<Guid>.Zero()) + " " + Show(new Store<Guid>().Value) + " " + Show(new Store<Guid>().Items[1]));
        Check("store decimal", Show(Store<decimal>.Zero()) + " " + Show(new Store<decimal>().Items[0]));
        Check("store date", Store<DateTime>.Zero().Ticks + " " + new Store<DateTime>().Items[1].Ticks);
        Check("store span", Show(Store<TimeSpan>.Zero()) + " " + Show(Store<DictionaryEntry>.Zero()));
        var lg = new List<Guid> { new Guid(), default(Guid) };
        Console.WriteLine(lg[0] + " " + lg.Contains(Guid.Empty) + " " + new List<decimal>(new decimal[2])[1]);
        var byDay = new Dictionary<DateTime, int>();
        byDay[default(DateTime)] = 4;
        Console.WriteLine(byDay[DateTime.MinValue] + " " + new Dictionary<decimal, int> { { default(decimal), 1 } }[0m]);
        var g = new Guid[1];
        Array.Resize(ref g, 3);
        var cells = new Cell[1];
        Array.Resize(ref cells, 2);
        Console.WriteLine(g[2] + " " + cells[1] + " " + Array.CreateInstance(typeof(Guid), 2).GetValue(1) + " " + Array.CreateInstance(typeof(decimal), 1).GetValue(0));
    }

    static void NothingFound() {
        var ints = new List<int> { 1, 2, 3 };
        var cells = new List<Cell> { new Cell { X = 1 } };
        var ranks = new List<Rank> { Rank.Bronze };
        Check("int", Show(ints.Find(x => x > 5)) + " " + Show(ints.FirstOrDefault(x => x > 5)) + " " + Show(ints.LastOrDefault(x => x > 9)));
        Check("cell", Show(cells.Find(c => c.X > 5)) + " " + Show(cells.FirstOrDefault(c => c.X > 5)) + " " + Show(cells.SingleOrDefault(c => c.X > 5)) + " " + Show(cells.FindLast(c => c.X > 5)));
        Cell found = cells.Find(c => c.X > 5);
        found.X = 3;
        Check("mutated", found + " " + cells[0]);
        Check("rank", Show(ranks.Find(r => r == Rank.Gold)) + " " + (int)ranks.FirstOrDefault(r => r == Rank.Gold));
        Check("host", Show(new List<Guid>().FirstOrDefault()) + " " + Show(new List<TimeSpan>().Find(t => true)) + " " + Show(new List<decimal>().LastOrDefault()) + " " + new List<DateTime>().FirstOrDefault().Ticks);
        Check("array", Array.Find(new[] { 1, 2 }, x => x > 5) + " " + Show(Array.Find(new Cell[1], c => c.X > 1)) + " " + Show(new Rank[0].ElementAtOrDefault(3)));
        Check("if empty", string.Join(",", new List<Cell>().DefaultIfEmpty()) + " " + string.Join(",", new List<Guid>().DefaultIfEmpty()) + " " + string.Join(",", new List<decimal>().DefaultIfEmpty()) + " " + string.Join(",", new List<Rank>().DefaultIfEmpty()));
        Check("reference", Show(new List<string>().FirstOrDefault()) + " " + Show(new List<Profile>().Find(x => true)));
        int i; Cell c2; Rank r2; Guid g2; TimeSpan t2; decimal m2; KeyValuePair<int, int> kv; double d2; char ch; int? n2;
        Console.WriteLine(new Dictionary<string, int>().TryGetValue("a", out i) + " " + i);
        Console.WriteLine(new Dictionary<string, Cell>().TryGetValue("a", out c2) + " " + c2);
        Console.WriteLine(new Dictionary<string, Rank>().TryGetValue("a", out r2) + " " + r2);
        Console.WriteLine(new Dictionary<int, Guid>().TryGetValue(1, out g2) + " " + g2);
        Console.WriteLine(new Dictionary<int, TimeSpan>().TryGetValue(1, out t2) + " " + t2);
        Console.WriteLine(new Dictionary<int, decimal>().TryGetValue(1, out m2) + " " + m2);
        Console.WriteLine(new Dictionary<int, KeyValuePair<int, int>>().TryGetValue(1, out kv) + " " + kv);
        Console.WriteLine(new Dictionary<int, double>().TryGetValue(1, out d2) + " " + d2 + " " + new Dictionary<int, char>().TryGetValue(1, out ch) + " " + (int)ch);
        Console.WriteLine(new Dictionary<int, int?>().TryGetValue(1, out n2) + " " + n2.HasValue);
        Console.WriteLine(new SortedDictionary<string, Cell>().TryGetValue("a", out c2) + " " + c2 + " " + new SortedList<string, Rank>().TryGetValue("a", out r2) + " " + r2);
    }

    public static void Main() {
        Zeroes();
        Places();
        NothingFound();
    }
}
