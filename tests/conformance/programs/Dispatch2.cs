// Which method a virtual or interface call runs when slots are hidden and interfaces listed
// again: an explicit implementation beside a public virtual that a subclass overrides, new
// virtual slots (hide-by-sig) against overrides in every order, sealed and abstract overrides,
// generic virtual methods, interfaces that hide their bases' members, generic interfaces
// implemented twice, constrained calls on structs, and explicit implementations that the
// runtime library calls.
using System;
using System.Collections;
using System.Collections.Generic;

public interface I { string M(); }
public interface J { string M(); string N(); }
public class B : I { 
    string I.M() { return "B.I.M"; }
    public virtual string M() { return "B.M"; }
}
public class D : B, I { public override string M() { return "D.M"; } }
public class D2 : B { public override string M() { return "D2.M"; } }
public class D3 : B, I { public new virtual string M() { return "D3.M"; } }
public class E : D3 { public override string M() { return "E.M"; } }

public class P : J { public virtual string M() { return "P.M"; } public string N() { return "P.N"; } }
public class Q : P, J { public new string M() { return "Q.M"; } public new string N() { return "Q.N"; } }
public class R : P { public new string M() { return "R.M"; } public new virtual string N() { return "R.N"; } }
public class S : R, J { string J.N() { return "S.J.N"; } public override string N() { return "S.N"; } }

public abstract class Shape { public abstract string Draw(); public virtual string Name() { return "shape"; } }
public abstract class Poly : Shape { public abstract override string Name(); public override string Draw() { return "poly " + Name(); } }
public class Tri : Poly { public override string Name() { return "tri"; } }
public sealed class Eq : Tri { public sealed override string Name() { return "eq"; } public override string Draw() { return "eq! " + base.Draw(); } }

public class A1 { public virtual string F() { return "A1.F"; } }
public class A2 : A1 { public new virtual string F() { return "A2.F"; } }
public class A3 : A2 { public override string F() { return "A3.F"; } }
public class A4 : A3 { public new string F() { return "A4.F"; } public virtual string F2() { return "A4.F2"; } }
public class A5 : A4 { public override string F2() { return "A5.F2"; } public override string ToString() { return F2(); } }

public class G1 { public virtual string Do<T>(T x) { return "G1.Do " + typeof(T).Name; } }
public class G2 : G1 { public override string Do<T>(T x) { return "G2.Do " + x + " " + base.Do(x); } }
public class G3 : G2 { public new virtual string Do<T>(T x) { return "G3.Do"; } }
public interface IG { string Do<T>(T x); }
public class G4 : G3, IG { string IG.Do<T>(T x) { return "G4.IG.Do " + typeof(T).Name; } public override string Do<T>(T x) { return "G4.Do"; } }

public interface IA { string Hi(); }
public interface IB : IA { new string Hi(); }
public class C1 : IB { string IA.Hi() { return "C1.IA"; } public string Hi() { return "C1.pub"; } }
public class C2 : IA, IB { public string Hi() { return "C2.pub"; } string IB.Hi() { return "C2.IB"; } }

public class Base1 : I { public string M() { return "Base1.M"; } }
public class Derived1 : Base1, I { public new string M() { return "Derived1.M"; } }
public class Derived1b : Base1 { public new string M() { return "Derived1b.M"; } }

public class V1 { public virtual string T() { return "V1.T"; } public override string ToString() { return "V1:" + T(); } }
public class V2 : V1 { public sealed override string T() { return "V2.T"; } }
public class V3 : V2 { public new virtual string T() { return "V3.T"; } }
public class V4 : V3 { public override string T() { return "V4.T"; } public override string ToString() { return "V4:" + base.ToString(); } }

public interface IWeapon { int Damage(); string Name { get; } }
public class Weapon : IWeapon { public virtual int Damage() { return 1; } public virtual string Name { get { return "weapon"; } } }
public class Sword : Weapon { public override int Damage() { return 5; } public override string Name { get { return "sword"; } } }
public class MagicSword : Sword, IWeapon { int IWeapon.Damage() { return base.Damage() * 2; } public override string Name { get { return "magic " + base.Name; } } }

