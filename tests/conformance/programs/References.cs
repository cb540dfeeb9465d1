// References to small values and to fields reached through generic parameters: ref locals of
// array elements and locals, ref and out parameters of every small type, volatile fields in
// loops (branches to a prefixed instruction), struct fields through T, returned references.
using System;
using System.Collections.Generic;
using System.Threading;

enum Small : byte { A = 1, B = 200 }
interface IVal { int Get(); void Add(int n); }
struct Num : IVal { public int N; public int Get() { return N; } public void Add(int n) { N += n; } }
struct Wrap<T> { public T Inner; public int Extra; public byte Tag; }
struct Pair { public short A; public char C; public byte B; }

class Flags { public volatile int V; public volatile bool Stop; public static volatile int Total; }

class Holder<T> where T : struct, IVal {
    T val;
    Wrap<T> w;
    T[] arr = new T[2];
    public int Run() {
        val.Add(3); w.Inner.Add(4); w.Extra++; w.Tag += 7; arr[1].Add(5);
        return val.Get() + w.Inner.Get() + arr[1].Get() + w.Extra + w.Tag;
    }
}

class Cell<T> { public T Item; public Wrap<T> Inner; }

class Program {
    static void Inc(ref sbyte a, ref short b, ref ushort c, ref char d, ref bool e, ref byte f) { a++; b--; c++; d++; e = !e; f *= 2; }
    static void Set(out short s, out char c, out bool f, out sbyte sb, out ushort us) { s = -3; c = 'z'; f = true; sb = -8; us = 65535; }
    static void Swap<T>(ref T a, ref T b) { T t = a; a = b; b = t; }
    static void Put<T>(ref Wrap<T> b, T v) { b.Inner = v; b.Extra++; b.Tag--; }
    static void AddAll<T>(ref Wrap<T> w) where T : IVal { w.Inner.Add(1); w.Extra += w.Inner.Get(); }
    static void Touch<T>(Cell<T> c, T v) { c.Item = v; c.Inner.Inner = v; c.Inner.Extra += 2; }
    static string All<T>(T[] a) { string s = ""; for (int i = 0; i < a.Length; i++) s += a[i].ToString() + ","; return s; }
    static int counter;
    static short staticShort = 10;
    int own = 1;

    static ref byte At(byte[] a, int i) { return ref a[i]; }
    static ref short Static() { return ref staticShort; }
    ref int Own() { return ref own; }
    static ref int Pick(ref int a, ref int b, bool first) { if (first) return ref a; return ref b; }
    static ref T Elem<T>(T[] a, int i) { return ref a[i]; }
    static ref int FieldOf(ref Wrap<int> w) { return ref w.Extra; }

