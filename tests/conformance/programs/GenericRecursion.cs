// Generic types that name ever deeper instances of themselves: a base over an instance of the
// type (class B<T> : A<B<B<T>>>), interfaces and fields of such instances, and two types that
// name each other over a growing argument. Each instance is made when first used.
using System;
using System.Collections.Generic;

public class A<T> {
    public T Val;
    public virtual string Who() { return "A over " + typeof(T).Name; }
}

public class B<T> : A<B<B<T>>> {
    public int N;
    public override string Who() { return "B, " + base.Who(); }
}

public interface IChain<T> { int Length { get; } }

public class Link<T> : IChain<Link<Link<T>>> {
    public Link<Link<T>> Next;
    public T Value;
    public int Length { get { return Next == null ? 1 : 1 + Next.Length; } }
    public Link<Link<T>> Wrap() { return new Link<Link<T>> { Value = this }; }
}

public class Box<T> { public T V; }
public class Ping<T> { public Pong<Box<T>> Other; public T V; }
public class Pong<T> { public Ping<T> Back; public string S = "pong"; }

public class Tree<T> : A<List<Tree<T>>> {
    public T Item;
    public Tree(T item) { Item = item; Val = new List<Tree<T>>(); }
    public Tree<T> Add(T item) { var t = new Tree<T>(item); Val.Add(t); return t; }
    public int Count() { int n = 1; foreach (var c in Val) n += c.Count(); return n; }
}

public static class Program {
    public static void Main() {
        Console.WriteLine(typeof(B<string>).Name + " " + typeof(B<string>).BaseType.Name);
        var b = new B<string>();
        b.N = 3;
        A<B<B<string>>> asBase = b;
        Console.WriteLine(b.N + " " + b.Who() + " " + asBase.Who() + " " + (asBase.Val == null));
        object o = b;
        Console.WriteLine((o is A<B<B<string>>>) + " " + (o is A<B<string>>) + " " + (o is B<string>));
        b.Val = new B<B<string>>();
        b.Val.N = 4;
        Console.WriteLine(b.Val.N + " " + b.Val.Who() + " " + (b.Val.Val == null));

        var link = new Link<int> { Value = 5 };
        var wrapped = link.Wrap();
        link.Next = new Link<Link<int>>();
        Console.WriteLine(wrapped.Value.Value + " " + link.Length + " " + wrapped.Length + " " +
                          (link is IChain<Link<Link<int>>>) + " " + wrapped.GetType().Name);
        IChain<Link<Link<int>>> chain = link;
        Console.WriteLine("chain " + chain.Length);

        var ping = new Ping<int> { V = 1 };
        ping.Other = new Pong<Box<int>>();
        ping.Other.Back = new Ping<Box<int>> { V = new Box<int> { V = 2 } };
        Console.WriteLine(ping.Other.S + " " + ping.Other.Back.V.V + " " + (ping.Other.Back.Other == null));

        var root = new Tree<string>("root");
        var kid = root.Add("a");
        kid.Add("b");
        root.Add("c");
        Console.WriteLine("tree " + root.Count() + " " + root.Val[0].Val[0].Item + " " + root.Who());
    }
}
