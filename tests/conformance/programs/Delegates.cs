// Delegates and closures: static and instance methods, lambdas capturing locals, parameters and
// this, closures that outlive their scope, loop captures, multicast += and -=, Func and Action up
// to four arguments, custom delegate types, virtual methods as delegates, and events.
using System;
using System.Collections.Generic;

public delegate int BinaryOp(int a, int b);
public delegate void Notify(string message);
public delegate void PressHandler(object sender, int count);

public class Accumulator {
    int total;
    public string Name;
    public Accumulator(string name) { Name = name; }
    public int Add(int x) { total += x; return total; }
    public Func<int, int> Adder() { return x => total += x * Scale(); }
    public Action Reset() { return () => total = 0; }
    protected virtual int Scale() { return 1; }
    public int Total { get { return total; } }
}

public class Doubling : Accumulator {
    public Doubling() : base("doubling") {}
    protected override int Scale() { return 2; }
}

public class Button {
    public event Action<string> Clicked;
    public event PressHandler Pressed;
    int presses;
    public void Click(string who) {
        if (Clicked != null) Clicked(who);
    }
    public void Press() {
        PressHandler h = Pressed;
        if (h != null) h(this, ++presses);
    }
    public bool HasListeners { get { return Clicked != null; } }
}

public class Listener {
    public List<string> Heard = new List<string>();
    string name;
    public Listener(string name) { this.name = name; }
    public void OnClick(string who) { Heard.Add(name + " heard " + who); }
    public void Subscribe(Button b) { b.Clicked += OnClick; }
    public void Unsubscribe(Button b) { b.Clicked -= OnClick; }
}

public static class Program {
    static List<string> log = new List<string>();
    static int Add(int a, int b) { return a + b; }
    static int Mul(int a, int b) { return a * b; }
    static void Log(string m) { log.Add("log:" + m); }
    static void Shout(string m) { log.Add("shout:" + m.ToUpper()); }

    static Func<int> MakeCounter() {
        int count = 0;
        return () => ++count;
    }

    static Func<int, int> Compose(Func<int, int> f, Func<int, int> g) { return x => g(f(x)); }

    static void Basics() {
        BinaryOp op = Add;
        Console.WriteLine("static: " + op(3, 4) + " " + op.Invoke(10, 20));
        op = Mul;
        Console.WriteLine("reassigned: " + op(3, 4));
        BinaryOp anon = delegate(int a, int b) { return a - b; };
        BinaryOp lambda = (a, b) => a % b;
        Console.WriteLine("anonymous: " + anon(10, 3) + " lambda: " + lambda(10, 3));
        var acc = new Accumulator("acc");
        Func<int, int> bound = acc.Add;
        bound(5);
        bound(6);
        Console.WriteLine("instance: " + acc.Total + " " + bound(1));
        var adder = acc.Adder();
        adder(10);
        Console.WriteLine("captures this: " + acc.Total);
        acc.Reset()();
        Console.WriteLine("reset: " + acc.Total);
        var dbl = new Doubling();
        dbl.Adder()(5);
        Console.WriteLine("virtual in closure: " + dbl.Total);
        Func<int, int> virt = new Doubling().Add;
        Console.WriteLine("delegate to inherited: " + virt(4));
    }

    static void Closures() {
        var c1 = MakeCounter();
        var c2 = MakeCounter();
        c1();
        c1();
        Console.WriteLine("counters: " + c1() + " " + c2() + " " + c1());
        int shared = 0;
        Action inc = () => shared++;
        Func<int> read = () => shared;
        inc();
        inc();
        shared += 10;
        Console.WriteLine("shared local: " + read() + " " + shared);
        var actions = new List<Func<int>>();
        for (int i = 0; i < 3; i++) {
            int copy = i;
            actions.Add(() => copy * 10);
        }
        foreach (int j in new[] { 7, 8 }) actions.Add(() => j);
        string s = "";
        foreach (var f in actions) s += f() + " ";
        Console.WriteLine("loop captures: " + s.Trim());
        var square = Compose(x => x + 1, x => x * x);
        Console.WriteLine("compose: " + square(4) + " " + Compose(square, x => -x)(2));
        Func<int, Func<int, int>> curry = a => b => a * 100 + b;
        Console.WriteLine("curry: " + curry(3)(4));
        int depth = 0;
        Func<int, int> fact = null;
        fact = n => { depth++; return n <= 1 ? 1 : n * fact(n - 1); };
        Console.WriteLine("recursive lambda: " + fact(6) + " depth " + depth);
    }

