using System;
using System.Collections.Generic;
using System.Linq;

class Unit
{
    public string Name;
    public int Team;
    public int Hp;
    public Unit(string name, int team, int hp) { Name = name; Team = team; Hp = hp; }
    public override string ToString() { return Name + "/" + Team + "/" + Hp; }
}

struct Cell { public int X, Y; public Cell(int x, int y) { X = x; Y = y; } }

class Program
{
    static int calls;

    static IEnumerable<int> Numbers(int n)
    {
        for (int i = 1; i <= n; i++) { calls++; yield return i; }
    }

    static void Show<T>(string label, IEnumerable<T> items)
    {
        Console.WriteLine(label + ": " + string.Join(",", items.Select(x => x == null ? "null" : x.ToString()).ToArray()));
    }

    static void Try(string label, Func<object> f)
    {
        try { Console.WriteLine(label + ": " + f()); }
        catch (Exception e) { Console.WriteLine(label + ": " + e.GetType().Name); }
    }

    static void Main()
    {
        int[] nums = { 5, 3, 8, 1, 9, 2, 7 };
        var list = new List<int>(nums);
        var units = new List<Unit> {
            new Unit("ann", 1, 30), new Unit("bob", 2, 50), new Unit("cat", 1, 50),
            new Unit("dan", 2, 10), new Unit("eve", 3, 30), new Unit("fay", 1, 10) };

        Show("select", nums.Select(x => x * 2));
        Show("select index", list.Select((x, i) => x + "@" + i));
        Show("where", list.Where(x => x % 2 == 1));
        Show("where index", nums.Where((x, i) => i % 2 == 0));
        Show("orderby", nums.OrderBy(x => x));
        Show("orderby desc", list.OrderByDescending(x => x));
        Show("thenby", units.OrderBy(u => u.Hp).ThenBy(u => u.Name));
        Show("thenby desc", units.OrderBy(u => u.Team).ThenByDescending(u => u.Hp));
        Show("stable", units.OrderByDescending(u => u.Hp));
        Show("query", from u in units where u.Team != 3 orderby u.Hp descending, u.Name select u.Name);
        Console.WriteLine("first " + nums.First() + " " + nums.First(x => x > 5) + " " + list.FirstOrDefault(x => x > 100));
        Console.WriteLine("last " + nums.Last() + " " + nums.Last(x => x < 5) + " " + list.LastOrDefault(x => x > 100));
        Console.WriteLine("single " + nums.Single(x => x == 8) + " " + nums.SingleOrDefault(x => x == 4));
        Console.WriteLine("unit default " + (units.FirstOrDefault(u => u.Hp > 99) == null));
        Try("first empty", () => new int[0].First());
        Try("first nomatch", () => nums.First(x => x > 100));
        Try("single many", () => nums.Single(x => x > 1));
        Try("last empty", () => new List<string>().Last());
        Console.WriteLine("any " + nums.Any() + " " + new int[0].Any() + " " + nums.Any(x => x > 8) + " " + nums.Any(x => x > 9));
        Console.WriteLine("all " + nums.All(x => x > 0) + " " + nums.All(x => x > 1));
        Console.WriteLine("count " + nums.Count() + " " + list.Count(x => x > 4) + " " + units.LongCount());
        Console.WriteLine("sum " + nums.Sum() + " " + units.Sum(u => u.Hp) + " " + new long[] { 1L << 40, 5 }.Sum()
            + " " + new double[] { 0.5, 0.25 }.Sum() + " " + new float[] { 1.5f, 2f }.Sum() + " " + units.Sum(u => (double)u.Hp / 4));
        Console.WriteLine("min max " + nums.Min() + " " + nums.Max() + " " + units.Min(u => u.Hp) + " " + units.Max(u => u.Name)
            + " " + new double[] { 2.5, -1.5 }.Min() + " " + new long[] { 3, 9 }.Max() + " " + units.Max(u => (long)u.Hp * 1000));
        Console.WriteLine("strings " + new[] { "pear", "apple", "fig" }.Min() + " " + new[] { "pear", "apple", "fig" }.Max());
        Console.WriteLine("average " + nums.Average() + " " + units.Average(u => u.Hp) + " " + new double[] { 1, 2 }.Average()
            + " " + new float[] { 1f, 2f, 4f }.Average() + " " + new long[] { 3, 4 }.Average());
        Try("average empty", () => new int[0].Average());
        Try("max empty", () => new List<int>().Max());
        Try("sum overflow", () => new[] { int.MaxValue, 1 }.Sum());
        Console.WriteLine("min empty ref " + (new string[0].Min() == null));
        List<int> tl = nums.Where(x => x > 2).ToList();
        tl.Add(100);
        Console.WriteLine("tolist " + tl.Count + " " + tl[0] + " " + tl[tl.Count - 1]);
        int[] ta = list.Select(x => x + 1).ToArray();
        Console.WriteLine("toarray " + ta.Length + " " + ta[0] + " " + ta.GetType().Name);
        string[] names = units.Select(u => u.Name).ToArray();
        Console.WriteLine("names " + names.Length + " " + names[5]);
        Dictionary<string, Unit> byName = units.ToDictionary(u => u.Name);
        Console.WriteLine("todictionary " + byName.Count + " " + byName["cat"]);
        Dictionary<string, int> hp = units.ToDictionary(u => u.Name, u => u.Hp);
        Console.WriteLine("todictionary2 " + hp["bob"] + " " + hp.ContainsKey("zed"));
        Try("todictionary dup", () => units.ToDictionary(u => u.Team));
        Show("distinct", new[] { 3, 1, 3, 2, 1 }.Distinct());
        Show("distinct str", new List<string> { "a", "b", "a", "c", "b" }.Distinct());
        Show("skip take", nums.Skip(2).Take(3));
        Show("skip far", nums.Skip(20));
        Show("take none", nums.Take(0));
        Show("skipwhile", nums.SkipWhile(x => x != 1));
        Show("takewhile", nums.TakeWhile(x => x > 2));
        Show("concat", nums.Take(2).Concat(list.Skip(5)));
        Show("reverse", nums.Reverse());
        Show("union", new[] { 1, 2, 3 }.Union(new[] { 3, 4, 1, 5 }));
        Show("intersect", new[] { 1, 2, 3, 4 }.Intersect(new[] { 4, 2, 9 }));
        Show("except", new[] { 1, 2, 3, 4, 2 }.Except(new[] { 3 }));
        foreach (var g in units.GroupBy(u => u.Team))
            Console.WriteLine("group " + g.Key + " " + g.Count() + " " + string.Join("+", g.Select(u => u.Name).ToArray()));
        foreach (var g in units.GroupBy(u => u.Hp, u => u.Name))
            Console.WriteLine("group hp " + g.Key + ": " + string.Join("+", g.ToArray()));
        var q = from u in units group u by u.Team % 2 == 0 into g orderby g.Key select g.Key + "=" + g.Sum(x => x.Hp);
        Show("group query", q);
        Console.WriteLine("aggregate " + nums.Aggregate((a, b) => a * b % 1000) + " " + nums.Aggregate("", (s, x) => s + x)
            + " " + nums.Aggregate(0, (s, x) => s + x, s => s * 10));
        Show("range", Enumerable.Range(3, 5));
        Show("repeat", Enumerable.Repeat("ab", 3));
        Show("empty", Enumerable.Empty<int>());
        object[] mixed = { 1, "two", 3, null, "four", 5.0 };
        Show("oftype", mixed.OfType<string>());
        Show("oftype int", mixed.OfType<int>());
        Show("cast", new object[] { "x", "y" }.Cast<string>());
        Try("cast bad", () => mixed.Cast<string>().ToList().Count);
        Console.WriteLine("contains " + nums.Contains(8) + " " + nums.Contains(4) + " " + names.Contains("eve"));
        Console.WriteLine("sequenceequal " + nums.SequenceEqual(list) + " " + nums.SequenceEqual(list.Skip(1)));
        Show("zip", nums.Zip(names, (n, s) => s + n));
        Show("selectmany", units.Take(2).SelectMany(u => u.Name.ToCharArray()));
        Show("selectmany query", from a in Enumerable.Range(1, 3) from b in Enumerable.Range(a, 2) select a * 10 + b);
        Console.WriteLine("elementat " + nums.ElementAt(2) + " " + nums.ElementAtOrDefault(50));
        Show("defaultifempty", new int[0].DefaultIfEmpty());
        Show("string", "hello".Where(ch => ch != 'l'));
        Console.WriteLine("string count " + "a1b22c".Count(char.IsDigit));
        Console.WriteLine("reverse string " + new string("stressed".Reverse().ToArray()));

        // Deferred execution: the query runs each time it is enumerated, and sees later changes.
        calls = 0;
        var lazy = Numbers(4).Select(x => x * x);
        Console.WriteLine("before " + calls);
        Console.WriteLine("sum " + lazy.Sum() + " calls " + calls);
        Console.WriteLine("sum " + lazy.Sum() + " calls " + calls);
        calls = 0;
        Console.WriteLine("first " + Numbers(1000).Where(x => x > 3).First() + " calls " + calls);
        Console.WriteLine("take " + Numbers(1000).Take(2).Count() + " calls " + calls);
        var live = new List<int> { 1, 2 };
        var evens = live.Where(x => x % 2 == 0);
        live.Add(4);
        Show("live", evens);
        var order = new List<string>();
        var traced = nums.Where(x => { order.Add("w" + x); return x > 4; }).Select(x => { order.Add("s" + x); return x; });
        Console.WriteLine("traced before " + order.Count);
        foreach (var x in traced) order.Add("f" + x);
        Console.WriteLine("traced " + string.Join(" ", order.ToArray()));
        var d = new Dictionary<string, int> { { "a", 3 }, { "b", 1 }, { "c", 2 } };
        Show("dict", d.OrderBy(kv => kv.Value).Select(kv => kv.Key));
        Console.WriteLine("dict sum " + d.Values.Sum() + " " + d.Keys.Max());
        var cells = new List<Cell> { new Cell(1, 2), new Cell(3, 1), new Cell(0, 5) };
        Show("structs", cells.OrderBy(c => c.Y).Select(c => c.X));
        Console.WriteLine("struct first " + cells.First(c => c.X > 2).Y);
        var anon = units.Select(u => new { u.Name, Double = u.Hp * 2 }).Where(a => a.Double > 50).ToList();
        Console.WriteLine("anon " + anon.Count + " " + anon[0].Name + " " + anon[0].Double);
        IEnumerable<int> e = nums.OrderBy(x => -x);
        IEnumerator<int> it = e.GetEnumerator();
        it.MoveNext();
        Console.WriteLine("enumerator " + it.Current);
        Console.WriteLine("is " + (nums.Select(x => x) is IEnumerable<int>));
        decimal[] prices = { 1.10m, 2.25m, 0.05m };
        Console.WriteLine("decimal " + prices.Sum() + " " + prices.Average() + " " + prices.Min() + " " + prices.Max() + " " + units.Sum(u => u.Hp * 0.5m) + " " + units.Max(u => (decimal)u.Team));
        var lookup = units.ToLookup(u => u.Team, u => u.Name);
        Console.WriteLine("lookup " + lookup.Count + " " + string.Join("+", lookup[1].ToArray()) + " " + lookup[9].Count() + " " + lookup.Contains(2) + " " + lookup.Contains(7));
        foreach (var g in lookup) Console.Write(g.Key + ":" + g.Count() + " ");
        Console.WriteLine();
        var byFirst = new[] { "ant", "ape", "bee" }.ToLookup(w => w[0]);
        Console.WriteLine("lookup chars " + string.Join(",", byFirst['a'].ToArray()) + " " + byFirst['z'].Any());
    }
}
