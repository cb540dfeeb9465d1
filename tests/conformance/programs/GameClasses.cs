using System;
using System.Collections.Generic;

public interface IDamageable { int Health { get; } bool IsDead { get; } void TakeDamage(int amount); }

public abstract class Entity : IDamageable {
    static int nextId;
    public static readonly string Kind = InitKind();
    static string InitKind() { Console.WriteLine("Entity field init"); return "entity"; }
    static Entity() { Console.WriteLine("Entity cctor"); }
    public const int MaxLevel = 99;
    public int Id { get; private set; }
    public string Name { get; protected set; }
    public int Health { get; private set; }
    public bool IsDead { get { return Health <= 0; } }
    protected Entity(string name, int health) { Id = ++nextId; Name = name; Health = health; }
    public virtual void TakeDamage(int amount) { Health = Math.Max(0, Health - Mitigate(amount)); }
    protected abstract int Mitigate(int amount);
    public override string ToString() { return GetType().Name + "#" + Id + "(" + Name + "," + Health + ")"; }
}

public class Player : Entity {
    static Player() { Console.WriteLine("Player cctor"); }
    public int Armor { get; set; }
    public Inventory Bag = new Inventory();
    public Player(string name) : base(name, 100) { }
    protected override int Mitigate(int amount) { return Math.Max(1, amount - Armor); }

    public class Inventory {
        readonly Dictionary<string, int> slots = new Dictionary<string, int>();
        public int this[string item] {
            get { int n; return slots.TryGetValue(item, out n) ? n : 0; }
            set { if (value <= 0) slots.Remove(item); else slots[item] = value; }
        }
        public int Count { get { return slots.Count; } }
        public void Add(params string[] items) { foreach (var i in items) this[i] = this[i] + 1; }
    }
}

public class Monster : Entity {
    readonly float resist;
    public Monster(string name, int hp, float resist = 0.25f) : base(name, hp) { this.resist = resist; }
    protected override int Mitigate(int amount) { return (int)Math.Round(amount * (1 - resist)); }
}

public class Boss : Monster {
    public int Phase = 1;
    public Boss() : base("Lich", 300, resist: 0.5f) { }
    public override void TakeDamage(int amount) {
        base.TakeDamage(amount);
        if (Health < 150 && Phase == 1) { Phase = 2; Console.WriteLine("phase two"); }
    }
}

public class Config {
    public string Title = "untitled";
    public int Volume;
    public List<string> Tags = new List<string>();
    public Config Child;
}

public static class ClassGame {
    static int Sum(params int[] xs) { int t = 0; foreach (var x in xs) t += x; return t; }
    static string Describe(string name, int level = 1, bool elite = false, string title = null) {
        return (title ?? "the") + " " + name + " L" + level + (elite ? " elite" : "");
    }
    static bool TrySplit(string s, out string head, out string tail) {
        int i = s.IndexOf(':');
        if (i < 0) { head = s; tail = null; return false; }
        head = s.Substring(0, i); tail = s.Substring(i + 1); return true;
    }
    static void Swap(ref int a, ref int b) { int t = a; a = b; b = t; }
    static string Classify(object o) {
        if (o is Boss) return "boss";
        var m = o as Monster;
        if (m != null) return "monster " + m.Name;
        if (o is IDamageable) return "damageable";
        if (o is int i && i > 10) return "big int " + i;
        if (o is int j) return "int " + j;
        var s = o as string;
        if (s != null) return "string " + s.Length;
        if (o == null) return "null";
        return "other";
    }