public interface IDamageable { void Hit(int n); int Hp { get; } }
public abstract class Unit : IDamageable {
    protected int hp = 10;
    public abstract void Hit(int n);
    public int Hp { get { return hp; } }
}
public class Soldier : Unit { public override void Hit(int n) { hp -= n; } }
public class Tank : Soldier { public override void Hit(int n) { base.Hit(n / 2); } }
public class Ghost : Soldier, IDamageable { void IDamageable.Hit(int n) { Console.WriteLine("ghost ignores " + n); } }

public interface IHandler<T> { string Handle(T x); }
public class Handler<T> : IHandler<T> { public virtual string Handle(T x) { return "generic " + x; } }
public class IntHandler : Handler<int> { public override string Handle(int x) { return "int " + x; } }
public class LoudHandler : IntHandler, IHandler<int> { string IHandler<int>.Handle(int x) { return "LOUD " + base.Handle(x); } }
public class Multi : IHandler<int>, IHandler<string> {
    public string Handle(int x) { return "multi int " + x; }
    string IHandler<string>.Handle(string s) { return "multi str " + s; }
}

public class Helper { public string Name() { return "helper"; } }
public interface INamed { string Name(); }
public class NamedHelper : Helper, INamed {}

public struct Counter : IComparable<Counter>, IDisposable {
    public int N;
    public int CompareTo(Counter o) { return N - o.N; }
    public void Dispose() { Console.WriteLine("dispose " + N); }
    public override string ToString() { return "c" + N; }
}

public class Animal { public virtual string Speak() { return "..."; } public virtual string Eat() { return "eats"; } }
public class Cat : Animal { public override string Speak() { return "meow"; } public sealed override string Eat() { return "cat eats"; } }
public class Lion : Cat { public new virtual string Speak() { return "roar"; } public new string Eat() { return "lion eats"; } }
public class Cub : Lion { public override string Speak() { return "mew-roar"; } }

public class Score : IComparable<Score> {
    public int V;
    int IComparable<Score>.CompareTo(Score o) { return V - o.V; }
    public override string ToString() { return "s" + V; }
}
public class Key : IEquatable<Key> {
    public int K;
    bool IEquatable<Key>.Equals(Key o) { return o.K == K; }
    public override int GetHashCode() { return K; }
    public override bool Equals(object o) { var k = o as Key; return k != null && k.K == K; }
}
public class Nums : IEnumerable<int> {
    IEnumerator<int> IEnumerable<int>.GetEnumerator() { yield return 1; yield return 2; }
    IEnumerator IEnumerable.GetEnumerator() { return ((IEnumerable<int>)this).GetEnumerator(); }
}
public class Res : IDisposable { void IDisposable.Dispose() { Console.WriteLine("disposed"); } }
public class ByLen : IComparer<string> { int IComparer<string>.Compare(string a, string b) { return a.Length - b.Length; } }

public interface IRun<T> { string Run(T x); }
public class Base<T> { public string Run(T x) { return "base run " + x; } }
public class RunD : Base<int>, IRun<int> {}
public class VBase<T> { public virtual string Run(T x) { return "vbase " + x; } }
public class VD : VBase<string>, IRun<string> {}
public class VD2 : VD { public override string Run(string x) { return "vd2 " + x; } }
public abstract class ABase<T> : IRun<T> { public abstract string Run(T x); }
public class AImpl : ABase<double> { public override string Run(double x) { return "aimpl " + x; } }
public class Two : IRun<int>, IRun<string> { string IRun<int>.Run(int x) { return "T " + x; } string IRun<string>.Run(string x) { return "S " + x; } }
public interface IState { string Name { get; } string Next(); }
public abstract class StateBase<TSelf> : IState where TSelf : StateBase<TSelf>, new() {
    public static readonly TSelf Instance = new TSelf();
    public virtual string Name { get { return typeof(TSelf).Name; } }
    public abstract string Next();
}
public class Walking : StateBase<Walking> { public override string Next() { return Running.Instance.Name; } }
public class Running : StateBase<Running> { public override string Name { get { return "RUN"; } } public override string Next() { return Walking.Instance.Name; } }

