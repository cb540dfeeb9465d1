// Arrays seen through the collection interfaces, array covariance and enum arrays.
using System;
using System.Collections;
using System.Collections.Generic;

public enum Color { Red, Green, Blue }
public enum Small : byte { A = 1, B = 200 }

public class Animal {
    public string Name;
    public Animal(string n) { Name = n; }
    public override string ToString() { return Name; }
}
public class Dog : Animal { public Dog(string n) : base(n) { } }

public struct Point {
    public int X, Y;
    public Point(int x, int y) { X = x; Y = y; }
    public override string ToString() { return "(" + X + "," + Y + ")"; }
}

public static class Program {
    static int Total(IEnumerable<int> items) {
        int t = 0;
        foreach (int i in items) t += i;
        return t;
    }

    static string Show<T>(IList<T> list) {
        string s = list.Count + ":";
        for (int i = 0; i < list.Count; i++) s += " " + list[i];
        return s;
    }

    static int CountOf(ICollection c) { return c.Count; }

    static string Names(IEnumerable<Animal> animals) {
        string s = "";
        foreach (var a in animals) s += a.Name + ";";
        return s;
    }

    static string ReadOnly<T>(IReadOnlyList<T> list) {
        string s = "";
        for (int i = 0; i < list.Count; i++) s += list[i] + ",";
        return s;
    }

    static T First<T>(IEnumerable<T> e) {
        foreach (T t in e) return t;
        return default(T);
    }

    static int Len<T>(IReadOnlyCollection<T> c) { return c.Count; }

    static void Helpers() {
        Console.WriteLine(First(new[] { 4, 5 }) + " " + First(new string[0]) + " " +
                          Len(new[] { 'a', 'b' }));
        using (IEnumerator<int> e = ((IEnumerable<int>)new[] { 9 }).GetEnumerator()) {
            e.MoveNext();
            Console.WriteLine(e.Current);
        }
        var set = new HashSet<int>(new[] { 1, 2, 2, 3 });
        Console.WriteLine(set.Count + " " +
                          string.Join(",", (IEnumerable<string>)new[] { "c", "d" }));
        object[] boxes = { 1, 2.5, "s" };
        Console.WriteLine(Array.IndexOf(boxes, "s") + " " + ((IList)boxes).Contains(2.5) + " " +
                          ((IList)boxes).Count);
        int[] data = { 5, 3, 8 };
        Array.Sort(data);
        IList<int> view = data;
        Console.WriteLine(view[0] + " " + view[2]);
        Color[] colors = { Color.Blue, Color.Red };
        Array.Sort(colors);
        Console.WriteLine(colors[0] + " " + colors[1]);
    }

    static void Interfaces() {
        int[] nums = { 3, 1, 4, 1, 5 };
        Console.WriteLine("total " + Total(nums) + " " + Show(nums) + " " + CountOf(nums));
        IList<int> list = nums;
        list[0] = 30;
        Console.WriteLine(nums[0] + " " + list.Contains(4) + " " + list.Contains(9) + " " + list.IndexOf(1) + " " + list.IndexOf(7));
        Console.WriteLine("readonly " + list.IsReadOnly + " " + ReadOnly(nums));
        ICollection<int> col = nums;
        int[] copy = new int[7];
        col.CopyTo(copy, 2);
        Console.WriteLine("copy " + string.Join(",", copy) + " count " + col.Count);
        try { list.Add(1); } catch (NotSupportedException) { Console.WriteLine("Add NotSupportedException"); }
        try { col.Clear(); } catch (NotSupportedException) { Console.WriteLine("Clear NotSupportedException"); }
        try { list.RemoveAt(0); } catch (NotSupportedException) { Console.WriteLine("RemoveAt NotSupportedException"); }
        try { Console.WriteLine(list[9]); } catch (ArgumentOutOfRangeException) { Console.WriteLine("ArgumentOutOfRangeException"); } catch (IndexOutOfRangeException) { Console.WriteLine("IndexOutOfRangeException"); }
        IEnumerator<int> e = ((IEnumerable<int>)nums).GetEnumerator();
        string seen = "";
        while (e.MoveNext()) seen += e.Current;
        Console.WriteLine("enumerated " + seen);
        IEnumerator ne = ((IEnumerable)nums).GetEnumerator();
        int n = 0;
        while (ne.MoveNext()) n += (int)ne.Current;
        Console.WriteLine("non-generic " + n);
        string[] words = { "b", "a", "c" };
        IList<string> ws = words;
        Console.WriteLine(Show(ws) + " " + ws.IndexOf("c") + " " + ws.Contains("z"));
        Point[] pts = { new Point(1, 2), new Point(3, 4) };
        IList<Point> pl = pts;
        Console.WriteLine(Show(pl) + " " + pl.Contains(new Point(3, 4)) + " " + pl.IndexOf(new Point(9, 9)));
        var fromArray = new List<int>(nums);
        fromArray.AddRange(new int[] { 8, 9 });
        Console.WriteLine("list " + fromArray.Count + " " + fromArray[6]);
        Animal[] zoo = { new Animal("cat"), new Dog("rex") };
        IList<Animal> zl = zoo;
        Console.WriteLine(Show(zl) + " " + zl.IndexOf(zoo[1]));
    }

