// Classes deriving generic bases the way game code does: pools, singletons, state machines and
// event buses over a generic base; overrides called through the base and from inside it; casts
// to generic bases and interfaces; generic exceptions; statics per instance; delegates made in
// a generic base's methods; generic bases with other arguments, nested, over host types; and
// classes deriving host collections.
using System;
using System.Collections;
using System.Collections.Generic;

public abstract class G<T> {
    public T Held;
    public static int Count;
    public static string Tag = "G of " + typeof(T).Name;
    public abstract string Name();
    public virtual string Describe() { return "G<" + typeof(T).Name + "> " + Name() + " " + Held; }
    public string Run(T v) { Held = v; Count++; return Describe(); }
    public Func<T, string> Maker() { return x => Name() + ":" + x; }
    public List<T> Many(int n) { var l = new List<T>(); for (int i = 0; i < n; i++) l.Add(Held); return l; }
    public U Conv<U>(Func<T, U> f) { return f(Held); }
}

public class Leaf : G<int> {
    public override string Name() { return "leaf"; }
}

public class Deeper : Leaf {
    public override string Describe() { return "deeper " + base.Describe(); }
}

public class Mid<A, B> : G<B> {
    public A Extra;
    public override string Name() { return "mid<" + typeof(A).Name + "," + typeof(B).Name + "> " + Extra; }
}

public class Top : Mid<string, double> {
    public override string Name() { return "top/" + base.Name(); }
}

public class Wrap<T> : Mid<T, List<T>> {
}

public interface IThing<T> {
    T Value { get; }
    string Show(T x);
}

public class Thing : IThing<string> {
    public string Value { get { return "thing"; } }
    public string Show(string x) { return "[" + x + "]"; }
}

public class Box<T> { public T V; public Box(T v) { V = v; } }

public class MyEx<T> : Exception {
    public T Data;
    public MyEx(T d) : base("myex " + d) { Data = d; }
}

public class Holder<T> {
    public static T Last;
    public static List<T> All = new List<T>();
    public T Mine;
    public void Keep(T v) { Mine = v; Last = v; All.Add(v); }
}

public interface IPool<T> { T Take(); void Give(T item); int Free { get; } }
public abstract class Pool<T> : IPool<T> where T : class {
    protected readonly Stack<T> items = new Stack<T>();
    public static int Made;
    static Pool() { Console.WriteLine("Pool cctor " + typeof(T).Name); }
    protected abstract T Create();
    public virtual T Take() { if (items.Count > 0) return items.Pop(); Made++; return Create(); }
    public void Give(T item) { OnGive(item); items.Push(item); }
    protected virtual void OnGive(T item) {}
    public int Free { get { return items.Count; } }
}
public class Bullet { public int Id; public override string ToString() { return "bullet" + Id; } }
public class BulletPool : Pool<Bullet> {
    int next;
    protected override Bullet Create() { return new Bullet { Id = ++next }; }
    protected override void OnGive(Bullet b) { Console.WriteLine("returned " + b); }
}
public class Singleton<T> where T : class, new() {
    static T instance;
    public static T Instance { get { if (instance == null) instance = new T(); return instance; } }
}
public class GameManager : Singleton<GameManager> { public int Score; }
public class AudioManager : Singleton<AudioManager> { public string Clip = "none"; }

public abstract class State<TOwner> {
    public abstract string Enter(TOwner owner);
    public virtual string Exit(TOwner owner) { return "exit " + GetType().Name; }
}
public class Enemy { public string Name = "orc"; public State<Enemy> Current; 
    public string Change(State<Enemy> s) { string r = Current != null ? Current.Exit(this) + "; " : ""; Current = s; return r + s.Enter(this); } }
public class Idle : State<Enemy> { public override string Enter(Enemy e) { return e.Name + " idles"; } }
public class Chase : State<Enemy> { public override string Enter(Enemy e) { return e.Name + " chases"; }
    public override string Exit(Enemy e) { return "stop chasing, " + base.Exit(e); } }