public interface IGen { string Do<U>(U x); }
public class GenC<T> : IGen { public T Tag; string IGen.Do<U>(U x) { return "C<" + typeof(T).Name + ">.Do<" + typeof(U).Name + "> " + Tag + " " + x; } }
public class GenB<T> { public virtual string M<U>(T t, U u) { return "B.M " + typeof(T).Name + " " + typeof(U).Name; } public virtual string M(T t) { return "B.M1"; } }
public class GenD<T> : GenB<List<T>> { public override string M<V>(List<T> t, V u) { return "D.M " + t.Count + " " + typeof(V).Name + " / " + base.M(t, u); } }
public class GenE : GenD<int> { public override string M(List<int> t) { return "E.M1 " + t.Count; } }
public abstract class MsgHandler<TMsg> { public abstract string On<TCtx>(TMsg m, TCtx c); }
public class Chat : MsgHandler<string> { public override string On<TCtx>(string m, TCtx c) { return "chat " + m + " in " + c; } }

public static class Program {
    static string Call(I i) { return i.M(); }
    static void Slots() {
        B[] bs = { new B(), new D(), new D2(), new D3(), new E() };
        foreach (var b in bs) Console.WriteLine(b.GetType().Name + ": " + b.M() + " " + ((I)b).M() + " " + Call(b));
        Console.WriteLine(((D3)bs[3]).M() + " " + ((D3)bs[4]).M() + " " + ((E)bs[4]).M());
        P[] ps = { new P(), new Q(), new R(), new S() };
        foreach (var p in ps) { J j = p; Console.WriteLine(p.GetType().Name + ": " + p.M() + " " + p.N() + " " + j.M() + " " + j.N()); }
        Console.WriteLine(((R)ps[3]).N() + " " + ((R)ps[2]).M() + " " + ((Q)ps[1]).M());
        Shape[] ss = { new Tri(), new Eq() };
        foreach (var s in ss) Console.WriteLine(s.Draw() + " " + s.Name() + " " + ((Poly)s).Name());
        A1[] a = { new A1(), new A2(), new A3(), new A4(), new A5() };
        foreach (var x in a) Console.WriteLine(x.GetType().Name + ": " + x.F() + " " + (x as A2 != null ? ((A2)x).F() : "-") + " " + (x is A4 ? ((A4)x).F() : "-"));
        G1[] gs = { new G1(), new G2(), new G3(), new G4() };
        foreach (var g in gs) Console.WriteLine(g.GetType().Name + ": " + g.Do(1) + " | " + g.Do("s") + (g is G3 ? " | " + ((G3)g).Do(2.5) : "") + (g is IG ? " | " + ((IG)g).Do('c') : ""));
        var c1 = new C1(); var c2 = new C2();
        Console.WriteLine(((IA)c1).Hi() + " " + ((IB)c1).Hi() + " " + c1.Hi() + " " + ((IA)c2).Hi() + " " + ((IB)c2).Hi() + " " + c2.Hi());
        Console.WriteLine(Call(new Base1()) + " " + Call(new Derived1()) + " " + Call(new Derived1b()) + " " + new Derived1().M());
        V1[] vs = { new V1(), new V2(), new V3(), new V4() };
        foreach (var v in vs) Console.WriteLine(v.ToString() + " " + v.T() + (v is V3 ? " " + ((V3)v).T() : ""));
        IWeapon[] ws = { new Weapon(), new Sword(), new MagicSword() };
        foreach (var w in ws) Console.WriteLine(w.Name + " " + w.Damage() + " " + ((Weapon)w).Damage());
    }