    static void Main() {
        byte[] bs = { 1, 2, 255 };
        ref byte r = ref bs[0]; r++; r += 10;
        sbyte[] sbs = { -128 }; ref sbyte rs = ref sbs[0]; rs--;
        short[] ss = { 32767 }; ref short rss = ref ss[0]; rss++;
        ushort[] us = { 0 }; ref ushort rus = ref us[0]; rus--;
        char[] cs = { 'a' }; ref char rc = ref cs[0]; rc++;
        bool[] fl = { false }; ref bool rf = ref fl[0]; rf = !rf;
        Small[] es = { Small.A, Small.B }; ref Small re = ref es[0]; re = Small.B; Swap(ref es[0], ref es[1]);
        Console.WriteLine(bs[0] + " " + sbs[0] + " " + ss[0] + " " + us[0] + " " + cs[0] + " " + fl[0] + " " + es[0] + " " + es[1]);
        byte lb = 250; ref byte rl = ref lb; rl += 10; Console.WriteLine(lb);

        sbyte a = 1; short b = 1; ushort c = 1; char d = 'a'; bool e = false; byte f = 100;
        Inc(ref a, ref b, ref c, ref d, ref e, ref f); Inc(ref sbs[0], ref ss[0], ref us[0], ref cs[0], ref fl[0], ref bs[2]);
        Console.WriteLine(a + " " + b + " " + c + " " + d + " " + e + " " + f + " | " + sbs[0] + " " + ss[0] + " " + us[0] + " " + cs[0] + " " + fl[0] + " " + bs[2]);
        short s; char ch; bool t; sbyte sb; ushort u16; Set(out s, out ch, out t, out sb, out u16);
        Console.WriteLine(s + " " + ch + " " + t + " " + sb + " " + u16);
        byte x = 1, y = 2; Swap(ref x, ref y); char c1 = 'a', c2 = 'b'; Swap(ref c1, ref c2);
        Console.WriteLine(x + " " + y + " " + c1 + " " + c2);

        var h = new Flags();
        for (int i = 0; i < 3; i++) { if (h.Stop) h.V++; else h.V += 2; Flags.Total += h.V; }
        while (h.V < 10) h.V++;
        do { h.Stop = !h.Stop; } while (!h.Stop);
        Console.WriteLine(h.V + " " + Flags.Total + " " + h.Stop);
        Interlocked.Increment(ref counter); Interlocked.Add(ref counter, 5); Console.WriteLine(counter);

        Console.WriteLine(new Holder<Num>().Run());
        var w = new Wrap<Num>(); AddAll(ref w); AddAll(ref w); Console.WriteLine(w.Extra + " " + w.Inner.N);
        var wb = new Wrap<byte>(); Put(ref wb, (byte)7); Console.WriteLine(wb.Inner + " " + wb.Extra + " " + wb.Tag);
        var wstr = new Wrap<string>(); Put(ref wstr, "s"); Console.WriteLine(wstr.Inner + " " + wstr.Tag);
        var cl = new Cell<char>(); Touch(cl, 'q'); Console.WriteLine(cl.Item + " " + cl.Inner.Inner + " " + cl.Inner.Extra);
        var cp = new Cell<Pair>(); var pr = new Pair(); pr.A = 3; pr.C = 'k'; Touch(cp, pr); Console.WriteLine(cp.Inner.Inner.C);
        Pair[] ps = new Pair[1]; ps[0].A++; ps[0].C = 'w'; ps[0].B += 250; ps[0].B += 10; ref Pair rp = ref ps[0]; rp.A += 4;
        Console.WriteLine(ps[0].A + " " + ps[0].C + " " + ps[0].B);
        Wrap<byte>[] wbs = new Wrap<byte>[1]; wbs[0].Inner++; Put(ref wbs[0], (byte)9); Console.WriteLine(wbs[0].Inner + " " + wbs[0].Tag);
        Console.WriteLine(All(new byte[] { 1, 2 }) + All(new char[] { 'x', 'y' }) + All(new short[] { -1 }) + All(new bool[] { true }));
        var dict = new Dictionary<string, Wrap<byte>>(); dict["a"] = new Wrap<byte> { Inner = 3 }; Console.WriteLine(dict["a"].Inner);
        byte[] buf = new byte[4];
        for (int i = 0; i < buf.Length; i++) { buf[i] += (byte)i; buf[i] <<= 1; buf[i] |= 1; }
        char[] text = "abc".ToCharArray(); text[1] ^= ' ';
        byte[] rb = { 5, 6 }; At(rb, 1) += 3; At(rb, 0)++; ref byte kept = ref At(rb, 0); kept *= 2;
        Static()++; Static() += 5;
        var self = new Program(); self.Own() += 41;
        int p1 = 1, p2 = 2; Pick(ref p1, ref p2, false) = 20; Pick(ref p1, ref p2, true) += 10;
        string[] names = { "a", "b" }; Elem(names, 1) = "B"; char[] letters = { 'x' }; Elem(letters, 0)++;
        var wr = new Wrap<int>(); FieldOf(ref wr) = 9; FieldOf(ref wr) *= 3;
        Console.WriteLine(rb[0] + " " + rb[1] + " " + staticShort + " " + self.own + " " + p1 + " " + p2 + " " + names[1] + letters[0] + " " + wr.Extra);
        Console.WriteLine(buf[3] + " " + new string(text));
    }
}
