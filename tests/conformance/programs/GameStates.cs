using System;
using System.Collections.Generic;
using System.Text;

public delegate void DamageHandler(string target, ref int amount);
public delegate T Factory<T>();
public delegate bool Filter<in T>(T item);

public struct Counter {
    public int Value;
    public void Bump() { Value++; }
    public int Read() { return Value; }
}

public abstract class State {
    public abstract string Name { get; }
    public virtual State Update(Brain b, float dt) { return this; }
    public virtual void Enter(Brain b) { b.Log.Add("enter " + Name); }
    public virtual void Exit(Brain b) { b.Log.Add("exit " + Name); }
}
public class Idle : State {
    public override string Name { get { return "Idle"; } }
    public override State Update(Brain b, float dt) { return b.EnemyDistance < 10 ? (State)new Chase() : this; }
}
public class Chase : State {
    public override string Name { get { return "Chase"; } }
    public override State Update(Brain b, float dt) {
        if (b.EnemyDistance < 2) return new Attack();
        if (b.EnemyDistance > 15) return new Idle();
        b.EnemyDistance -= 3 * dt;
        return this;
    }
}
public class Attack : State {
    int swings;
    public override string Name { get { return "Attack"; } }
    public override State Update(Brain b, float dt) {
        swings++;
        b.Damage("enemy", 12);
        return swings >= 2 ? new Idle() : (State)this;
    }
    public override void Exit(Brain b) { base.Exit(b); b.Log.Add("swings " + swings); }
}

public class Brain {
    public float EnemyDistance = 20;
    public List<string> Log = new List<string>();
    public event DamageHandler OnDamage;
    State current;
    public Brain() { current = new Idle(); current.Enter(this); }
    public string StateName { get { return current.Name; } }
    public void Tick(float dt) {
        var next = current.Update(this, dt);
        if (next != current) { current.Exit(this); current = next; current.Enter(this); }
    }
    public void Damage(string target, int amount) {
        if (OnDamage != null) OnDamage(target, ref amount);
        Log.Add(target + " -" + amount);
    }
}

public static class SmGame {
    static T Make<T>(Factory<T> f) { return f(); }
    static List<T> Keep<T>(List<T> src, Filter<T> f) { var r = new List<T>(); foreach (var x in src) if (f(x)) r.Add(x); return r; }
    static int Apply(Func<int, int> f, int x, int times) { for (int i = 0; i < times; i++) x = f(x); return x; }
    static void Crit(string t, ref int amount) { amount *= 2; }
    static void Armor(string t, ref int amount) { amount -= 5; }

    public static void Main() {
        var b = new Brain();
        b.OnDamage += Crit;
        b.OnDamage += Armor;
        float[] dists = { 20, 8, 8, 1, 1, 1, 30 };
        foreach (var d in dists) { if (d != 8) b.EnemyDistance = d; b.Tick(0.5f); }
        b.OnDamage -= Crit;
        b.Damage("boss", 10);
        b.OnDamage -= Armor;
        b.Damage("boss", 10);
        Console.WriteLine(string.Join("; ", b.Log) + " | " + b.StateName);

        var c = new Counter();
        Action bump = c.Bump;
        Func<int> read = c.Read;
        bump(); bump();
        c.Value = 100;
        Console.WriteLine(c.Value + " " + read());
        Counter local = new Counter();
        Action cap = () => local.Bump();
        cap(); cap(); cap();
        Console.WriteLine("captured " + local.Value);

        Console.WriteLine(Make(() => "made") + " " + Make<int>(() => 42) + " " + Make(() => new Counter { Value = 5 }).Value);
        var nums = new List<int> { 1, 5, 10, 15, 20 };
        Console.WriteLine(string.Join(",", Keep(nums, x => x >= 10)) + " " + string.Join(",", Keep(new List<string> { "a", "bb", "ccc" }, s => s.Length != 2)));
        Console.WriteLine(Apply(x => x * 2, 1, 10) + " " + Apply(delegate (int x) { return x - 3; }, 100, 5));

        Func<int, int> sq = x => x * x;
        Func<int, int> sq2 = sq;
        Action<string> p1 = Console.WriteLine;
        Action<string> p2 = Console.WriteLine;
        Console.WriteLine((sq == sq2) + " " + p1.Equals(p2) + " " + (p1 == p2));
        Action combo = (Action)Delegate.Combine(new Action(() => Console.Write("x")), new Action(() => Console.Write("y")));
        combo(); Console.WriteLine();
        Action none = null;
        none += () => Console.Write("only ");
        Action keep = none;
        none -= keep;
        Console.WriteLine((none == null) + " " + (keep != null));

        var timers = new List<KeyValuePair<float, Action>>();
        var fired = new StringBuilder();
        for (int i = 0; i < 4; i++) {
            int id = i;
            timers.Add(new KeyValuePair<float, Action>(i * 0.5f, () => fired.Append("t" + id)));
        }
        float clock = 0;
        while (timers.Count > 0) {
            clock += 0.4f;
            for (int i = timers.Count - 1; i >= 0; i--)
                if (timers[i].Key <= clock) { timers[i].Value(); timers.RemoveAt(i); }
            fired.Append('|');
        }
        Console.WriteLine(fired);

        var counters = new Dictionary<string, Func<int>>();
        int kills = 0, deaths = 0;
        counters["kills"] = () => kills;
        counters["kd"] = () => deaths == 0 ? kills : kills / deaths;
        kills = 9; deaths = 2;
        foreach (var kv in counters) Console.Write(kv.Key + "=" + kv.Value() + " ");
        Console.WriteLine();
        Func<int, Func<int>> makeCounter = start => { int n = start; return () => n++; };
        var c1 = makeCounter(10); var c2 = makeCounter(0);
        Console.WriteLine(c1() + " " + c1() + " " + c2() + " " + c1() + " " + c2());
        Action<int>[] table = new Action<int>[3];
        for (int i = 0; i < table.Length; i++) { int k = i; table[i] = v => Console.Write((v + k) + " "); }
        foreach (var t in table) t(10);
        Console.WriteLine();
        Func<string, string> up = s => s.ToUpper();
        Func<string, string> ex = s => s + "!";
        Func<string, string> both = s => ex(up(s));
        Console.WriteLine(both("go") + " " + up.Method.Name.Length.Equals(0));
        Multicasts.Run();
    }
}

public struct V2 { public int X; public V2(int x) { X = x; } }
public struct Charger { public int N; public void Inc(ref int t) { N++; t += N; } }
public delegate void RefStep(ref int t);
public static class Multicasts {
    static int calls;
    public static void Run() {
        Func<V2> f = () => new V2(1); f += () => new V2(calls + 7);
        Console.WriteLine(f().X);
        Func<int, string> g = x => "a" + x; g += x => "b" + x * 2;
        Console.WriteLine(g(4));
        Action<int> boom = x => calls += x; boom += x => { throw new InvalidOperationException("boom " + x); }; boom += x => calls += 100;
        try { boom(3); } catch (InvalidOperationException e) { Console.WriteLine(e.Message + " " + calls); }
        var s = new Charger(); RefStep r = s.Inc; r += s.Inc; int t = 0; r(ref t); Console.WriteLine(t + " " + s.N);
        int[] cells = { 5 }; r(ref cells[0]); Console.WriteLine(cells[0]);
        Func<int> depth = null; depth = () => calls < 10 ? ++calls + depth() : 0; Func<int> d2 = depth; d2 += () => -1;
        Console.WriteLine(d2() + " " + calls);
    }
}
