using System;

class Program
{
    static void Try(string label, Func<object> f)
    {
        try { Console.WriteLine(label + ": " + f()); }
        catch (Exception e) { Console.WriteLine(label + ": " + e.GetType().Name); }
    }

    static string Hex(byte[] b) { return BitConverter.ToString(b); }

    enum Level { Low = 1, High = 7 }

    static void Main()
    {
        // Rounding of fractions: to even, as Math.Round does.
        double[] ds = { 0.5, 1.5, 2.5, -0.5, -1.5, 2.4999, 2.5001, -2.6, 1e9 };
        foreach (double d in ds)
            Console.WriteLine("round " + d + " -> " + Convert.ToInt32(d) + " " + Convert.ToInt64(d) + " " + Convert.ToInt16(d / 1e5));
        Console.WriteLine("float " + Convert.ToInt32(3.5f) + " " + Convert.ToByte(254.5f) + " " + Convert.ToUInt32(4.5));
        Try("int overflow", () => Convert.ToInt32(2147483647.6));
        Try("int max", () => Convert.ToInt32(2147483647.4));
        Try("int min", () => Convert.ToInt32(-2147483648.5));
        Try("nan", () => Convert.ToInt32(double.NaN));
        Try("byte neg", () => Convert.ToByte(-1));
        Try("byte 256", () => Convert.ToByte(256));
        Try("sbyte", () => Convert.ToSByte(200));
        Try("uint neg", () => Convert.ToUInt32(-1L));
        Try("ulong neg", () => Convert.ToUInt64(-0.4));
        Try("long from ulong", () => Convert.ToInt64(ulong.MaxValue));
        Try("ushort", () => Convert.ToUInt16(65535.4));
        Try("int from uint", () => Convert.ToInt32(3000000000u));
        Console.WriteLine("widen " + Convert.ToInt64(int.MinValue) + " " + Convert.ToUInt64(uint.MaxValue) + " " + Convert.ToDouble(long.MaxValue));

        // Strings.
        Console.WriteLine("parse " + Convert.ToInt32("  -42 ") + " " + Convert.ToInt64("9000000000") + " " + Convert.ToDouble("2.5") + " " + Convert.ToByte("255"));
        Console.WriteLine("null strings " + Convert.ToInt32((string)null) + " " + Convert.ToDouble((string)null) + " " + Convert.ToBoolean((string)null));
        Try("format", () => Convert.ToInt32("12a"));
        Try("empty", () => Convert.ToInt32(""));
        Try("overflow", () => Convert.ToByte("300"));
        Try("fraction", () => Convert.ToInt32("1.5"));
        Console.WriteLine("bool " + Convert.ToBoolean("true") + " " + Convert.ToBoolean(" False ") + " " + Convert.ToBoolean(0) + " " + Convert.ToBoolean(-3) + " " + Convert.ToBoolean(0.0) + " " + Convert.ToBoolean(double.NaN));
        Try("bool bad", () => Convert.ToBoolean("yes"));
        Try("bool char", () => Convert.ToBoolean('a'));

        // Chars.
        Console.WriteLine("char " + Convert.ToChar(65) + " " + Convert.ToChar("z") + " " + (int)Convert.ToChar((byte)200) + " " + Convert.ToInt32('A') + " " + Convert.ToUInt16('\uffff'));
        Try("char neg", () => Convert.ToChar(-1));
        Try("char big", () => Convert.ToChar(70000));
        Try("char double", () => Convert.ToChar(65.0));
        Try("char string", () => Convert.ToChar("ab"));
        Try("char null", () => Convert.ToChar((string)null));
        Try("char bool", () => Convert.ToChar(true));
        Try("double char", () => Convert.ToDouble('a'));
        Console.WriteLine("bools " + Convert.ToInt32(true) + " " + Convert.ToDouble(false) + " " + Convert.ToByte(true));

        // Objects.
        object[] objs = { 5, 7L, (short)-3, (byte)9, 2.5, 1.5f, "12", true, 'C', null, Level.High };
        foreach (object o in objs)
        {
            Try("obj " + (o == null ? "null" : o.GetType().Name), () => Convert.ToInt32(o));
            Try("objd " + (o == null ? "null" : o.GetType().Name), () => Convert.ToDouble(o));
        }
        Try("obj bad", () => Convert.ToInt32(new object()));
        Try("obj bad string", () => Convert.ToInt64((object)"x"));

        // ToString.
        Console.WriteLine("tostring " + Convert.ToString(42) + " " + Convert.ToString(-1.5) + " " + Convert.ToString(true) + " " + Convert.ToString('x')
            + " [" + Convert.ToString((object)null) + "] " + Convert.ToString(1e20) + " " + Convert.ToString(0.1f) + " " + Convert.ToString((object)3.25) + " " + Convert.ToString(ulong.MaxValue));
        Console.WriteLine("bases " + Convert.ToString(255, 16) + " " + Convert.ToString(-1, 16) + " " + Convert.ToString(5, 2) + " " + Convert.ToString(-8L, 8)
            + " " + Convert.ToString((short)-1, 2) + " " + Convert.ToString((byte)10, 2) + " " + Convert.ToString(100, 10));
        Console.WriteLine("from bases " + Convert.ToInt32("ff", 16) + " " + Convert.ToInt32("ffffffff", 16) + " " + Convert.ToInt32("101", 2) + " " + Convert.ToInt64("777", 8)
            + " " + Convert.ToByte("0x1F", 16) + " " + Convert.ToInt16("ffff", 16) + " " + Convert.ToInt32("-12", 10) + " " + Convert.ToUInt32("ffffffff", 16));
        Try("base bad", () => Convert.ToInt32("12", 3));
        Try("base digits", () => Convert.ToInt32("12z", 16));
        Try("base overflow", () => Convert.ToByte("1ff", 16));

        // Base 64.
        byte[] raw = { 0, 1, 2, 250, 251, 252, 253, 254, 255, 77 };
        for (int n = 0; n <= 4; n++)
        {
            byte[] part = new byte[n];
            Array.Copy(raw, part, n);
            string b64 = Convert.ToBase64String(part);
            Console.WriteLine("b64 " + n + " " + b64 + " " + Hex(Convert.FromBase64String(b64)));
        }
        Console.WriteLine("b64 all " + Convert.ToBase64String(raw) + " " + Convert.ToBase64String(raw, 3, 4));
        Console.WriteLine("b64 text " + System.Text.Encoding.UTF8.GetString(Convert.FromBase64String("aGVsbG8gd29ybGQ=")));
        Try("b64 bad", () => Convert.FromBase64String("abc"));
        Try("b64 char", () => Convert.FromBase64String("ab*d"));

        // BitConverter.
        Console.WriteLine("little " + BitConverter.IsLittleEndian);
        Console.WriteLine("bytes " + Hex(BitConverter.GetBytes(0x12345678)) + " " + Hex(BitConverter.GetBytes((short)-2)) + " " + Hex(BitConverter.GetBytes(1L << 40))
            + " " + Hex(BitConverter.GetBytes(1.0)) + " " + Hex(BitConverter.GetBytes(-1.5f)) + " " + Hex(BitConverter.GetBytes(true)) + " " + Hex(BitConverter.GetBytes('A'))
            + " " + Hex(BitConverter.GetBytes(uint.MaxValue)) + " " + Hex(BitConverter.GetBytes((ushort)258)) + " " + Hex(BitConverter.GetBytes(ulong.MaxValue)));
        byte[] buf = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
        Console.WriteLine("to " + BitConverter.ToInt32(buf, 0) + " " + BitConverter.ToInt16(buf, 1) + " " + BitConverter.ToUInt16(buf, 8) + " " + BitConverter.ToInt64(buf, 2)
            + " " + BitConverter.ToUInt32(new byte[] { 255, 255, 255, 255 }, 0) + " " + BitConverter.ToBoolean(buf, 0) + " " + BitConverter.ToChar(buf, 0));
        Console.WriteLine("reals " + BitConverter.ToDouble(BitConverter.GetBytes(3.75), 0) + " " + BitConverter.ToSingle(BitConverter.GetBytes(0.25f), 0)
            + " " + BitConverter.DoubleToInt64Bits(1.0) + " " + BitConverter.Int64BitsToDouble(4611686018427387904L));
        Console.WriteLine("tostring " + BitConverter.ToString(buf, 7) + " " + BitConverter.ToString(buf, 2, 3) + " [" + BitConverter.ToString(new byte[0]) + "]");
        Try("to range", () => BitConverter.ToInt32(buf, 8));
        Try("to index", () => BitConverter.ToInt32(buf, 10));
        Try("to null", () => BitConverter.ToInt32(null, 0));

        // Buffer.
        int[] ints = { 1, 2, 3, 4 };
        byte[] dst = new byte[16];
        Buffer.BlockCopy(ints, 4, dst, 2, 8);
        Console.WriteLine("blockcopy " + Hex(dst) + " " + Buffer.ByteLength(ints));
        short[] shorts = new short[3];
        Buffer.BlockCopy(new byte[] { 1, 0, 2, 0, 255, 255 }, 0, shorts, 0, 6);
        Console.WriteLine("shorts " + shorts[0] + " " + shorts[1] + " " + shorts[2]);
        int[] overlap = { 1, 2, 3, 4, 5 };
        Buffer.BlockCopy(overlap, 0, overlap, 4, 12);
        Console.WriteLine("overlap " + overlap[0] + "," + overlap[1] + "," + overlap[2] + "," + overlap[3] + "," + overlap[4]);
        Try("blockcopy range", () => { Buffer.BlockCopy(ints, 10, dst, 0, 8); return 0; });
        Try("blockcopy objects", () => { Buffer.BlockCopy(new object[2], 0, dst, 0, 1); return 0; });
    }
}
