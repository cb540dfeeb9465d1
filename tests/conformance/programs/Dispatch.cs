// Virtual and interface dispatch: overrides, new slots, abstract members, base calls, explicit
// interface implementations, interface inheritance, virtual calls from constructors, is/as,
// casts and overrides of System.Object's members.
using System;
using System.Collections.Generic;

public interface IGreeter {
    string Greet(string who);
}

public interface INamed {
    string Name { get; }
}

public interface IWalker : INamed {
    int Legs { get; }
    string Walk();
}

public interface ICounter {
    int Count();
}

public interface IOtherCounter {
    int Count();
}

public abstract class Animal : IWalker, IGreeter {
    protected string name;
    public static List<string> Log = new List<string>();
    protected Animal(string name) {
        this.name = name;
        Log.Add("constructed " + Describe());
    }
    public string Name { get { return name; } }
    public abstract int Legs { get; }
    public abstract string Sound();
    public virtual string Describe() { return "animal " + name; }
    public string Walk() { return name + " walks on " + Legs; }
    public virtual string Greet(string who) { return Sound() + ", " + who; }
    public string Kind() { return "animal"; }
}

public class Dog : Animal {
    int tricks = 2;
    public Dog(string name) : base(name) {}
    public override int Legs { get { return 4; } }
    public override string Sound() { return "woof"; }
    public override string Describe() { return "dog " + name + " with " + tricks + " tricks"; }
    public new string Kind() { return "dog"; }
}

public class Puppy : Dog {
    public Puppy(string name) : base(name) {}
    public override string Sound() { return "yip"; }
    public override string Describe() { return "puppy, " + base.Describe(); }
    public override string Greet(string who) { return base.Greet(who) + "!"; }
}

public class Bird : Animal {
    public Bird(string name) : base(name) {}
    public override int Legs { get { return 2; } }
    public override string Sound() { return "tweet"; }
    public override string ToString() { return "Bird " + name; }
    public override bool Equals(object o) { var b = o as Bird; return b != null && b.name == name; }
    public override int GetHashCode() { return name.Length; }
}

public class Both : ICounter, IOtherCounter {
    int ICounter.Count() { return 1; }
    int IOtherCounter.Count() { return 2; }
    public int Count() { return 3; }
}

public class Explicit : IGreeter {
    string IGreeter.Greet(string who) { return "explicit hello " + who; }
    public string Greet(string who) { return "public hello " + who; }
}

public class Base {
    public virtual string M() { return "Base.M"; }
    public virtual string N() { return "Base.N"; }
    public string CallM() { return M(); }
}

public class Mid : Base {
    public override string M() { return "Mid.M"; }
    public new virtual string N() { return "Mid.N"; }
}

public class Leaf : Mid {
    public override string M() { return "Leaf.M>" + base.M(); }
    public override string N() { return "Leaf.N"; }
}

public sealed class Sealed : Leaf {
    public override string ToString() { return "sealed " + M(); }
}

public struct Temperature : INamed, IComparable<Temperature> {
    public int Degrees;
    public string Name { get { return Degrees + " degrees"; } }
    public int CompareTo(Temperature other) { return Degrees - other.Degrees; }
    public override string ToString() { return Degrees + "C"; }
}

public static class Program {
    static string NameOf<T>(T named) where T : INamed { return named.Name; }

    static void Animals() {
        var animals = new List<Animal> { new Dog("rex"), new Puppy("bit"), new Bird("kiwi") };
        foreach (string line in Animal.Log) Console.WriteLine(line);
        foreach (Animal a in animals) {
            Console.WriteLine(a.Name + ": " + a.Sound() + " / " + a.Describe() + " / " + a.Walk() +
                              " / " + a.Greet("you") + " / " + a.Kind());
        }
        Dog d = (Dog)animals[1];
        Console.WriteLine("new slot: " + d.Kind() + " " + ((Animal)d).Kind());
        IGreeter g = animals[2];
        IWalker w = animals[0];
        INamed n = w;
        Console.WriteLine("interfaces: " + g.Greet("me") + " " + w.Walk() + " " + w.Legs + " " + n.Name);
        Console.WriteLine("object members: " + animals[2] + " " + animals[2].Equals(new Bird("kiwi")) +
                          " " + animals[2].Equals(animals[0]) + " " + animals[2].GetHashCode() + " " +
                          animals[0].ToString());
    }

    static void Slots() {
        Base b = new Leaf();
        Mid m = (Mid)b;
        Console.WriteLine(b.M() + " " + b.N() + " " + m.N() + " " + b.CallM());
        Base plain = new Mid();
        Console.WriteLine(plain.M() + " " + plain.N() + " " + ((Mid)plain).N());
        Console.WriteLine(new Sealed() + " " + new Sealed().N());
        var both = new Both();
        ICounter c1 = both;
        IOtherCounter c2 = both;
        Console.WriteLine("explicit: " + c1.Count() + " " + c2.Count() + " " + both.Count());
        var e = new Explicit();
        IGreeter ge = e;
        Console.WriteLine(e.Greet("a") + " / " + ge.Greet("b"));
    }

    static void Casts() {
        object[] things = { new Dog("d"), new Bird("b"), "text", 5, new Temperature { Degrees = 20 },
                            null, new Leaf() };
        foreach (object o in things) {
            string s = (o is Animal) + " " + (o is IWalker) + " " + (o is INamed) + " " + (o is Base) +
                       " " + (o as Dog != null) + " " + (o is string) + " " + (o is int) + " " +
                       (o is ValueType);
            Console.WriteLine("is: " + s);
        }
        try {
            object o = new Bird("x");
            Dog dog = (Dog)o;
            Console.WriteLine("cast worked " + dog.Name);
        } catch (InvalidCastException) {
            Console.WriteLine("InvalidCastException");
        }
        try {
            object o = "s";
            var named = (INamed)o;
            Console.WriteLine("cast worked " + named.Name);
        } catch (InvalidCastException) {
            Console.WriteLine("InvalidCastException to interface");
        }
        var t = new Temperature { Degrees = 30 };
        INamed boxed = t;
        t.Degrees = 31;
        Console.WriteLine("struct interface: " + boxed.Name + " " + t.Name + " " + NameOf(t) + " " +
                          t.CompareTo(new Temperature { Degrees = 25 }) + " " + t.ToString());
    }

    public static void Main() {
        Animals();
        Slots();
        Casts();
    }
}
