// Methods the executor tests rewrite, run without end and run from several threads at once.
using System;

namespace ExecShapes
{
    public struct Pair
    {
        public int A;
        public long B;
    }

    public class Node
    {
        public int Value;
        public string Name;
        public Node Next;

        public virtual int Weight() { return Value; }
    }

    public class HeavyNode : Node
    {
        public override int Weight() { return Value * 2; }
    }

    public class LightNode : Node
    {
        public override int Weight() { return Value / 2; }
    }

    public class WideNode : Node
    {
        public override int Weight() { return Value + 7; }
    }

    public class TallNode : Node
    {
        public override int Weight() { return Value - 3; }
    }

    public static class Table
    {
        public static readonly int[] Squares = Make();

        static int[] Make()
        {
            int[] s = new int[16];
            for (int k = 0; k < s.Length; k++) s[k] = k * k;
            return s;
        }
    }

    public static class Bodies
    {
        public static int Counter;

        // Its body is only the room that rewritten bodies take: long, with locals of every
        // kind the rewritten bodies use.
        public static int Patch(int a, long b, double c, string s, object o, Pair p, int[] arr)
        {
            int i = a;
            long l = b;
            double d = c;
            string t = s;
            object x = o;
            Pair q = p;
            int[] r = arr;
            Node n = new Node();
            i = i * 31 + a; l = l * 7 + i; d = d * 0.5 + l; t = s; q.A = i; q.B = l; n.Value = i;
            i = i * 37 + a; l = l * 5 + i; d = d * 1.5 + l; t = null; q.A = i; q.B = l; n.Value = i;
            i = i * 41 + a; l = l * 3 + i; d = d * 2.5 + l; x = t; q.A = i; q.B = l; n.Value = i;
            i = i * 43 + a; l = l * 9 + i; d = d * 3.5 + l; x = n; q.A = i; q.B = l; n.Value = i;
            i = i * 47 + a; l = l * 7 + i; d = d * 0.5 + l; t = s; q.A = i; q.B = l; n.Value = i;
            i = i * 53 + a; l = l * 5 + i; d = d * 1.5 + l; t = null; q.A = i; q.B = l; n.Value = i;
            i = i * 59 + a; l = l * 3 + i; d = d * 2.5 + l; x = t; q.A = i; q.B = l; n.Value = i;
            i = i * 61 + a; l = l * 9 + i; d = d * 3.5 + l; x = n; q.A = i; q.B = l; n.Value = i;
            i = i * 67 + a; l = l * 7 + i; d = d * 0.5 + l; t = s; q.A = i; q.B = l; n.Value = i;
            i = i * 71 + a; l = l * 5 + i; d = d * 1.5 + l; t = null; q.A = i; q.B = l; n.Value = i;
            i = i * 73 + a; l = l * 3 + i; d = d * 2.5 + l; x = t; q.A = i; q.B = l; n.Value = i;
            i = i * 79 + a; l = l * 9 + i; d = d * 3.5 + l; x = n; q.A = i; q.B = l; n.Value = i;
            i = i * 83 + a; l = l * 7 + i; d = d * 0.5 + l; t = s; q.A = i; q.B = l; n.Value = i;
            i = i * 89 + a; l = l * 5 + i; d = d * 1.5 + l; t = null; q.A = i; q.B = l; n.Value = i;
            i = i * 97 + a; l = l * 3 + i; d = d * 2.5 + l; x = t; q.A = i; q.B = l; n.Value = i;
            i = i * 11 + a; l = l * 9 + i; d = d * 3.5 + l; x = n; q.A = i; q.B = l; n.Value = i;
            i = i * 13 + a; l = l * 7 + i; d = d * 0.5 + l; t = s; q.A = i; q.B = l; n.Value = i;
            i = i * 17 + a; l = l * 5 + i; d = d * 1.5 + l; t = null; q.A = i; q.B = l; n.Value = i;
            i = i * 19 + a; l = l * 3 + i; d = d * 2.5 + l; x = t; q.A = i; q.B = l; n.Value = i;
            i = i * 23 + a; l = l * 9 + i; d = d * 3.5 + l; x = n; q.A = i; q.B = l; n.Value = i;
            if (r != null && r.Length > 0) r[0] = i;
            Counter += ((object)t == null ? 0 : 1) + (int)d + q.A + n.Weight();
            Keep(x);
            return i;
        }