    public static void Main() {
        Console.WriteLine("start");
        var p = new Player("Ada") { Armor = 5 };
        Console.WriteLine(Entity.Kind + " " + Entity.MaxLevel);
        var enemies = new List<Entity> { new Monster("Rat", 20), new Monster("Troll", 80, 0.1f), new Boss() };
        foreach (var e in enemies) e.TakeDamage(30);
        enemies[2].TakeDamage(200);
        p.TakeDamage(3); p.TakeDamage(40);
        foreach (var e in enemies) Console.WriteLine(e + " dead=" + e.IsDead);
        Console.WriteLine(p + " " + ((Boss)enemies[2]).Phase);
        IDamageable d = p;
        Console.WriteLine(d.Health + " " + d.IsDead);

        p.Bag.Add("potion", "potion", "key");
        p.Bag["gem"] = 3; p.Bag["key"] = 0;
        Console.WriteLine(p.Bag["potion"] + " " + p.Bag["key"] + " " + p.Bag["gem"] + " " + p.Bag.Count);

        Console.WriteLine(Sum() + " " + Sum(1) + " " + Sum(1, 2, 3) + " " + Sum(new[] { 4, 5 }));
        Console.WriteLine(Describe("Orc"));
        Console.WriteLine(Describe("Orc", elite: true));
        Console.WriteLine(Describe(level: 5, name: "Elf", title: "a"));
        string h, t;
        Console.WriteLine(TrySplit("hp:20", out h, out t) + " " + h + " " + t);
        Console.WriteLine(TrySplit("hp", out h, out t) + " " + h + " " + (t ?? "<none>"));
        int x = 1, y = 2; Swap(ref x, ref y); Console.WriteLine(x + " " + y);

        foreach (var o in new object[] { enemies[2], enemies[0], p, 42, 7, "abc", null, 2.5 })
            Console.WriteLine(Classify(o));

        var cfg = new Config { Title = "Main", Volume = 7, Tags = { "a", "b" }, Child = new Config { Volume = 2 } };
        Console.WriteLine(cfg.Title + " " + cfg.Volume + " " + cfg.Tags.Count + " " + cfg.Child.Title + " " + cfg.Child.Volume);
        Config none = null;
        Console.WriteLine((none?.Title ?? "no config") + " " + (none?.Tags?.Count ?? -1) + " " + cfg.Child?.Child?.Title);
        var table = new Dictionary<string, int> { { "easy", 1 }, { "hard", 3 } };
        var table2 = new Dictionary<int, string> { [5] = "five", [1] = "one" };
        Console.WriteLine(table["hard"] + " " + table2[5] + " " + table2.Count);

        int big = int.MaxValue;
        int wrapped = unchecked(big + 1);
        Console.WriteLine(wrapped + " " + unchecked((byte)300) + " " + unchecked((short)70000) + " " + unchecked((uint)(x - 3)) + " " + (long)big * 2);
        try { int z = checked(big + 1); Console.WriteLine(z); } catch (OverflowException) { Console.WriteLine("overflow caught"); }
        try { checked { byte b = (byte)(x + 300); Console.WriteLine(b); } } catch (OverflowException) { Console.WriteLine("byte overflow"); }
        double hpF = 57.9;
        Console.WriteLine((int)hpF + " " + (int)-hpF + " " + (long)1e10 + " " + (float)hpF + " " + (char)(65 + 2) + " " + (int)'z' + " " + (byte)255 + " " + (sbyte)-128);
        Console.WriteLine(Math.Min(3, 9) + " " + Math.Max(-2.5, 1.0) + " " + Math.Abs(-17) + " " + Math.Sign(-3.2) + " " + Math.Sign(0));
        Console.WriteLine(Math.Floor(-2.5) + " " + Math.Ceiling(2.1) + " " + Math.Round(hpF - 55.4) + " " + Math.Round(hpF - 54.4) + " " + Math.Round(2.5, MidpointRounding.AwayFromZero) + " " + Math.Round(1.2345, 2));
        Console.WriteLine(Math.Pow(2, 10) + " " + Math.Sqrt(144) + " " + Math.Atan2(1, 1).ToString("F4") + " " + Math.Truncate(-7.9) + " " + (7 % 3) + " " + (-7 % 3) + " " + (-7 / 2));
        float damage = 12.75f * 1.5f;
        int dealt = (int)Math.Round(damage);
        Console.WriteLine(damage + " " + dealt + " " + (int)(damage + 0.5f) + " " + Math.Clamp(dealt, 0, 10));
        Console.WriteLine(Math.PI.ToString("F5") + " " + Math.Sin(0) + " " + Math.Cos(0) + " " + Math.Log10(1000) + " " + Math.Exp(0));
    }
}
