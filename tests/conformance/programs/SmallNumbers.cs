// The small integers and char through their generic interfaces and comparers: CompareTo through
// IComparable<T> and a generic method, their hash codes as the runtime computes them (boxed, plain
// and through EqualityComparer<T>), and Comparer<T>.Default's answers.
using System;
using System.Collections.Generic;
public static class Program {
  static int Cmp<T>(T a, T b) where T : IComparable<T> { return a.CompareTo(b); }
  static int CmpO<T>(T a, object b) where T : IComparable { return a.CompareTo(b); }
  static bool Eq<T>(T a, T b) where T : IEquatable<T> { return a.Equals(b); }
  public static void Main() {
    byte b1 = 3, b2 = 9; sbyte s1 = -3, s2 = 4; short h1 = -300, h2 = 20; ushort u1 = 7, u2 = 60000; char c1 = 'a', c2 = 'z';
    IComparable<byte> ib = b1; Console.WriteLine(ib.CompareTo(b2) + " " + Cmp(b1, b2) + " " + Cmp(b2, b1) + " " + CmpO(b1, (object)b2) + " " + Eq(b1, b1));
    IComparable<sbyte> isb = s1; Console.WriteLine(isb.CompareTo(s2) + " " + Cmp(s1, s2) + " " + Eq(s1, s2));
    IComparable<short> ih = h1; Console.WriteLine(ih.CompareTo(h2) + " " + Cmp(h1, h2) + " " + Cmp(h2, h1));
    IComparable<ushort> iu = u1; Console.WriteLine(iu.CompareTo(u2) + " " + Cmp(u1, u2) + " " + Cmp(u2, u1));
    IComparable<char> ic = c1; Console.WriteLine(ic.CompareTo(c2) + " " + Cmp(c1, c2) + " " + Cmp(c2, c1));
    Console.WriteLine(b2.GetHashCode() + " " + s1.GetHashCode() + " " + s2.GetHashCode() + " " + h1.GetHashCode() + " " + h2.GetHashCode() + " " + u2.GetHashCode() + " " + c1.GetHashCode() + " " + c2.GetHashCode());
    Console.WriteLine(((object)b2).GetHashCode() + " " + ((object)s1).GetHashCode() + " " + ((object)h1).GetHashCode() + " " + ((object)u2).GetHashCode() + " " + ((object)c1).GetHashCode());
    Console.WriteLine(EqualityComparer<byte>.Default.GetHashCode(b2) + " " + EqualityComparer<sbyte>.Default.GetHashCode(s1) + " " + EqualityComparer<short>.Default.GetHashCode(h1) + " " + EqualityComparer<char>.Default.GetHashCode(c1) + " " + EqualityComparer<ushort>.Default.GetHashCode(u2));
    Console.WriteLine(true.GetHashCode() + " " + 5u.GetHashCode() + " " + (-5L).GetHashCode() + " " + 1.5f.GetHashCode() + " " + 2.5.GetHashCode() + " " + uint.MaxValue.GetHashCode() + " " + ulong.MaxValue.GetHashCode());
    var l = new List<byte> { 5, 1, 3 }; l.Sort(); Console.WriteLine(string.Join(",", l) + " " + Comparer<byte>.Default.Compare(1, 5) + " " + Comparer<sbyte>.Default.Compare(-1, 5) + " " + Comparer<char>.Default.Compare('b', 'a'));
    var sb = new List<sbyte> { 5, -1, 3 }; sb.Sort(); Console.WriteLine(string.Join(",", sb));
  }
}
