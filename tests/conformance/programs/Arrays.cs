// One-dimensional arrays of primitives, structs and objects: defaults, bounds errors, covariance,
// jagged arrays, Array.Copy/IndexOf/Sort/Resize.
using System;

public struct Pair {
    public int A;
    public string B;
    public override string ToString() { return A + ":" + B; }
}

public class Item {
    public string Name;
    public Item(string name) { Name = name; }
    public override string ToString() { return "Item(" + Name + ")"; }
}

public static class Program {
    static string Join<T>(T[] a) {
        if (a == null) return "null";
        string s = "[";
        for (int i = 0; i < a.Length; i++) s += (i > 0 ? " " : "") + a[i];
        return s + "]";
    }

    static void Primitives() {
        var ints = new int[5];
        var bytes = new byte[3];
        var longs = new long[2];
        var doubles = new double[2];
        var bools = new bool[2];
        var chars = new char[2];
        Console.WriteLine("defaults: " + Join(ints) + " " + Join(bytes) + " " + Join(longs) + " " +
                          Join(doubles) + " " + Join(bools) + " " + (int)chars[1]);
        for (int i = 0; i < ints.Length; i++) ints[i] = i * 10;
        ints[4] += 5;
        ints[0]++;
        bytes[0] = 255;
        bytes[0]++;
        bytes[1] = (byte)(bytes[2] - 1);
        longs[1] = long.MinValue;
        doubles[0] = 1.5;
        doubles[1] = doubles[0] * doubles[0];
        bools[1] = true;
        chars[0] = 'x';
        Console.WriteLine("written: " + Join(ints) + " " + Join(bytes) + " " + Join(longs) + " " +
                          Join(doubles) + " " + Join(bools) + " " + chars[0]);
        short[] shorts = { -1, 2, short.MaxValue };
        uint[] uints = { 1, uint.MaxValue };
        float[] floats = { 0.5f, -2f };
        sbyte[] sbytes = { -128, 127 };
        ushort[] ushorts = { 65535 };
        ulong[] ulongs = { ulong.MaxValue };
        Console.WriteLine("initialised: " + Join(shorts) + " " + Join(uints) + " " + Join(floats) +
                          " " + Join(sbytes) + " " + Join(ushorts) + " " + Join(ulongs));
        int sum = 0;
        foreach (int v in ints) sum += v;
        Console.WriteLine("sum " + sum + " length " + ints.Length + " empty " + new int[0].Length);
    }

    static void Objects() {
        var items = new Item[3];
        items[0] = new Item("a");
        items[2] = new Item("c");
        Console.WriteLine("objects: " + (items[1] == null) + " " + items[0] + " " + items[2].Name);
        string[] words = { "pear", "apple", "fig" };
        object[] objs = words;  // covariance
        Console.WriteLine("covariant: " + objs.Length + " " + objs[1]);
        try {
            objs[0] = 42;
            Console.WriteLine("stored an int in a string array");
        } catch (ArrayTypeMismatchException) {
            Console.WriteLine("ArrayTypeMismatchException");
        }
        object[] mixed = { 1, "two", 3.0, 'c', null, new Item("i") };
        Console.WriteLine("mixed: " + Join(mixed));
        var pairs = new Pair[2];
        pairs[0].A = 1;
        pairs[0].B = "one";
        pairs[1] = pairs[0];
        pairs[1].A = 2;
        Console.WriteLine("structs: " + Join(pairs));
        int[][] jagged = new int[3][];
        for (int i = 0; i < 3; i++) {
            jagged[i] = new int[i + 1];
            for (int j = 0; j <= i; j++) jagged[i][j] = i * j;
        }
        Console.WriteLine("jagged: " + Join(jagged[0]) + Join(jagged[1]) + Join(jagged[2]) + " " +
                          jagged[2].Length);
        Array asArray = words;
        Console.WriteLine("as Array: " + asArray.Length + " " + words.GetType().Name + " " +
                          new int[1].GetType().FullName);
    }

    static void Bounds() {
        var a = new int[3];
        int[] indices = { 3, -1, 100 };
        foreach (int i in indices) {
            try {
                a[i] = 1;
                Console.WriteLine("wrote " + i);
            } catch (IndexOutOfRangeException e) {
                Console.WriteLine("index " + i + ": " + e.GetType().Name);
            }
        }
        try {
            var p = new Pair[1];
            Console.WriteLine(p[1].A);
        } catch (IndexOutOfRangeException) {
            Console.WriteLine("struct read out of range");
        }
        try {
            int n = -1;
            var bad = new int[n];
            Console.WriteLine(bad.Length);
        } catch (OverflowException) {
            Console.WriteLine("negative size: OverflowException");
        }
        try {
            int[] none = null;
            Console.WriteLine(none.Length);
        } catch (NullReferenceException) {
            Console.WriteLine("null array: NullReferenceException");
        }
    }

    static int ByLength(string x, string y) { return x.Length - y.Length; }

    static void Library() {
        int[] src = { 5, 3, 9, 1, 7 };
        var dst = new int[7];
        Array.Copy(src, dst, 3);
        Array.Copy(src, 2, dst, 4, 3);
        Console.WriteLine("copy: " + Join(dst));
        Array.Copy(src, 0, src, 1, 4);
        Console.WriteLine("overlapping copy: " + Join(src));
        int[] nums = { 5, 3, 9, 1, 7, 3 };
        Console.WriteLine("indexof: " + Array.IndexOf(nums, 3) + " " + Array.IndexOf(nums, 4) + " " +
                          Array.IndexOf(nums, 3, 2));
        Array.Sort(nums);
        Console.WriteLine("sorted: " + Join(nums));
        string[] words = { "pear", "apple", "fig", "banana" };
        Console.WriteLine("indexof string: " + Array.IndexOf(words, "fig"));
        Array.Sort(words);
        Console.WriteLine("sorted strings: " + Join(words));
        Array.Sort(words, ByLength);
        Console.WriteLine("by length: " + Join(words));
        Array.Sort(words, (x, y) => y[0] - x[0]);
        Console.WriteLine("descending: " + Join(words));
        double[] ds = { 2.5, -1, 0 };
        Array.Sort(ds);
        Console.WriteLine("sorted doubles: " + Join(ds));
        Array.Resize(ref nums, 8);
        Console.WriteLine("grown: " + Join(nums));
        Array.Resize(ref nums, 2);
        Console.WriteLine("shrunk: " + Join(nums));
        int[] none = null;
        Array.Resize(ref none, 2);
        Console.WriteLine("from null: " + Join(none));
        var copy = new int[dst.Length];
        Array.Copy(dst, copy, dst.Length);
        copy[0] = -5;
        Console.WriteLine("copy is separate: " + Join(copy) + " " + dst[0]);
    }

    public static void Main() {
        Primitives();
        Objects();
        Bounds();
        Library();
    }
}
