using System;
using System.Collections;
using System.Collections.Generic;
using System.Collections.ObjectModel;

class ByLength : IComparer<string>
{
    public int Compare(string a, string b) { return a.Length != b.Length ? a.Length.CompareTo(b.Length) : string.CompareOrdinal(a, b); }
}

class CaseBlind : IEqualityComparer<string>
{
    public int Calls;
    public bool Equals(string a, string b) { Calls++; return string.Equals(a.ToLower(), b.ToLower()); }
    public int GetHashCode(string s) { return s.ToLower().GetHashCode(); }
}

class Program
{
    static void Try(string label, Func<object> f)
    {
        try { Console.WriteLine(label + ": " + f()); }
        catch (Exception e) { Console.WriteLine(label + ": " + e.GetType().Name); }
    }

    static void Main()
    {
        var sd = new SortedDictionary<string, int>();
        sd["pear"] = 3; sd["apple"] = 1; sd.Add("fig", 7); sd["apple"] = 2;
        foreach (var kv in sd) Console.WriteLine("sd " + kv.Key + "=" + kv.Value);
        foreach (var k in sd.Keys) Console.Write(k + " ");
        foreach (var v in sd.Values) Console.Write(v + " ");
        Console.WriteLine(sd.Count + " " + sd.Keys.Count);
        int got;
        Console.WriteLine("sd find " + sd.ContainsKey("fig") + " " + sd.TryGetValue("kiwi", out got) + " " + got + " " + sd.TryGetValue("pear", out got) + " " + got + " " + sd.ContainsValue(7) + " " + sd.Remove("fig") + " " + sd.Remove("fig") + " " + sd.Count);
        Try("sd missing", () => sd["zzz"]);
        Try("sd dup", () => { sd.Add("pear", 1); return 0; });
        var byLen = new SortedDictionary<string, bool>(new ByLength());
        foreach (var w in new[] { "ccc", "a", "bb", "aa", "dddd" }) byLen[w] = true;
        Console.WriteLine("comparer " + string.Join(",", new List<string>(byLen.Keys).ToArray()));
        var nums = new SortedDictionary<int, string> { { 5, "five" }, { -1, "minus" }, { 3, "three" } };
        foreach (KeyValuePair<int, string> kv in nums) Console.Write(kv.Key + ":" + kv.Value + " ");
        Console.WriteLine();

        var sl = new SortedList<int, string>();
        sl.Add(30, "c"); sl.Add(10, "a"); sl[20] = "b";
        Console.WriteLine("sl " + sl.Count + " " + sl.Keys[0] + " " + sl.Values[2] + " " + sl.IndexOfKey(20) + " " + sl.IndexOfKey(25) + " " + sl.IndexOfValue("c") + " " + sl[10]);
        sl.RemoveAt(0);
        foreach (var kv in sl) Console.Write(kv.Key + "=" + kv.Value + " ");
        Console.WriteLine();

        var ll = new LinkedList<int>();
        ll.AddLast(2); ll.AddLast(3); ll.AddFirst(1);
        LinkedListNode<int> mid = ll.Find(2);
        ll.AddAfter(mid, 25); ll.AddBefore(mid, 15);
        foreach (int x in ll) Console.Write(x + " ");
        Console.WriteLine("| " + ll.Count + " " + ll.First.Value + " " + ll.Last.Value + " " + mid.Next.Value + " " + mid.Previous.Value + " " + (ll.First.Previous == null) + " " + (mid.List == ll));
        ll.Remove(25); ll.RemoveFirst(); ll.RemoveLast(); ll.Remove(mid);
        Console.Write("after ");
        for (var n = ll.First; n != null; n = n.Next) Console.Write(n.Value + " ");
        Console.WriteLine(ll.Count + " " + ll.Contains(15) + " " + ll.Contains(2) + " " + (mid.List == null));
        Try("ll empty", () => { new LinkedList<string>().RemoveFirst(); return 0; });
        var names = new LinkedList<string>(new[] { "x", "y" });
        names.First.Value = "w";
        Console.WriteLine("ll strings " + names.First.Value + names.Last.Value + " " + (names.Find("q") == null));

        var list = new List<int> { 3, 1, 2 };
        ReadOnlyCollection<int> ro = list.AsReadOnly();
        list.Add(9);
        Console.WriteLine("readonly " + ro.Count + " " + ro[3] + " " + ro.Contains(1) + " " + ro.IndexOf(2));
        int sum = 0;
        foreach (int x in ro) sum += x;
        Console.WriteLine("readonly sum " + sum);
        IList<int> asList = ro;
        Try("readonly add", () => { asList.Add(1); return 0; });
        var wrapped = new ReadOnlyCollection<string>(new List<string> { "a", "b" });
        Console.WriteLine("wrapped " + wrapped.Count + " " + wrapped[1]);

        var al = new ArrayList();
        al.Add(1); al.Add("two"); al.Add(3.5); al.Insert(0, "zero");
        Console.WriteLine("arraylist " + al.Count + " " + al[0] + " " + al[2] + " " + al.IndexOf(3.5) + " " + al.Contains("two") + " " + al.Contains(2));
        al.Remove("two"); al.RemoveAt(0);
        foreach (object o in al) Console.Write(o + " ");
        Console.WriteLine();
        var sortable = new ArrayList { 5, 2, 9, 1 };
        sortable.Sort();
        sortable.Reverse();
        Console.WriteLine("sorted " + string.Join(",", Array.ConvertAll(sortable.ToArray(), o => o.ToString())));
        Try("arraylist range", () => al[10]);

        var ht = new Hashtable();
        ht["a"] = 1; ht.Add("b", 2); ht[3] = "three";
        Console.WriteLine("hashtable " + ht.Count + " " + ht["a"] + " " + ht[3] + " " + (ht["none"] == null) + " " + ht.ContainsKey("b") + " " + ht.Contains("c") + " " + ht.ContainsValue(2));
        ht.Remove("a");
        var keys = new List<string>();
        foreach (DictionaryEntry e in ht) keys.Add(e.Key + "=" + e.Value);
        keys.Sort();
        Console.WriteLine("entries " + string.Join(" ", keys.ToArray()) + " " + ht.Keys.Count + " " + ht.Values.Count);
        Try("hashtable dup", () => { ht.Add("b", 5); return 0; });

        // Dictionaries with a key comparer, host or interpreted.
        var blind = new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase);
        blind["Apple"] = 1; blind["APPLE"] += 1; blind.Add("pear", 5);
        Console.WriteLine("comparer dict " + blind.Count + " " + blind["apple"] + " " + blind.ContainsKey("PEAR") + " " + blind.ContainsKey("fig"));
        Try("comparer dup", () => { blind.Add("Pear", 1); return 0; });
        var cb = new CaseBlind();
        var own = new Dictionary<string, string>(10, cb);
        own["X"] = "a"; own["x"] = "b";
        Console.WriteLine("own comparer " + own.Count + " " + own["X"] + " " + (cb.Calls > 0));
    }
}
