using System;
using System.Collections.Generic;

public struct Vec2 : IEquatable<Vec2> {
    public float X, Y;
    public static readonly Vec2 Zero = new Vec2(0, 0);
    public static readonly Vec2 One = new Vec2(1, 1);
    public Vec2(float x, float y) { X = x; Y = y; }
    public float LengthSq { get { return X * X + Y * Y; } }
    public static Vec2 operator +(Vec2 a, Vec2 b) { return new Vec2(a.X + b.X, a.Y + b.Y); }
    public static Vec2 operator -(Vec2 a, Vec2 b) { return new Vec2(a.X - b.X, a.Y - b.Y); }
    public static Vec2 operator -(Vec2 a) { return new Vec2(-a.X, -a.Y); }
    public static Vec2 operator *(Vec2 a, float s) { return new Vec2(a.X * s, a.Y * s); }
    public static bool operator ==(Vec2 a, Vec2 b) { return a.X == b.X && a.Y == b.Y; }
    public static bool operator !=(Vec2 a, Vec2 b) { return !(a == b); }
    public bool Equals(Vec2 o) { return X == o.X && Y == o.Y; }
    public override bool Equals(object o) { return o is Vec2 && Equals((Vec2)o); }
    public override int GetHashCode() { return X.GetHashCode() * 397 ^ Y.GetHashCode(); }
    public override string ToString() { return "(" + X + ", " + Y + ")"; }
}

public struct Cell : IEquatable<Cell> {
    public readonly int Col, Row;
    public Cell(int c, int r) { Col = c; Row = r; }
    public bool Equals(Cell o) { return Col == o.Col && Row == o.Row; }
    public override bool Equals(object o) { return o is Cell && Equals((Cell)o); }
    public override int GetHashCode() { return Col * 31 + Row; }
    public override string ToString() { return Col + ":" + Row; }
    public static implicit operator Cell(int packed) { return new Cell(packed & 0xFF, packed >> 8); }
    public static explicit operator int(Cell c) { return c.Col | (c.Row << 8); }
}

public struct Stats {
    public int Hp, MaxHp;
    public Buff Buff;
    public bool Alive { get { return Hp > 0; } }
    public void Damage(int amount) { Hp = Math.Max(0, Hp - amount); }
}

public struct Buff { public string Name; public int Turns; }

public struct Money {
    readonly long cents;
    public Money(long c) { cents = c; }
    public static Money operator +(Money a, Money b) { return new Money(a.cents + b.cents); }
    public static Money operator *(Money a, int n) { return new Money(a.cents * n); }
    public static implicit operator Money(int dollars) { return new Money(dollars * 100L); }
    public static explicit operator double(Money m) { return m.cents / 100.0; }
    public override string ToString() { return (cents / 100) + "." + (cents % 100).ToString("D2"); }
}

public class Unit { public Stats Stats; public Vec2 Pos; }

public static class StructGame {
    static void Heal(Stats s) { s.Hp = s.MaxHp; }
    static void HealRef(ref Stats s) { s.Hp = s.MaxHp; }
    static void Spawn(out Stats s, int hp) { s = new Stats { Hp = hp, MaxHp = hp }; }
    static int Total(ref Stats s) { return s.Hp + s.MaxHp; }

    public static void Main() {
        var a = new Stats { Hp = 10, MaxHp = 30 };
        var b = a;
        b.Hp = 5;
        Console.WriteLine(a.Hp + " " + b.Hp);
        Heal(a); Console.WriteLine("byval " + a.Hp);
        HealRef(ref a); Console.WriteLine("byref " + a.Hp);
        Stats c; Spawn(out c, 44); Console.WriteLine("out " + c.Hp + " in " + Total(ref c));
        a.Buff.Name = "Haste"; a.Buff.Turns = 3;
        var d = a; d.Buff.Turns--;
        Console.WriteLine(a.Buff.Name + a.Buff.Turns + " " + d.Buff.Turns);

        var arr = new Stats[3];
        arr[1].Hp = 7; arr[1].Damage(3);
        Console.WriteLine(arr[0].Hp + " " + arr[1].Hp + " " + arr[1].Alive + " " + arr[0].Alive);
        var list = new List<Stats> { a, arr[1] };
        var copy = list[0]; copy.Hp = 999;
        Console.WriteLine(list[0].Hp + " " + copy.Hp);
        var tmp = list[1]; tmp.Damage(100); list[1] = tmp;
        Console.WriteLine(list[1].Hp + " " + list[1].Alive);

        var u = new Unit(); u.Stats.Hp = 3; u.Stats.Damage(1); u.Pos.X = 2.5f;
        Console.WriteLine(u.Stats.Hp + " " + u.Pos);

        Vec2 p = new Vec2(1, 2), q = new Vec2(3, -1);
        Console.WriteLine((p + q) + " " + (p - q) + " " + (-p) + " " + (p * 2.5f) + " " + (p + q).LengthSq);
        Console.WriteLine((p == new Vec2(1, 2)) + " " + (p != q) + " " + p.Equals(q) + " " + p.Equals((object)new Vec2(1, 2)));
        Console.WriteLine(Vec2.Zero + " " + Vec2.One + " " + (Vec2.Zero == default(Vec2)));
        object boxed = p; p.X = 100;
        Console.WriteLine(boxed + " " + p);

        var visited = new HashSet<Cell>();
        Console.WriteLine(visited.Add(new Cell(1, 2)) + " " + visited.Add(new Cell(1, 2)) + " " + visited.Add(new Cell(2, 1)) + " " + visited.Count);
        Console.WriteLine(visited.Contains(new Cell(2, 1)) + " " + visited.Contains(new Cell(3, 3)));
        var costs = new Dictionary<Cell, int>();
        for (int i = 0; i < 4; i++) for (int j = 0; j < 3; j++) costs[new Cell(i, j)] = i * 10 + j;
        costs[new Cell(2, 2)] += 100;
        int cv;
        Console.WriteLine(costs.Count + " " + costs[new Cell(2, 2)] + " " + costs.TryGetValue(new Cell(9, 9), out cv) + " " + cv);
        var posSet = new Dictionary<Vec2, string>();
        posSet[new Vec2(0.5f, 1)] = "chest";
        Console.WriteLine(posSet[new Vec2(0.5f, 1)] + " " + posSet.ContainsKey(Vec2.Zero));

        Cell packed = 0x0305;
        Console.WriteLine(packed + " " + (int)new Cell(7, 1));
        Money m = 5; m = m + new Money(250) * 3;
        Console.WriteLine(m + " " + (double)m);

        Vec2[] path = { new Vec2(0, 0), new Vec2(1, 0), new Vec2(1, 1) };
        foreach (var pt in path) { var t = pt; t.Y += 10; }
        for (int i = 0; i < path.Length; i++) path[i].Y += 1;
        Console.WriteLine(string.Join(" ", path));
        Vec2 sum = Vec2.Zero;
        foreach (var pt in path) sum += pt;
        Console.WriteLine(sum);
    }
}
