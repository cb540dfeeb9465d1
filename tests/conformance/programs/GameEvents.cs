using System;
using System.Collections.Generic;

public class DamageEventArgs : EventArgs {
    public int Amount; public string Source;
    public DamageEventArgs(int a, string s) { Amount = a; Source = s; }
}

public class Health {
    int hp = 100;
    public event EventHandler<DamageEventArgs> Damaged;
    public event Action Died;
    Action<int> changed;
    public event Action<int> Changed {
        add { Console.WriteLine("subscribe"); changed += value; }
        remove { Console.WriteLine("unsubscribe"); changed -= value; }
    }
    public void Hit(int amount, string src) {
        hp -= amount;
        if (Damaged != null) Damaged(this, new DamageEventArgs(amount, src));
        changed?.Invoke(hp);
        if (hp <= 0 && Died != null) Died();
    }
    public int Hp { get { return hp; } }
}

public class Logger {
    public string Prefix;
    public List<string> Lines = new List<string>();
    public Logger(string p) { Prefix = p; }
    public void OnDamaged(object sender, DamageEventArgs e) { Lines.Add(Prefix + " took " + e.Amount + " from " + e.Source); }
    public static void StaticLog(int hp) { Console.WriteLine("static hp " + hp); }
    public void Log(int hp) { Console.WriteLine(Prefix + " hp " + hp); }
}

public static class EventGame {
    static int Twice(int x) { return x * 2; }
    static bool IsEven(int x) { return x % 2 == 0; }

    public static void Main() {
        var h = new Health();
        var log = new Logger("[P1]");
        h.Damaged += log.OnDamaged;
        h.Died += () => Console.WriteLine("died");
        Action<int> inst = log.Log;
        h.Changed += inst;
        h.Changed += Logger.StaticLog;
        h.Hit(30, "goblin");
        h.Changed -= inst;
        h.Hit(80, "dragon");
        h.Damaged -= log.OnDamaged;
        h.Hit(1, "trap");
        foreach (var l in log.Lines) Console.WriteLine(l);

        Action a0 = () => Console.Write("a0 ");
        Action<int> a1 = x => Console.Write("a1:" + x + " ");
        Action<int, string> a2 = (x, s) => Console.Write("a2:" + x + s + " ");
        Action<int, int, int> a3 = (x, y, z) => Console.Write("a3:" + (x + y + z) + " ");
        Action<int, int, int, int> a4 = (x, y, z, w) => Console.WriteLine("a4:" + (x * y * z * w));
        a0(); a1(1); a2(2, "b"); a3(1, 2, 3); a4(1, 2, 3, 4);
        Func<int> f0 = () => 7;
        Func<int, int> f1 = Twice;
        Func<int, int, int> f2 = (x, y) => x - y;
        Func<float, float, float, float> f3 = (x, y, z) => x * y + z;
        Func<string, int, char> f4 = (s, i) => s[i];
        Console.WriteLine(f0() + " " + f1(21) + " " + f2(10, 3) + " " + f3(1.5f, 2f, 0.25f) + " " + f4("hero", 2));

        Action chain = null;
        chain += () => Console.Write("one ");
        Action two = () => Console.Write("two ");
        chain += two;
        chain += () => Console.Write("three ");
        chain += two;
        chain();
        Console.WriteLine("| " + chain.GetInvocationList().Length);
        chain -= two;
        chain();
        Console.WriteLine("| " + chain.GetInvocationList().Length);
        Func<int> multi = () => 1;
        multi += () => 2;
        multi += () => 3;
        Console.WriteLine("last " + multi());

        var forActions = new List<Action>();
        for (int i = 0; i < 3; i++) forActions.Add(() => Console.Write("for" + i + " "));
        var eachActions = new List<Action>();
        foreach (var n in new[] { 10, 20, 30 }) eachActions.Add(() => Console.Write("each" + n + " "));
        var copyActions = new List<Action>();
        for (int i = 0; i < 3; i++) { int k = i; copyActions.Add(() => Console.Write("copy" + k + " ")); }
        foreach (var act in forActions) act();
        foreach (var act in eachActions) act();
        foreach (var act in copyActions) act();
        Console.WriteLine();

        int counter = 0;
        Func<int> next = () => ++counter;
        next(); next();
        Console.WriteLine("counter " + counter + " " + next());

        var enemies = new List<int> { 5, 12, 7, 30, 2, 18 };
        Console.WriteLine(enemies.Find(x => x > 10) + " " + enemies.FindIndex(x => x > 10) + " " + enemies.FindLast(x => x < 10));
        Console.WriteLine(string.Join(",", enemies.FindAll(IsEven)));
        Console.WriteLine(enemies.Exists(x => x == 7) + " " + enemies.TrueForAll(x => x > 0) + " " + enemies.TrueForAll(IsEven));
        var strs = enemies.ConvertAll(x => "e" + x);
        Console.WriteLine(string.Join(" ", strs));
        enemies.Sort((x, y) => y.CompareTo(x));
        Console.WriteLine(string.Join(",", enemies));
        int removed = enemies.RemoveAll(x => x < 8);
        Console.WriteLine(removed + " left " + string.Join(",", enemies));
        int total = 0;
        enemies.ForEach(x => total += x);
        Console.WriteLine("total " + total);
        Predicate<int> big = x => x > 15;
        Console.WriteLine(big(20) + " " + big(3) + " " + enemies.Find(big));
        Comparison<string> byLen = (x, y) => x.Length.CompareTo(y.Length);
        var names = new List<string> { "ogre", "rat", "basilisk", "imp" };
        names.Sort(byLen);
        Console.WriteLine(string.Join(" ", names));

        var handlers = new Dictionary<string, Action<int>>();
        handlers["heal"] = x => Console.WriteLine("heal " + x);
        handlers["hurt"] = x => Console.WriteLine("hurt " + x);
        foreach (var cmd in new[] { "hurt", "heal", "jump" }) {
            Action<int> hnd;
            if (handlers.TryGetValue(cmd, out hnd)) hnd(5); else Console.WriteLine("unknown " + cmd);
        }
        Func<int, Func<int, int>> adder = x => y => x + y;
        var add5 = adder(5);
        Console.WriteLine(add5(3) + " " + adder(10)(1));
        Action<string> printer = Console.WriteLine;
        printer("method group");
        Console.WriteLine((f1.Target == null) + " " + (inst.Target == log));
    }
}
