// Readers the unbox tests run as written (unbox.any) and rewritten to read through a plain
// unbox, and the boxes they are given.
namespace UnboxShapes
{
    public enum Color { Red, Green, Blue }
    public enum Wide : long { Far = 1L << 40 }
    public enum Tiny : byte { One = 1 }
    public enum Shade { Dark, Light }

    public struct Point
    {
        public int X;
        public int Y;
    }

    // Each body becomes `ldarg.0; unbox T; <load>; ret`, T taken from its unbox.any here.
    public static class Reads
    {
        public static int Int(object o) { int v = (int)o; return v; }
        public static long Long(object o) { long v = (long)o; return v; }
        public static bool Bool(object o) { bool v = (bool)o; return v; }
        public static char Char(object o) { char v = (char)o; return v; }
        public static double Double(object o) { double v = (double)o; return v; }
        public static Color Color(object o) { Color v = (Color)o; return v; }
        public static int PointX(object o) { Point v = (Point)o; return v.X; }
    }

    // Ten's body becomes ten `ldarg; unbox int` and the call of Sum: ten references that unbox
    // handed out, all in use at once.
    public static class Refs
    {
        public static int Sum(ref int a, ref int b, ref int c, ref int d, ref int e, ref int f,
                              ref int g, ref int h, ref int i, ref int j)
        {
            return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j;
        }

        public static int Ten(object a, object b, object c, object d, object e, object f,
                              object g, object h, object i, object j)
        {
            int a1 = (int)a, b1 = (int)b, c1 = (int)c, d1 = (int)d, e1 = (int)e;
            int f1 = (int)f, g1 = (int)g, h1 = (int)h, i1 = (int)i, j1 = (int)j;
            return Sum(ref a1, ref b1, ref c1, ref d1, ref e1, ref f1, ref g1, ref h1, ref i1, ref j1);
        }
    }

    public static class Boxes
    {
        public static object Make(string what)
        {
            switch (what)
            {
                case "int": return 7;
                case "long": return 7L;
                case "uint": return 7u;
                case "short": return (short)7;
                case "ushort": return (ushort)99;
                case "byte": return (byte)1;
                case "bool": return true;
                case "char": return 'c';
                case "float": return 1.5f;
                case "double": return 1.5;
                case "Color": return Color.Green;
                case "Wide": return Wide.Far;
                case "Tiny": return Tiny.One;
                case "Shade": return Shade.Light;
                case "Point": return new Point { X = 3, Y = 4 };
                case "string": return "text";
                default: return null;
            }
        }
    }
}