        public static int Twice(int x) { return x * 2; }
        // A reference returned, and used by the caller.
        public static ref int Slot(int[] a, int k) {
            int j = k;
            if (j >= a.Length) j = 0;
            return ref a[j];
        }
        public static int BumpSlot(int[] a) {
            Slot(a, 1) += 5;
            return Slot(a, 1);
        }
        public static int Store(ref int v, int x) { v = x; return v; }
        public static int ValueOf(Node n) { return n.Value; }
        public static long Widen(int x) { return x; }
        public static void Keep(object o) { }

        // The array methods of grids of numbers and of references.
        public static int Grid(int a)
        {
            var numbers = new int[2, 3];
            var names = new string[1, 1];
            numbers[1, 2] = a;
            numbers[0, 1] += a;
            names[0, 0] = "n";
            return numbers[1, 2] + names[0, 0].Length;
        }

        public static Node Make(int v)
        {
            Node n = new Node();
            n.Value = v;
            n.Next = null;
            return n;
        }
    }

    public static class Deep
    {
        public static int Reached;

        public static void Nothing() { }

        public static int Down(int n)
        {
            Reached = n;
            return Down(n + 1) + 1;
        }

        // Interpreted code calling host code that calls back into interpreted code.
        public static int Through(Func<int, int> back, int n)
        {
            Reached = n;
            return back(n + 1) + 1;
        }

        // Deep interpreted recursion that goes through host code every thousand calls.
        public static int Mixed(Func<int, int> back, int n)
        {
            Reached = n;
            if (n % 1000 == 999) return back(n + 1) + 1;
            return Mixed(back, n + 1) + 1;
        }

        // Recursion through an interpreted delegate.
        public static int Indirect(int n)
        {
            Reached = n;
            Func<int, int> self = Indirect;
            return self(n + 1) + 1;
        }

        public static int Huge(long n)
        {
            int[] a = new int[n];
            return a.Length;
        }

        // Catches the overflow of a deeper call and goes on.
        public static int Recover(int n)
        {
            try
            {
                return Down(n);
            }
            catch (StackOverflowException)
            {
                return -1;
            }
        }
    }

    public class Cell<T>
    {
        public T Item;
    }

    public class Twin<A, B>
    {
        public A First;
        public B Second;
    }

    // Generic recursion that makes an ever deeper instance at each call: nested one level more
    // (Cell<Cell<T>>) or twice as wide (Twin<T, T>).
    public static class Nesting
    {
        public static int Reached;

        public static int Deeper<T>(int n)
        {
            Reached = n;
            return Deeper<Cell<T>>(n + 1) + 1;
        }

        public static int Wider<T>(int n)
        {
            Reached = n;
            return Wider<Twin<T, T>>(n + 1) + 1;
        }

        public static string Shallow()
        {
            return new Cell<Cell<Twin<int, string>>>().GetType().Name;
        }
    }

    public interface IShape
    {
        int Area();
    }

    public struct Square : IShape
    {
        public int Side;
        public int Area() { return Side * Side; }
    }

    public class Rect : IShape
    {
        public int W, H;
        public int Area() { return W * H; }
    }

    // What the threads run: allocation, strings, arrays, boxing, virtual and interface calls,
    // delegates and exceptions, each thread on its own data.
    public static class Work
    {
        public static int Fib(int n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); }

        // One call site that sees more receiver types than it keeps, and a type initialiser.
        public static long Spin(int rounds)
        {
            Node[] nodes = { new Node(), new HeavyNode(), new LightNode(), new WideNode(), new TallNode() };
            for (int k = 0; k < nodes.Length; k++) nodes[k].Value = 10 + k;
            long total = 0;
            for (int r = 0; r < rounds; r++)
                foreach (Node n in nodes) total += n.Weight();
            return total + Table.Squares[rounds % 16];
        }

        public static long Mix(int seed)
        {
            long total = 0;
            Node head = null;
            for (int k = 0; k < 50; k++)
            {
                Node n = (k & 1) == 0 ? new Node() : new HeavyNode();
                n.Value = seed + k;
                n.Name = (k & 2) == 0 ? "even" : null;
                n.Next = head;
                head = n;
            }
            for (Node n = head; n != null; n = n.Next) total += n.Weight() + ((object)n.Name == null ? 1 : 2);
            IShape[] shapes = new IShape[] { new Square { Side = seed % 7 }, new Rect { W = 3, H = seed % 5 } };
            foreach (IShape s in shapes) total += s.Area();
            object boxed = seed;
            if (boxed is int) total += (int)boxed;
            Func<int, int> twice = x => x * 2 + seed;
            total += twice(seed);
            try
            {
                int[] small = new int[2];
                small[seed % 3 + 2] = 1;
            }
            catch (IndexOutOfRangeException)
            {
                total += 1000;
            }
            return total;
        }
    }
}
