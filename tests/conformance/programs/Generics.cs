// Generic classes, structs, interfaces and methods over ints, strings, structs and classes;
// static fields per constructed type; constraints; default(T); nested generics.
using System;
using System.Collections.Generic;

public interface IShape {
    string Name { get; }
    double Area();
}

public class Square : IShape {
    public double Side;
    public Square(double side) { Side = side; }
    public string Name { get { return "square"; } }
    public double Area() { return Side * Side; }
}

public class Circle : IShape {
    public double R;
    public Circle() { R = 1; }
    public string Name { get { return "circle"; } }
    public double Area() { return 3 * R * R; }
}

public class Box<T> {
    public T Value;
    public static int Created;
    public static string Label = "box of " + typeof(T).Name;
    public Box(T value) { Value = value; Created++; }
    public T Get() { return Value; }
    public Box<U> Map<U>(Func<T, U> f) { return new Box<U>(f(Value)); }
    public override string ToString() { return "Box(" + Value + ")"; }
}

public struct Pair<A, B> {
    public A First;
    public B Second;
    public Pair(A a, B b) { First = a; Second = b; }
    public Pair<B, A> Swap() { return new Pair<B, A>(Second, First); }
    public override string ToString() { return "<" + First + ", " + Second + ">"; }
}

public class Stack2<T> {
    T[] items = new T[2];
    int count;
    public void Push(T item) {
        if (count == items.Length) Array.Resize(ref items, count * 2);
        items[count++] = item;
    }
    public T Pop() { return items[--count]; }
    public int Count { get { return count; } }
    public T PeekOrDefault() { return count == 0 ? default(T) : items[count - 1]; }
}

public interface IConverter<in TIn, out TOut> {
    TOut Convert(TIn value);
}

public class Lengths : IConverter<string, int> {
    public int Convert(string value) { return value.Length; }
}

public class Node<T> where T : IComparable<T> {
    public T Value;
    public Node<T> Left, Right;
    public Node(T v) { Value = v; }
    public void Insert(T v) {
        if (v.CompareTo(Value) < 0) {
            if (Left == null) Left = new Node<T>(v); else Left.Insert(v);
        } else {
            if (Right == null) Right = new Node<T>(v); else Right.Insert(v);
        }
    }
    public void Walk(List<T> into) {
        if (Left != null) Left.Walk(into);
        into.Add(Value);
        if (Right != null) Right.Walk(into);
    }
}

public class Outer<T> {
    public class Inner {
        public T Held;
        public string Describe() { return "inner holds " + Held; }
    }
}

public static class Program {
    static T Max<T>(T a, T b) where T : IComparable<T> { return a.CompareTo(b) >= 0 ? a : b; }
    static void Swap<T>(ref T a, ref T b) { T t = a; a = b; b = t; }
    static T Make<T>() where T : new() { return new T(); }
    static double TotalArea<T>(List<T> shapes) where T : IShape {
        double sum = 0;
        foreach (T s in shapes) sum += s.Area();
        return sum;
    }
    static string Describe<T>(T value) where T : class { return value == null ? "null" : value.ToString(); }
    static int CountDefaults<T>(T[] items) {
        int n = 0;
        foreach (T item in items)
            if (object.Equals(item, default(T))) n++;
        return n;
    }
    static string TypeNames<T, U>(T t, U u) { return typeof(T).Name + "," + typeof(U).Name; }
    static int Depth<T>(int n) { return n == 0 ? 0 : 1 + Depth<Box<T>>(n - 1); }