public class EventBus<TEvent> {
    readonly List<Action<TEvent>> handlers = new List<Action<TEvent>>();
    public void Subscribe(Action<TEvent> h) { handlers.Add(h); }
    public int Publish(TEvent e) { foreach (var h in handlers) h(e); return handlers.Count; }
}
public class DamageBus : EventBus<int> {
    public int Total;
    public DamageBus() { Subscribe(d => Total += d); Subscribe(OnDamage); }
    void OnDamage(int d) { Console.WriteLine("damage " + d); }
}

public class Ring<T> : IEnumerable<T> {
    T[] data; int head;
    public Ring(int n) { data = new T[n]; }
    public void Add(T v) { data[head] = v; head = (head + 1) % data.Length; }
    public IEnumerator<T> GetEnumerator() { for (int i = 0; i < data.Length; i++) yield return data[(head + i) % data.Length]; }
    IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
}
public class IntRing : Ring<int> { public IntRing() : base(3) {} public int Sum() { int s = 0; foreach (var x in this) s += x; return s; } }

public class Score : IComparable<Score>, IEquatable<Score> {
    public int V; public Score(int v) { V = v; }
    public int CompareTo(Score o) { return V.CompareTo(o.V); }
    public bool Equals(Score o) { return o != null && o.V == V; }
    public override string ToString() { return "s" + V; }
}

public class GameError<TCode> : Exception { public TCode Code; public GameError(TCode c, string m) : base(m) { Code = c; } }
public enum ErrorCode { None, NotFound, Full }
public class InventoryError : GameError<ErrorCode> { public InventoryError(ErrorCode c) : base(c, "inventory: " + c) {} }

public class KeyedList<TKey, TValue> : Dictionary<TKey, List<TValue>> {
    public void AddTo(TKey k, TValue v) { List<TValue> l; if (!TryGetValue(k, out l)) { l = new List<TValue>(); this[k] = l; } l.Add(v); }
}

public class Base2<T> { public virtual string Who(T x) { return "base " + x; } public string Call(T x) { return Who(x); } }
public class Derived2<T> : Base2<List<T>> { public override string Who(List<T> x) { return "derived list of " + x.Count; } }
public class Derived3 : Derived2<string> { public override string Who(List<string> x) { return "d3 " + base.Who(x); } }

public interface IVisitor<R> { R VisitNum(int n); R VisitAdd(Expr a, Expr b); }
public abstract class Expr { public abstract R Accept<R>(IVisitor<R> v); }
public class Num : Expr { public int N; public override R Accept<R>(IVisitor<R> v) { return v.VisitNum(N); } }
public class Add : Expr { public Expr A, B; public override R Accept<R>(IVisitor<R> v) { return v.VisitAdd(A, B); } }
public class Eval : IVisitor<int> { public int VisitNum(int n) { return n; } public int VisitAdd(Expr a, Expr b) { return a.Accept(this) + b.Accept(this); } }
public class Show : IVisitor<string> { public string VisitNum(int n) { return n.ToString(); } public string VisitAdd(Expr a, Expr b) { return "(" + a.Accept(this) + "+" + b.Accept(this) + ")"; } }

