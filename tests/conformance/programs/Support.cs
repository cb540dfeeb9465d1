using System;
using System.Collections;
using System.Collections.Generic;

class Point : IEquatable<Point>, IComparable<Point>
{
    public int X, Y;
    public static int TypedCalls;
    public Point(int x, int y) { X = x; Y = y; }
    public bool Equals(Point other) { TypedCalls++; return other != null && other.X == X && other.Y == Y; }
    public override bool Equals(object o) { return Equals(o as Point); }
    public override int GetHashCode() { return X * 31 + Y; }
    public int CompareTo(Point other) { return X != other.X ? X.CompareTo(other.X) : Y.CompareTo(other.Y); }
}

class Plain { }

class Cache<T>
{
    readonly List<T> items = new List<T>();
    public void Add(T item) { if (IndexOf(item) < 0) items.Add(item); }
    public int IndexOf(T item)
    {
        var eq = EqualityComparer<T>.Default;
        for (int i = 0; i < items.Count; i++) if (eq.Equals(items[i], item)) return i;
        return -1;
    }
    public T Largest()
    {
        var cmp = Comparer<T>.Default;
        T best = items[0];
        foreach (var x in items) if (cmp.Compare(x, best) > 0) best = x;
        return best;
    }
    public int Count { get { return items.Count; } }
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
        // Default comparers for every kind of T.
        Console.WriteLine("int eq " + EqualityComparer<int>.Default.Equals(3, 3) + " " + EqualityComparer<int>.Default.Equals(3, 4) + " " + EqualityComparer<int>.Default.GetHashCode(7));
        Console.WriteLine("string eq " + EqualityComparer<string>.Default.Equals("a", "a") + " " + EqualityComparer<string>.Default.Equals(null, null) + " " + EqualityComparer<string>.Default.Equals("a", null) + " " + EqualityComparer<string>.Default.GetHashCode(null));
        Console.WriteLine("compare " + Comparer<int>.Default.Compare(1, 2) + " " + Comparer<int>.Default.Compare(5, 5) + " " + Comparer<string>.Default.Compare("b", "a") + " " + Comparer<double>.Default.Compare(1.5, -1) + " " + Comparer<string>.Default.Compare(null, "a"));
        Point.TypedCalls = 0;
        Console.WriteLine("point eq " + EqualityComparer<Point>.Default.Equals(new Point(1, 2), new Point(1, 2)) + " " + EqualityComparer<Point>.Default.Equals(new Point(1, 2), new Point(2, 1)) + " typed " + Point.TypedCalls);
        Console.WriteLine("point cmp " + Comparer<Point>.Default.Compare(new Point(1, 5), new Point(2, 0)) + " " + Comparer<Point>.Default.Compare(new Point(3, 1), new Point(3, 0)));
        var plain = new Plain();
        Console.WriteLine("plain " + EqualityComparer<Plain>.Default.Equals(plain, plain) + " " + EqualityComparer<Plain>.Default.Equals(plain, new Plain()));
        Console.WriteLine("same default " + ReferenceEquals(EqualityComparer<int>.Default, EqualityComparer<int>.Default));
        var ints = new Cache<int>();
        foreach (int i in new[] { 4, 9, 4, 1, 9 }) ints.Add(i);
        Console.WriteLine("cache int " + ints.Count + " " + ints.IndexOf(1) + " " + ints.Largest());
        var names = new Cache<string>();
        foreach (string s in new[] { "pear", "fig", "pear", "apple" }) names.Add(s);
        Console.WriteLine("cache string " + names.Count + " " + names.Largest());
        var points = new Cache<Point>();
        points.Add(new Point(1, 1)); points.Add(new Point(1, 1)); points.Add(new Point(0, 9));
        Console.WriteLine("cache point " + points.Count + " " + points.Largest().X);
        IEqualityComparer<int> asInterface = EqualityComparer<int>.Default;
        Console.WriteLine("interface " + asInterface.Equals(2, 2));
        var dict = new Dictionary<string, int>(3);
        dict["x"] = 1;
        Console.WriteLine("dict " + dict["x"]);

        // GC and weak references.
        var kept = new object();
        var weak = new WeakReference(kept);
        Console.WriteLine("weak alive " + weak.IsAlive + " " + (weak.Target == kept));
        WeakReference dead = MakeWeak();
        GC.Collect();
        GC.WaitForPendingFinalizers();
        Console.WriteLine("weak dead " + dead.IsAlive + " " + (dead.Target == null));
        var typed = new WeakReference<Plain>(plain);
        Plain back;
        Console.WriteLine("typed weak " + typed.TryGetTarget(out back) + " " + (back == plain));
        Console.WriteLine("memory " + (GC.GetTotalMemory(true) >= 0) + " " + (GC.MaxGeneration >= 0));
        GC.KeepAlive(kept);

        // IntPtr.
        IntPtr p = new IntPtr(42);
        Console.WriteLine("intptr " + IntPtr.Zero + " " + (IntPtr.Size == 4 || IntPtr.Size == 8) + " " + p.ToInt32() + " " + p.ToInt64() + " " + (p == new IntPtr(42)) + " " + (p != IntPtr.Zero) + " " + (int)p + " " + (long)(IntPtr)7L + " " + p.Equals(new IntPtr(42)));