    static void Classes() {
        var bi = new Box<int>(5);
        var bs = new Box<string>("five");
        var bs2 = new Box<string>("six");
        var bsq = new Box<Square>(new Square(2));
        Console.WriteLine(bi + " " + bs + " " + bi.Get() * 2 + " " + bs.Get().Length + " " +
                          bsq.Get().Area());
        Console.WriteLine("statics: " + Box<int>.Created + " " + Box<string>.Created + " " +
                          Box<Square>.Created + " " + Box<double>.Created);
        Console.WriteLine("labels: " + Box<int>.Label + " | " + Box<string>.Label + " | " +
                          Box<Square>.Label);
        Box<int>.Created = 100;
        Console.WriteLine("separate: " + Box<int>.Created + " " + Box<string>.Created);
        var mapped = bs2.Map(s => s.Length * 10);
        Console.WriteLine("map: " + mapped + " " + Box<int>.Created + " " + mapped.GetType().Name);
        var st = new Stack2<string>();
        Console.WriteLine("empty peek: " + (st.PeekOrDefault() == null));
        for (int i = 0; i < 5; i++) st.Push("s" + i);
        Console.WriteLine("stack: " + st.Count + " " + st.Pop() + " " + st.Pop() + " " + st.PeekOrDefault());
        var sd = new Stack2<double>();
        sd.Push(1.5);
        Console.WriteLine("double stack: " + sd.PeekOrDefault() + " " + sd.Pop() + " " + sd.PeekOrDefault());
        var inner = new Outer<long>.Inner();
        inner.Held = 1L << 33;
        Console.WriteLine(inner.Describe());
    }

    static void Structs() {
        var p = new Pair<int, string>(1, "one");
        var q = p.Swap();
        var copy = p;
        copy.First = 99;
        Console.WriteLine("pairs: " + p + " " + q + " " + copy + " " + q.First.Length);
        var nested = new Pair<Pair<int, int>, Box<char>>(new Pair<int, int>(3, 4), new Box<char>('z'));
        Console.WriteLine("nested: " + nested + " " + nested.First.Second + " " + nested.Second.Value);
        var list = new List<Pair<string, double>>();
        list.Add(new Pair<string, double>("a", 0.5));
        list.Add(new Pair<string, double>("b", 1.5));
        double total = 0;
        foreach (var item in list) total += item.Second;
        Console.WriteLine("list of pairs: " + list.Count + " " + list[1].First + " " + total);
    }

    static void Methods() {
        Console.WriteLine("max: " + Max(3, 7) + " " + Max("pear", "apple") + " " + Max(2.5, -1.0));
        int a = 1, b = 2;
        Swap(ref a, ref b);
        string s = "x", t = "y";
        Swap(ref s, ref t);
        Console.WriteLine("swap: " + a + b + " " + s + t);
        Console.WriteLine("new(): " + Make<Circle>().R + " " + Make<Circle>().Name + " " + Make<int>());
        var shapes = new List<IShape> { new Square(3), new Circle(), new Square(1) };
        Console.WriteLine("area: " + TotalArea(shapes));
        var squares = new List<Square> { new Square(2), new Square(4) };
        Console.WriteLine("area of squares: " + TotalArea(squares));
        Console.WriteLine("class constraint: " + Describe("text") + " " + Describe<Square>(null));
        Console.WriteLine("defaults: " + CountDefaults(new[] { 0, 1, 0, 2 }) + " " +
                          CountDefaults(new[] { "a", null, null }) + " " +
                          CountDefaults(new Pair<int, int>[3]));
        Console.WriteLine("type args: " + TypeNames(1, "s") + " " + TypeNames(new Square(1), 'c') + " " +
                          TypeNames<object, Box<int>>(null, null));
        Console.WriteLine("depth: " + Depth<int>(5));
        IConverter<string, int> conv = new Lengths();
        Console.WriteLine("interface: " + conv.Convert("four"));
        var root = new Node<int>(50);
        foreach (int v in new[] { 30, 70, 20, 40, 60, 80, 35 }) root.Insert(v);
        var walked = new List<int>();
        root.Walk(walked);
        string w = "";
        foreach (int v in walked) w += v + " ";
        Console.WriteLine("tree: " + w.Trim());
        var words = new Node<string>("m");
        foreach (string v in "q c x a n".Split(' ')) words.Insert(v);
        var ws = new List<string>();
        words.Walk(ws);
        Console.WriteLine("words: " + string.Join(",", ws.ToArray()));
    }

    public static void Main() {
        Classes();
        Structs();
        Methods();
    }
}
