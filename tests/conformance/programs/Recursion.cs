// Recursion: plain, mutual, with accumulators and ref parameters, over data structures, through
// virtual methods and generics, and moderately deep (a few thousand frames).
using System;
using System.Collections.Generic;

public abstract class Expr {
    public abstract int Eval();
    public abstract string Show();
}

public class Num : Expr {
    int v;
    public Num(int v) { this.v = v; }
    public override int Eval() { return v; }
    public override string Show() { return v.ToString(); }
}

public class BinOp : Expr {
    char op;
    Expr l, r;
    public BinOp(char op, Expr l, Expr r) { this.op = op; this.l = l; this.r = r; }
    public override int Eval() {
        int a = l.Eval(), b = r.Eval();
        switch (op) {
        case '+': return a + b;
        case '-': return a - b;
        case '*': return a * b;
        default: return a / b;
        }
    }
    public override string Show() { return "(" + l.Show() + " " + op + " " + r.Show() + ")"; }
}

public static class Program {
    static int Fib(int n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); }
    static long FibMemo(int n, Dictionary<int, long> memo) {
        if (n < 2) return n;
        long v;
        if (memo.TryGetValue(n, out v)) return v;
        v = FibMemo(n - 1, memo) + FibMemo(n - 2, memo);
        memo[n] = v;
        return v;
    }
    static long Factorial(int n) { return n <= 1 ? 1 : n * Factorial(n - 1); }
    static int Ackermann(int m, int n) {
        if (m == 0) return n + 1;
        if (n == 0) return Ackermann(m - 1, 1);
        return Ackermann(m - 1, Ackermann(m, n - 1));
    }
    static bool IsEven(int n) { return n == 0 || IsOdd(n - 1); }
    static bool IsOdd(int n) { return n != 0 && IsEven(n - 1); }
    static int Gcd(int a, int b) { return b == 0 ? a : Gcd(b, a % b); }
    static int SumTo(int n, int acc) { return n == 0 ? acc : SumTo(n - 1, acc + n); }
    static void Hanoi(int n, char from, char to, char via, ref int moves, List<string> first) {
        if (n == 0) return;
        Hanoi(n - 1, from, via, to, ref moves, first);
        moves++;
        if (first.Count < 5) first.Add(from + ">" + to);
        Hanoi(n - 1, via, to, from, ref moves, first);
    }
    static void Permute(string prefix, string rest, List<string> into) {
        if (rest.Length == 0) {
            into.Add(prefix);
            return;
        }
        for (int i = 0; i < rest.Length; i++)
            Permute(prefix + rest[i], rest.Substring(0, i) + rest.Substring(i + 1), into);
    }
    static int Depth(int n) { return n == 0 ? 0 : 1 + Depth(n - 1); }
    static T Last<T>(List<T> items, int i) { return i == items.Count - 1 ? items[i] : Last(items, i + 1); }
    static void QuickSort(int[] a, int lo, int hi) {
        if (lo >= hi) return;
        int pivot = a[(lo + hi) / 2], i = lo, j = hi;
        while (i <= j) {
            while (a[i] < pivot) i++;
            while (a[j] > pivot) j--;
            if (i <= j) {
                int t = a[i];
                a[i] = a[j];
                a[j] = t;
                i++;
                j--;
            }
        }
        QuickSort(a, lo, j);
        QuickSort(a, i, hi);
    }
    static int Flood(int x, int y, bool[] seen, int w, int h) {
        if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x]) return 0;
        seen[y * w + x] = true;
        return 1 + Flood(x + 1, y, seen, w, h) + Flood(x - 1, y, seen, w, h) +
               Flood(x, y + 1, seen, w, h) + Flood(x, y - 1, seen, w, h);
    }

    public static void Main() {
        Console.WriteLine("fib: " + Fib(20) + " " + Fib(1) + " " + Fib(0));
        Console.WriteLine("fib memo: " + FibMemo(80, new Dictionary<int, long>()));
        Console.WriteLine("factorial: " + Factorial(20) + " " + Factorial(0));
        Console.WriteLine("ackermann: " + Ackermann(2, 3) + " " + Ackermann(3, 3));
        Console.WriteLine("even/odd: " + IsEven(100) + " " + IsOdd(77) + " " + IsEven(7));
        Console.WriteLine("gcd: " + Gcd(1071, 462) + " " + Gcd(17, 5));
        Console.WriteLine("sum: " + SumTo(1000, 0));
        int moves = 0;
        var first = new List<string>();
        Hanoi(10, 'A', 'C', 'B', ref moves, first);
        Console.WriteLine("hanoi: " + moves + " " + string.Join(" ", first.ToArray()));
        var perms = new List<string>();
        Permute("", "abcd", perms);
        Console.WriteLine("permutations: " + perms.Count + " " + perms[0] + " " + perms[23] + " " + perms[9]);
        Expr e = new BinOp('-', new BinOp('*', new Num(6), new BinOp('+', new Num(3), new Num(4))),
                           new BinOp('/', new Num(20), new Num(5)));
        Console.WriteLine("expr: " + e.Show() + " = " + e.Eval());
        Console.WriteLine("depth: " + Depth(3000));
        Console.WriteLine("generic: " + Last(new List<string> { "x", "y", "z" }, 0));
        int[] data = { 9, -2, 7, 7, 0, 15, 3, -8, 4, 1 };
        QuickSort(data, 0, data.Length - 1);
        string s = "";
        foreach (int v in data) s += v + " ";
        Console.WriteLine("quicksort: " + s.Trim());
        Console.WriteLine("flood: " + Flood(0, 0, new bool[12 * 8], 12, 8));
    }
}