        // Arrays.
        int[] sorted = { 1, 3, 5, 7, 9, 11 };
        Console.WriteLine("binarysearch " + Array.BinarySearch(sorted, 7) + " " + Array.BinarySearch(sorted, 4) + " " + Array.BinarySearch(sorted, 0) + " " + Array.BinarySearch(sorted, 12) + " " + Array.BinarySearch((Array)sorted, 9));
        string[] words = { "ant", "bee", "cat" };
        Console.WriteLine("binarysearch str " + Array.BinarySearch(words, "bee") + " " + Array.BinarySearch(words, "bat") + " " + Array.BinarySearch(words, "cat", Comparer<string>.Default));
        Array created = Array.CreateInstance(typeof(int), 3);
        created.SetValue(5, 1);
        Console.WriteLine("createinstance " + created.Length + " " + created.GetValue(1) + " " + created.GetValue(0) + " " + (created is int[]));
        Array strings = Array.CreateInstance(typeof(string), 2);
        Console.WriteLine("createinstance string " + (strings.GetValue(0) == null) + " " + strings.GetType().Name);
        IEnumerator e = ((Array)words).GetEnumerator();
        var seen = new List<string>();
        while (e.MoveNext()) seen.Add((string)e.Current);
        e.Reset();
        e.MoveNext();
        Console.WriteLine("enumerator " + string.Join("+", seen.ToArray()) + " " + e.Current);
        int[] rev = { 1, 2, 3, 4 };
        Array.Reverse(rev);
        Array.Clear(rev, 1, 2);
        Console.WriteLine("reverse clear " + rev[0] + rev[1] + rev[2] + rev[3]);

        // Type's questions.
        Console.WriteLine("isarray " + typeof(int[]).IsArray + " " + typeof(int).IsArray + " " + words.GetType().IsArray + " " + typeof(int[]).GetElementType().Name);
        Console.WriteLine("valuetype " + typeof(int).IsValueType + " " + typeof(string).IsValueType + " " + typeof(Point).IsValueType + " " + typeof(DateTime).IsValueType);
        Type[] args = typeof(Dictionary<string, int>).GetGenericArguments();
        Console.WriteLine("generic args " + args.Length + " " + args[0].Name + " " + args[1].Name + " " + typeof(List<int>).IsGenericType + " " + typeof(int).IsGenericType);
        Type[] own = typeof(Cache<Point>).GetGenericArguments();
        Console.WriteLine("own generic " + own.Length + " " + own[0].Name);
        Console.WriteLine("assignable " + typeof(object).IsAssignableFrom(typeof(Point)) + " " + typeof(IEquatable<Point>).IsAssignableFrom(typeof(Point)) + " " + typeof(Point).IsAssignableFrom(typeof(object)));
        Console.WriteLine("basetype " + typeof(Point).BaseType.Name + " " + typeof(int).BaseType.Name);
        Delegates();
        StringComparers();
    }

    static int Sign(int x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }

    static void StringComparers()
    {
        var words = new List<string> { "beta", "Alpha", "alpha", "Beta", "_x", "10", "9" };
        words.Sort(StringComparer.Ordinal);
        Console.WriteLine("ordinal " + string.Join(",", words.ToArray()));
        words.Sort(StringComparer.OrdinalIgnoreCase);
        Console.WriteLine("ignore case " + words.IndexOf("Alpha") / 2 + " " + words[words.Count - 1].ToLower());
        var arr = new[] { "b", "A", "a", "B" };
        Array.Sort(arr, StringComparer.InvariantCulture);
        Console.WriteLine("culture " + string.Join(",", arr));
        Console.WriteLine("compare " + Sign(StringComparer.Ordinal.Compare("a", "B")) + " " + Sign(StringComparer.OrdinalIgnoreCase.Compare("a", "B")) + " " + StringComparer.OrdinalIgnoreCase.Equals("HeLLo", "hello")
            + " " + StringComparer.Ordinal.Equals("a", "A") + " " + (StringComparer.OrdinalIgnoreCase.GetHashCode("ABC") == StringComparer.OrdinalIgnoreCase.GetHashCode("abc")) + " " + Sign(StringComparer.Ordinal.Compare(null, "a")));
    }

    static WeakReference MakeWeak() { return new WeakReference(new Plain()); }

    int hits;
    void Hit() { hits++; }
    static void Quiet() { }

    // Delegate equality: the same method on the same target.
    static void Delegates()
    {
        var p = new Program();
        var q = new Program();
        Action a = p.Hit, b = p.Hit, c = q.Hit, s = Quiet;
        Console.WriteLine("delegates " + (a == b) + " " + (a == c) + " " + a.Equals(b) + " " + (a != c) + " " + (a.GetHashCode() == b.GetHashCode()));
        Console.WriteLine("method " + a.Method.Name + " " + s.Method.Name + " " + (a.Target == p) + " " + (s.Target == null) + " " + a.Method.IsStatic + " " + s.Method.DeclaringType.Name);
        Action m = a + c;
        Console.WriteLine("invocation list " + m.GetInvocationList().Length + " " + (m == (a + c)) + " " + ((m - c) == a) + " " + a.GetInvocationList().Length);
        Func<int, string> f = x => x.ToString();
        Console.WriteLine("return type " + f.Method.ReturnType.Name);
    }
}