    static int Max<T>(T a, T b) where T : IComparable<T> { return a.CompareTo(b) >= 0 ? 0 : 1; }
    static void Use<T>(T d) where T : IDisposable { d.Dispose(); }
    static void Game() {
        var units = new List<IDamageable> { new Soldier(), new Tank(), new Ghost() };
        foreach (var u in units) { u.Hit(4); Console.WriteLine(u.GetType().Name + " " + u.Hp + " " + ((Unit)u).Hp); }
        ((Unit)units[2]).Hit(4); Console.WriteLine("ghost hp " + units[2].Hp);
        IHandler<int>[] hs = { new Handler<int>(), new IntHandler(), new LoudHandler(), new Multi() };
        foreach (var h in hs) Console.WriteLine(h.Handle(7));
        IHandler<string> ms = new Multi(); Console.WriteLine(ms.Handle("s") + " " + new Multi().Handle(1) + " " + new LoudHandler().Handle(2));
        INamed n = new NamedHelper(); Console.WriteLine(n.Name());
        var c = new Counter { N = 3 };
        Console.WriteLine(Max(c, new Counter { N = 5 }) + " " + Max(new Counter { N = 9 }, c));
        Use(c);
        using (var c2 = new Counter { N = 8 }) { Console.WriteLine("using " + c2); }
        IDisposable boxed = c; boxed.Dispose();
        Animal[] zoo = { new Animal(), new Cat(), new Lion(), new Cub() };
        foreach (var a in zoo) Console.WriteLine(a.GetType().Name + " " + a.Speak() + " " + a.Eat() + (a is Lion ? " " + ((Lion)a).Speak() + " " + ((Lion)a).Eat() : ""));
    }

    // Explicit implementations that the runtime library calls.
    static void FromHost() {
        var l = new List<Score> { new Score { V = 3 }, new Score { V = 1 } };
        l.Sort();
        Console.WriteLine(l[0] + " " + l[1]);
        var d = new Dictionary<Key, string>();
        d[new Key { K = 1 }] = "a";
        Console.WriteLine(d[new Key { K = 1 }] + " " + new List<Key> { new Key { K = 2 } }.Contains(new Key { K = 2 }));
        int s = 0;
        foreach (var x in new Nums()) s += x;
        Console.WriteLine(s + " " + new List<int>(new Nums()).Count);
        using (new Res()) { Console.WriteLine("in"); }
        var w = new List<string> { "ccc", "a", "bb" };
        w.Sort(new ByLen());
        Console.WriteLine(string.Join(",", w.ToArray()));
    }

    // Generic interfaces mapped through generic bases.
    static string Go<T>(IRun<T> r, T x) { return r.Run(x); }
    static void GenericMaps() {
        Console.WriteLine(Go(new RunD(), 1) + " | " + Go(new VD(), "a") + " | " + Go(new VD2(), "b") + " | " + Go(new AImpl(), 1.5));
        var two = new Two();
        Console.WriteLine(Go<int>(two, 3) + " | " + Go<string>(two, "s"));
        IState s = Walking.Instance;
        for (int i = 0; i < 3; i++) { Console.WriteLine(s.Name + " -> " + s.Next()); s = s.Next() == "RUN" ? (IState)Running.Instance : Walking.Instance; }
    }

    // Generic virtual methods overridden over generic bases and implemented explicitly.
    static void GenericMethods() {
        IGen g = new GenC<int> { Tag = 4 }; Console.WriteLine(g.Do("s") + " | " + g.Do(2.5));
        GenB<List<int>> b = new GenE(); var l = new List<int> { 1, 2 };
        Console.WriteLine(b.M(l, 'c') + " | " + b.M(l) + " | " + new GenD<string>().M(new List<string>(), 1L));
        MsgHandler<string> h = new Chat(); Console.WriteLine(h.On("hi", 3) + " " + h.On("yo", "lobby"));
    }

    public static void Main() {
        Slots();
        Game();
        FromHost();
        GenericMaps();
        GenericMethods();
    }
}
