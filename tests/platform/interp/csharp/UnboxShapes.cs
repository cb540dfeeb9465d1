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
