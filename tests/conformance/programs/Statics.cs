// Static fields and type initialisers: each runs once, at first use (a static constructor) or
// before the first static field access (beforefieldinit), in dependency order; constants,
// readonly statics, static properties, statics of nested and generic types.
using System;

public static class Trace {
    public static string Text = "";
    public static void Add(string s) { Text += (Text.Length == 0 ? "" : ",") + s; }
}

public class Explicit {
    public static int Value;
    static Explicit() {
        Trace.Add("Explicit.cctor");
        Value = 10;
    }
    public static int Get() { return Value; }
    public int Instance = 1;
}

public class Fielded {
    // beforefieldinit: initialised at the latest by its first static field access; when exactly
    // is the runtime's choice, so only the values and the count are shown.
    public static int Runs;
    public static int A = Compute(5);
    public static int B = A * 2;
    static int Compute(int v) { Runs++; return v; }
    public static void Touch() {}
}

public class Chain1 {
    public static int V;
    static Chain1() { Trace.Add("Chain1"); V = Chain2.V + 1; }
}

public class Chain2 {
    public static int V;
    static Chain2() { Trace.Add("Chain2"); V = 100; }
}

public class Derived : BaseWithInit {
    public static string D;
    static Derived() { Trace.Add("Derived"); D = "d"; }
    public Derived() { Trace.Add("Derived()"); }
}

public class BaseWithInit {
    public static string B;
    static BaseWithInit() { Trace.Add("Base"); B = "b"; }
    public BaseWithInit() { Trace.Add("Base()"); }
}

public class Counter {
    public static int Instances;
    public static readonly string Prefix = "#";
    public const int Limit = 3;
    public const string Greeting = "hi";
    public readonly int Id;
    public Counter() { Instances++; Id = Instances; }
    public static int Next { get { return Instances + 1; } }
    public static string Names = "";
    public static string Tag { get; set; }
}

public class Generic<T> {
    public static int Count;
    public static string Init;
    static Generic() { Trace.Add("Generic<" + typeof(T).Name + ">"); Init = typeof(T).Name; }
}

public class Outer {
    public static int X = 1;
    public class Nested {
        public static int Y;
        static Nested() { Trace.Add("Nested"); Y = Outer.X + 41; }
    }
}

public class Thrower {
    public static int Value;
    static Thrower() {
        Trace.Add("Thrower");
        if (Value == 0) throw new InvalidOperationException("init failed");
    }
}

public struct StructStatics {
    public static int Shared = 7;
    public int Own;
    static StructStatics() { Trace.Add("StructStatics"); }
}

public static class Program {
    static int mainCounter;

    public static void Main() {
        Trace.Add("Main");
        Console.WriteLine("start: " + Trace.Text);
        Console.WriteLine("explicit: " + Explicit.Get() + " " + Explicit.Value + " " + Trace.Text);
        Explicit.Value = 11;
        new Explicit();
        Console.WriteLine("explicit again: " + Explicit.Get() + " " + Trace.Text);
        Fielded.Touch();
        int b = Fielded.B;
        Console.WriteLine("fielded: " + Fielded.A + " " + b + " runs " + Fielded.Runs);
        Trace.Text = "";
        Console.WriteLine("chain: " + Chain1.V + " " + Chain2.V + " " + Trace.Text);
        Trace.Text = "";
        new Derived();
        Console.WriteLine("derived: " + Trace.Text + " " + BaseWithInit.B + Derived.D);
        Trace.Text = "";
        for (int i = 0; i < Counter.Limit; i++) {
            var c = new Counter();
            Counter.Names += Counter.Prefix + c.Id;
        }
        Counter.Tag = "tagged";
        Console.WriteLine("counter: " + Counter.Instances + " " + Counter.Next + " " + Counter.Names + " " +
                          Counter.Greeting + " " + Counter.Tag);
        Generic<int>.Count += 2;
        Generic<string>.Count += 5;
        Generic<int>.Count++;
        Console.WriteLine("generic: " + Generic<int>.Count + " " + Generic<string>.Count + " " +
                          Generic<int>.Init + " " + Generic<string>.Init + " " + Trace.Text);
        Trace.Text = "";
        Console.WriteLine("nested: " + Outer.Nested.Y + " " + Trace.Text);
        Trace.Text = "";
        for (int attempt = 0; attempt < 2; attempt++) {
            try {
                Console.WriteLine("thrower: " + Thrower.Value);
            } catch (TypeInitializationException e) {
                Console.WriteLine("attempt " + attempt + ": " + e.GetType().Name + " inner " +
                                  e.InnerException.GetType().Name + " " + e.InnerException.Message);
            }
        }
        Console.WriteLine("thrower ran: " + Trace.Text);
        Trace.Text = "";
        var s = new StructStatics();
        s.Own = 1;
        Console.WriteLine("struct: " + s.Own + " " + StructStatics.Shared + " " + Trace.Text);
        mainCounter += 5;
        mainCounter *= 2;
        Console.WriteLine("own static: " + mainCounter);
    }
}