public class Repo<T> {
    protected List<T> all = new List<T>();
    public static int Instances;
    public Repo() { Instances++; }
    public virtual void Add(T x) { all.Add(x); }
    public T Find(Predicate<T> p) { foreach (var x in all) if (p(x)) return x; return default(T); }
    public virtual R Fold<R>(R seed, Func<R, T, R> f) { var acc = seed; foreach (var x in all) acc = f(acc, x); return acc; }
    public string Kind() { return typeof(T).Name + "/" + GetType().Name; }
}
public class Names : Repo<string> {
    public override void Add(string x) { base.Add(x.ToUpper()); }
    public override R Fold<R>(R seed, Func<R, string, R> f) { Console.WriteLine("folding " + typeof(R).Name); return base.Fold(seed, f); }
    public Func<string, string> Lookup() { Func<Predicate<string>, string> find = Find; return s => find(x => x.StartsWith(s)); }
    public Action<string> Adder() { return Add; }
}
public class Outer<T> {
    public class Inner : Repo<T> { public T Last() { return all[all.Count - 1]; } }
    public class Pair<U> : Repo<KeyValuePair<T, U>> {}
}
public interface IMove { string Move(); }
public interface IMove<T> : IMove { T Speed { get; } }
public struct Walk : IMove<int> { public int Speed { get { return 3; } } public string Move() { return "walk " + Speed; } }
public class Fly : IMove<float> { public float Speed { get { return 9.5f; } } string IMove.Move() { return "fly " + Speed; } }
public class Item { public int W; public override string ToString() { return "item" + W; } }
public class Inventory : List<Item> {
    public string Owner;
    public Inventory(string owner) : base(4) { Owner = owner; }
    public int Total() { int s = 0; foreach (var i in this) s += i.W; return s; }
    public override string ToString() { return Owner + "'s bag of " + Count; }
}
public class Tags : HashSet<string> {}
public class Queue2<T> : Queue<T> { public T PeekOr(T d) { return Count > 0 ? Peek() : d; } }
public class Scores : Dictionary<string, int> { public void Bump(string k) { int v; TryGetValue(k, out v); this[k] = v + 1; } }

public struct Vec<T> { public T X, Y; public Vec(T x, T y) { X = x; Y = y; } public override string ToString() { return "(" + X + "," + Y + ")"; } }
public struct Range<T> { public Vec<T> Min, Max; public static Range<T> Zero; public static int Made; }
public class Body<T> { public Vec<T> Pos; public Range<T> Bounds; public Vec<T>[] Trail = new Vec<T>[2]; public static Vec<T> Origin; public List<Vec<T>> Path = new List<Vec<T>>(); }
public class FloatBody : Body<float> { public void Move(float dx) { Pos.X += dx; Bounds.Max.Y = 9; Trail[1].X = dx; Origin.Y = -1; Path.Add(Pos); } }

public static class Program {
    static string ShowThing<T>(IThing<T> t) { return t.Show(t.Value); }
    static void Bases() {
        var leaf = new Leaf();
        Console.WriteLine(leaf.Run(5));
        G<int> g = leaf;
        Console.WriteLine(g.Name() + " " + g.Describe());
        Console.WriteLine(new Deeper().Run(7));
        Console.WriteLine(leaf.Maker()(3));
        Console.WriteLine(leaf.Many(3).Count + " " + leaf.Conv(x => x * 2.5));
        var top = new Top();
        top.Extra = "x";
        Console.WriteLine(top.Run(1.5));
        var w = new Wrap<char>();
        w.Extra = 'q';
        Console.WriteLine(w.Run(new List<char>()));
        Console.WriteLine(G<int>.Count + " " + G<double>.Count + " " + G<int>.Tag + " " + G<List<char>>.Tag);
        object o = leaf;
        Console.WriteLine((o is G<int>) + " " + (o is G<string>) + " " + (o as G<int> != null) + " " + (o is Leaf));
        object ot = top;
        Console.WriteLine((ot is G<double>) + " " + (ot is Mid<string, double>) + " " + (ot is Mid<double, string>));
        try { var bad = (G<string>)o; Console.WriteLine("no " + bad); } catch (InvalidCastException) { Console.WriteLine("ICE"); }
        object th = new Thing();
        Console.WriteLine((th is IThing<string>) + " " + (th is IThing<int>) + " " + ((IThing<string>)th).Value);
        Console.WriteLine(ShowThing(new Thing()));
        Console.WriteLine(new Box<int>(1) + " " + new Box<string>("s").GetType() + " " + typeof(Box<Box<int>>));
        foreach (Type t in new[] { typeof(Box<int>), typeof(Box<int>[]), typeof(Mid<string, double>), typeof(Leaf) })
            Console.WriteLine(t.Name + " " + t + " " + t.IsGenericType + " " + (t.BaseType == typeof(G<int>)));
        Console.WriteLine((new Box<string>("s").GetType() == typeof(Box<string>)) + " " + (leaf.GetType().BaseType == typeof(G<int>)));
        Console.WriteLine(new Box<int>(1).GetType().ToString() + " " + typeof(Dictionary<int,string>) + " " + new List<int>().GetType());
        try { throw new MyEx<int>(4); } catch (MyEx<string> e) { Console.WriteLine("wrong " + e.Data); } catch (MyEx<int> e) { Console.WriteLine("caught " + e.Data + " " + e.Message); }
        try { throw new MyEx<string>("s"); } catch (Exception e) { Console.WriteLine("caught " + (e is MyEx<string>) + " " + e.GetType()); }
        var h = new Holder<int>(); h.Keep(3); h.Keep(4);
        var hs = new Holder<string>(); hs.Keep("a");
        Console.WriteLine(Holder<int>.Last + " " + Holder<int>.All.Count + " " + Holder<string>.Last + " " + Holder<string>.All.Count + " " + h.Mine + hs.Mine);
    }

