// Enums kept by the library's collections keep their type: printed through string.Join, boxing
// from a List, Dictionary keys, sorting, LINQ, arrays of every rank, and the enums the runtime
// declares itself.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;

public enum Suit { Hearts = 1, Spades, Clubs }
[Flags] public enum Buff : byte { None = 0, Haste = 1, Shield = 2 }
public enum Wide : long { Far = 1L << 40, Farther }

public static class Program {
    static string Name<T>(T v) { return v.ToString(); }

    public static void Main() {
        var hand = new List<Suit> { Suit.Clubs, Suit.Hearts, Suit.Spades };
        object first = hand[0];
        Console.WriteLine(string.Join(",", hand) + " " + first + " " + first.GetType() + " " + hand[1].ToString() + " " + Name(hand[2]));
        IList untyped = hand;
        Console.WriteLine(untyped[0] + " " + untyped[0].GetType());
        var counts = new Dictionary<Suit, int> { { Suit.Spades, 2 }, { Suit.Hearts, 1 } };
        foreach (var kv in counts) Console.Write(kv.Key + "=" + kv.Value + " " + kv + ";");
        Console.WriteLine();
        Console.WriteLine(string.Join(",", counts.Keys) + " " + string.Join(",", counts));
        var owner = new Dictionary<string, Suit> { { "ann", Suit.Clubs } };
        Console.WriteLine(string.Join(",", owner.Values) + " " + owner["ann"] + " " + (object)owner["ann"]);
        var buffs = new List<Buff> { Buff.Haste | Buff.Shield, Buff.None };
        var wides = new List<Wide> { Wide.Farther };
        Console.WriteLine(string.Join(",", buffs) + " " + buffs[0] + " " + string.Join(",", wides) + " " + (object)wides[0]);
        Console.WriteLine(string.Join(",", hand.Select(s => s)) + " " + string.Join(",", hand.OrderBy(s => s)) + " " + hand.Max() + " " + hand.First() + " " + string.Join(",", hand.ToArray()));
        Console.WriteLine(string.Join(",", new HashSet<Suit>(hand)) + " " + string.Join(",", new Queue<Suit>(hand)) + " " + string.Join(",", new Stack<Suit>(hand)) + " " + string.Join(",", new LinkedList<Suit>(hand)));
        var sorted = new SortedDictionary<Suit, string> { { Suit.Clubs, "c" }, { Suit.Hearts, "h" } };
        Console.WriteLine(string.Join(",", sorted) + " " + string.Join(",", sorted.Keys));
        foreach (var g in hand.GroupBy(s => s == Suit.Hearts)) Console.Write(g.Key + ":" + string.Join("/", g) + ";");
        Console.WriteLine();
        Console.WriteLine(string.Join(",", hand.Cast<object>().ToList()) + " " + string.Join(",", hand.ToDictionary(s => s, s => (int)s)));
        var table = new List<KeyValuePair<Suit, Buff>> { new KeyValuePair<Suit, Buff>(Suit.Spades, Buff.Haste) };
        Console.WriteLine(table[0] + " " + string.Join(",", table));
        var maybe = new List<Suit?> { Suit.Hearts, null };
        Console.WriteLine(string.Join(",", maybe) + " " + maybe[0]);
        var days = new List<DayOfWeek> { DayOfWeek.Monday };
        Console.WriteLine(string.Join(",", days) + " " + days[0]);
        var row = new[] { Suit.Spades, Suit.Hearts };
        Array.Sort(row);
        Console.WriteLine(string.Join(",", row) + " " + row.GetValue(0) + " " + Array.IndexOf(row, Suit.Spades) + " " + row.Contains(Suit.Hearts) + " " + hand.IndexOf(Suit.Spades) + " " + hand.Contains(Suit.Clubs));
        var board = new Suit[2, 2];
        board[1, 1] = Suit.Clubs;
        var jag = new[] { new[] { Suit.Spades } };
        Console.WriteLine(board[1, 1] + " " + board.GetValue(1, 1) + " " + board.GetValue(0, 0) + " " + jag[0][0] + " " + string.Join(",", jag[0]));
        var grown = new Suit[1];
        Array.Resize(ref grown, 2);
        Console.WriteLine(string.Join(",", grown) + " " + new ArrayList { Suit.Clubs }[0] + " " + string.Format("{0} {1}", hand[0], row[0]));
        Suit parsed;
        Console.WriteLine(Enum.TryParse("Clubs", out parsed) + " " + parsed);
    }
}