    static void Checks() {
        object o = new int[3];
        Console.WriteLine((o is IList<int>) + " " + (o is ICollection<int>) + " " + (o is IEnumerable<int>) + " " + (o is IReadOnlyList<int>) + " " + (o is IReadOnlyCollection<int>));
        Console.WriteLine((o is IList<long>) + " " + (o is IEnumerable<object>) + " " + (o is IList) + " " + (o is ICollection) + " " + (o is IEnumerable) + " " + (o is ICloneable));
        var asList = o as IList<int>;
        Console.WriteLine(asList != null ? "as " + asList.Count : "as null");
        object s = new string[] { "x", "y" };
        Console.WriteLine((s is IEnumerable<object>) + " " + (s is IList<object>) + " " + (s is IEnumerable<string>) + " " + (s is IReadOnlyList<object>) + " " + (s is object[]));
        IEnumerable<object> objs = (IEnumerable<object>)s;
        foreach (object x in objs) Console.Write(x + " ");
        Console.WriteLine();
        object dogs = new Dog[] { new Dog("a") };
        Console.WriteLine((dogs is Animal[]) + " " + (dogs is IList<Animal>) + " " + (dogs is IEnumerable<Dog>) + " " + (dogs is Dog[]) + " " + (dogs is string[]));
        object animals = new Animal[1];
        Console.WriteLine((animals is Dog[]) + " " + (animals is IList<string>) + " " +
                          (animals is IList<Dog>) + " " + (dogs is IEnumerable<Point>));
        try {
            var cats = (IList<Dog>)animals;
            Console.WriteLine(cats.Count);
        } catch (InvalidCastException) {
            Console.WriteLine("InvalidCastException animals");
        }
        try { var l = (IList<string>)o; Console.WriteLine("cast " + l); } catch (InvalidCastException) { Console.WriteLine("InvalidCastException"); }
        object structs = new Point[2];
        Console.WriteLine((structs is IList<Point>) + " " + (structs is IEnumerable<object>) + " " + (structs is object[]));
    }

    static void Covariance() {
        object[] o = new string[3];
        o[0] = "fine";
        o[1] = null;
        try { o[2] = 5; Console.WriteLine("stored"); } catch (ArrayTypeMismatchException) { Console.WriteLine("ArrayTypeMismatchException int"); }
        try { o[2] = new object(); Console.WriteLine("stored"); } catch (ArrayTypeMismatchException) { Console.WriteLine("ArrayTypeMismatchException object"); }
        Animal[] a = new Dog[2];
        a[0] = new Dog("d");
        try { a[1] = new Animal("x"); Console.WriteLine("stored"); } catch (ArrayTypeMismatchException) { Console.WriteLine("ArrayTypeMismatchException animal"); }
        Console.WriteLine(o[0] + " " + a[0] + " " + o.GetType() + " " + a.GetType());
        Animal[][] jag = new Dog[2][];
        object[][] oo = new string[1][];
        object[] rows = new Dog[2][];
        Console.WriteLine(jag.GetType() + " " + oo.GetType() + " " + rows.GetType() + " " + ((Animal[][])rows).Length + " " + ((object[][])rows).Length);
        object dd = new Dog[1][];
        Console.WriteLine((dd is IEnumerable<Animal[]>) + " " + (dd is IList<object[]>) + " " + (dd is string[][]) + " " + (dd is IEnumerable<Animal>));
        try { var bad = (string[][])dd; Console.WriteLine(bad.Length); } catch (InvalidCastException) { Console.WriteLine("InvalidCastException jagged"); }
        try { rows[0] = new Animal[1]; Console.WriteLine("stored"); } catch (ArrayTypeMismatchException) { Console.WriteLine("ArrayTypeMismatchException row"); }
        rows[1] = new Dog[] { new Dog("pup") };
        Console.WriteLine(((Dog[])rows[1])[0]);
        IList<object> io = new string[] { "q" };
        try { io[0] = 3; Console.WriteLine("stored"); } catch (ArrayTypeMismatchException) { Console.WriteLine("ArrayTypeMismatchException list"); }
        Console.WriteLine(io[0]);
        object[] arr2 = new Animal[1];
        arr2[0] = new Dog("ok");
        Console.WriteLine(arr2[0]);
        object[] mixed = new object[1];
        mixed[0] = 1;
        Console.WriteLine(mixed[0]);
    }

    static void Enums() {
        Color[] colors = { Color.Green, Color.Blue, Color.Red };
        int[] raw = (int[])(object)colors;
        Console.WriteLine(raw[0] + " " + raw[1] + " " + raw.Length);
        raw[2] = 1;
        Console.WriteLine(colors[2]);
        Color[] back = (Color[])(object)new int[] { 2, 0 };
        Console.WriteLine(back[0] + " " + back[1] + " " + back.GetType());
        object co = colors;
        Console.WriteLine((co is int[]) + " " + (co is uint[]) + " " + (co is Color[]) + " " + (co is long[]) + " " + (co is IList<Color>) + " " + (co is Small[]));
        object ints = new int[1];
        Console.WriteLine((ints is Color[]) + " " + (ints is uint[]) + " " + (ints is IList<uint>));
        object u = new uint[] { 4000000000 };
        int[] signed = (int[])u;
        Console.WriteLine(signed[0]);
        byte[] bytes = (byte[])(object)new Small[] { Small.B };
        Console.WriteLine(bytes[0] + " " + ((object)bytes is sbyte[]));
        sbyte[] sb = (sbyte[])(object)bytes;
        Console.WriteLine(sb[0]);
        try { var l = (long[])(object)colors; Console.WriteLine(l); } catch (InvalidCastException) { Console.WriteLine("InvalidCastException long"); }
        IList<Color> lc = colors;
        Console.WriteLine(lc[1] + " " + lc.IndexOf(Color.Blue) + " " + lc.Contains(Color.Red));
        object boxes = new object[] { Color.Red };
        Console.WriteLine(boxes is Color[]);
    }

    public static void Main() {
        Interfaces();
        Checks();
        Covariance();
        Enums();
        Helpers();
    }
}