    static void Game() {
        var pool = new BulletPool();
        var b1 = pool.Take(); var b2 = pool.Take();
        pool.Give(b1);
        IPool<Bullet> ip = pool;
        Console.WriteLine(ip.Take() + " " + ip.Free + " " + Pool<Bullet>.Made + " " + BulletPool.Made + " " + (ip is Pool<Bullet>) + " " + b2);
        GameManager.Instance.Score += 5; GameManager.Instance.Score += 2;
        Console.WriteLine(GameManager.Instance.Score + " " + AudioManager.Instance.Clip + " " + (Singleton<GameManager>.Instance == GameManager.Instance));
        var e = new Enemy();
        Console.WriteLine(e.Change(new Idle()));
        Console.WriteLine(e.Change(new Chase()));
        Console.WriteLine(e.Change(new Idle()));
        var bus = new DamageBus();
        bus.Subscribe(d => Console.WriteLine("lambda " + d * 2));
        Console.WriteLine(bus.Publish(4) + " " + bus.Publish(6) + " " + bus.Total);
        var ring = new IntRing(); for (int i = 1; i <= 5; i++) ring.Add(i);
        Console.WriteLine(ring.Sum() + " " + string.Join(",", new List<int>(ring).ToArray()));
        var scores = new List<Score> { new Score(5), new Score(1), new Score(3) };
        scores.Sort();
        Console.WriteLine(scores[0] + " " + scores[1] + " " + scores[2] + " " + scores.Contains(new Score(3)) + " " + scores.IndexOf(new Score(5)));
        try { throw new InventoryError(ErrorCode.Full); }
        catch (GameError<ErrorCode> ge) when (ge.Code == ErrorCode.Full) { Console.WriteLine("caught " + ge.Code + " " + ge.Message + " " + ge.GetType().Name); }
        try { throw new GameError<string>("E1", "str error"); }
        catch (GameError<int>) { Console.WriteLine("wrong"); }
        catch (GameError<string> gs) { Console.WriteLine("caught " + gs.Code + " " + (gs is Exception)); }
        Base2<List<string>> d3 = new Derived3();
        Console.WriteLine(d3.Call(new List<string> { "x", "y" }) + " | " + new Base2<int>().Call(4) + " | " + new Derived2<int>().Call(new List<int>()));
        Expr ex = new Add { A = new Num { N = 2 }, B = new Add { A = new Num { N = 3 }, B = new Num { N = 4 } } };
        Console.WriteLine(ex.Accept(new Eval()) + " " + ex.Accept(new Show()));
    }