    static void Shapes() {
        Action a0 = () => log.Add("a0");
        Action<int> a1 = x => log.Add("a1 " + x);
        Action<int, string> a2 = (x, y) => log.Add("a2 " + x + y);
        Action<int, string, double> a3 = (x, y, z) => log.Add("a3 " + x + y + z);
        Action<int, string, double, char> a4 = (x, y, z, w) => log.Add("a4 " + x + y + z + w);
        a0();
        a1(1);
        a2(2, "b");
        a3(3, "c", 0.5);
        a4(4, "d", 1.5, 'e');
        Func<int> f0 = () => 42;
        Func<int, int> f1 = x => x * 2;
        Func<int, int, string> f2 = (x, y) => x + "/" + y;
        Func<string, int, char, string> f3 = (x, y, z) => x + y + z;
        Func<double, double, double, double, double> f4 = (x, y, z, w) => x * y + z * w;
        log.Add("funcs " + f0() + " " + f1(21) + " " + f2(1, 2) + " " + f3("s", 3, 'c') + " " +
                f4(1.5, 2, 3, 0.25));
        Func<string, bool> isEmpty = string.IsNullOrEmpty;
        Func<object, string> show = o => o == null ? "null" : o.ToString();
        log.Add("method groups " + isEmpty("") + " " + isEmpty("x") + " " + show(null) + " " + show(5));
        foreach (string line in log) Console.WriteLine(line);
        log.Clear();
    }

    static void Multicast() {
        Notify n = Log;
        n += Shout;
        n += Log;
        n("one");
        n -= Log;  // removes the last Log
        n("two");
        n -= Shout;
        n("three");
        n -= Log;
        Console.WriteLine("empty after removals: " + (n == null));
        foreach (string line in log) Console.WriteLine(line);
        log.Clear();
        Func<int> many = () => 1;
        many += () => 2;
        many += () => 3;
        Console.WriteLine("multicast result is the last: " + many());
        Notify removedMissing = Log;
        removedMissing -= Shout;
        removedMissing("still");
        Console.WriteLine(log[0] + " " + log.Count);
        log.Clear();
        Action a = null;
        a += () => log.Add("x");
        a += a;
        a();
        Console.WriteLine("combined with itself: " + log.Count);
        log.Clear();
    }

    static void Events() {
        var b = new Button();
        var l1 = new Listener("l1");
        var l2 = new Listener("l2");
        Console.WriteLine("no listeners: " + b.HasListeners);
        b.Click("nobody");
        l1.Subscribe(b);
        l2.Subscribe(b);
        int lambdaCalls = 0;
        Action<string> counting = who => lambdaCalls++;
        b.Clicked += counting;
        b.Click("first");
        l1.Unsubscribe(b);
        b.Click("second");
        b.Clicked -= counting;
        b.Click("third");
        l2.Unsubscribe(b);
        b.Click("fourth");
        Console.WriteLine("l1: " + string.Join("; ", l1.Heard.ToArray()));
        Console.WriteLine("l2: " + string.Join("; ", l2.Heard.ToArray()));
        Console.WriteLine("lambda calls: " + lambdaCalls + " listeners left: " + b.HasListeners);
        int presses = 0;
        object sender = null;
        b.Pressed += (s, count) => { presses += count; sender = s; };
        b.Press();
        b.Press();
        Console.WriteLine("pressed: " + presses + " sender is button: " + (sender == b));
    }

    public static void Main() {
        Basics();
        Closures();
        Shapes();
        Multicast();
        Events();
    }
}