    static string Go<T>(T m) where T : IMove { return m.Move(); }
    static S SpeedOf<T, S>(T m) where T : IMove<S> { return m.Speed; }
    static void Nested() {
        var n = new Names(); n.Add("ann"); n.Add("bob"); n.Adder()("cy");
        Console.WriteLine(n.Find(s => s.Length == 2) + " " + n.Lookup()("B") + " " + n.Kind() + " " + Names.Instances + " " + Repo<int>.Instances);
        Console.WriteLine(n.Fold(0, (a, s) => a + s.Length) + " " + n.Fold("", (a, s) => a + s[0]));
        Repo<string> r = n;
        Console.WriteLine(r.Fold(1L, (a, s) => a * s.Length));
        var inner = new Outer<int>.Inner(); inner.Add(4); inner.Add(8);
        Console.WriteLine(inner.Last() + " " + inner.Kind() + " " + inner.GetType());
        var p = new Outer<string>.Pair<int>(); p.Add(new KeyValuePair<string, int>("k", 1));
        Console.WriteLine(p.Find(kv => kv.Value == 1).Key + " " + p.Kind());
        Console.WriteLine(Go(new Walk()) + " " + Go(new Fly()) + " " + SpeedOf<Walk, int>(new Walk()) + " " + SpeedOf<Fly, float>(new Fly()));
        object w = new Walk();
        Console.WriteLine((w is IMove<int>) + " " + (w is IMove<float>) + " " + (w is IMove) + " " + ((IMove<int>)w).Speed);
        IMove[] moves = { new Walk(), new Fly() };
        foreach (var m in moves) Console.WriteLine(m.Move() + " " + (m as IMove<float> != null));
    }

    static void HostBases() {
        var inv = new Inventory("ann");
        inv.Add(new Item { W = 2 });
        inv.Add(new Item { W = 5 });
        inv.Insert(0, new Item { W = 1 });
        Console.WriteLine(inv + " " + inv.Total() + " " + inv[0] + " " + inv.Contains(inv[1]) + " " + inv.IndexOf(inv[2]));
        inv.RemoveAt(0);
        inv.Sort((a, b) => b.W - a.W);
        Console.WriteLine(inv[0] + " " + inv.Count + " " + inv.GetType().Name + " " + (inv is List<Item>) + " " +
                          (inv.GetType().BaseType == typeof(List<Item>)));
        List<Item> asList = inv;
        asList.Add(new Item { W = 9 });
        IEnumerable<Item> en = inv;
        int n = 0;
        foreach (var x in en) n += x.W;
        Console.WriteLine(inv.Count + " " + asList.Count + " " + n + " " + new List<Item>(inv).Count + " " + string.Join(",", inv));
        var t = new Tags();
        t.Add("a"); t.Add("a"); t.Add("b");
        var q = new Queue2<int>();
        Console.WriteLine(t.Count + " " + t.Contains("b") + " " + q.PeekOr(-1));
        q.Enqueue(3);
        Console.WriteLine(q.PeekOr(-1) + " " + q.Dequeue() + " " + q.Count);
        var sc = new Scores();
        sc.Bump("a"); sc.Bump("a"); sc.Bump("b");
        Console.WriteLine(sc.Count + " " + sc["a"] + " " + sc.ContainsKey("c"));
    }

    static void Bump<T>(ref Vec<T> v, T x) { v.X = x; }
    // Struct fields over a generic base's argument: instance, static, array and list elements.
    static void StructFields() {
        var b = new FloatBody(); b.Move(1.5f); b.Move(2f);
        Console.WriteLine(b.Pos + " " + b.Bounds.Max + " " + b.Trail[1] + " " + Body<float>.Origin + " " + b.Path.Count + " " + b.Path[0]);
        Bump(ref b.Pos, 7f); Bump(ref b.Trail[0], 3f); Bump(ref Body<float>.Origin, 5f);
        Console.WriteLine(b.Pos + " " + b.Trail[0] + " " + Body<float>.Origin + " " + Body<int>.Origin + " " + Range<int>.Zero.Min);
        var bi = new Body<string>(); bi.Pos = new Vec<string>("a", "b"); Range<string>.Made++;
        Console.WriteLine(bi.Pos + " " + (bi.Bounds.Min.X == null) + " " + Range<string>.Made + " " + Range<int>.Made + " " + bi.Trail.Length);
        var d = new Dictionary<int, Vec<double>>(); d[1] = new Vec<double>(1, 2); Console.WriteLine(d[1] + " " + d[1].Y);
    }

    public static void Main() {
        Bases();
        Game();
        Nested();
        HostBases();
        StructFields();
    }
}
