using System;
using System.IO;
using System.Text;

class Program
{
    static string Hex(byte[] b)
    {
        var sb = new StringBuilder();
        foreach (byte x in b) sb.Append(x.ToString("X2"));
        return sb.ToString();
    }

    static void Try(string label, Action a)
    {
        try { a(); Console.WriteLine(label + ": ok"); }
        catch (Exception e) { Console.WriteLine(label + ": " + e.GetType().Name); }
    }

    static void Main()
    {
        // Writers with every overload and format strings.
        var sw = new StringWriter();
        sw.Write("a");
        sw.Write(1);
        sw.Write(2L);
        sw.Write(1.5);
        sw.Write(2.25f);
        sw.Write(true);
        sw.Write('c');
        sw.Write(new[] { 'x', 'y', 'z' });
        sw.Write(new[] { 'p', 'q', 'r', 's' }, 1, 2);
        sw.Write((object)null);
        sw.Write(7u);
        sw.WriteLine();
        sw.WriteLine("{0}-{1}", 3, "four");
        sw.WriteLine("{0,5}|{1,-4}|{2:F2}", 12, "ab", 3.14159);
        sw.WriteLine("{0} {1} {2} {3}", 1, 2, 3, 4);
        sw.WriteLine(new object[] { 1, 2 });
        string text = sw.ToString();
        Console.Write(text);
        Console.WriteLine("length " + text.Length);

        TextWriter tw = new StringWriter();
        tw.NewLine = "|";
        tw.WriteLine("one");
        tw.WriteLine(2);
        Console.WriteLine(tw.ToString());

        // Console.Out is a TextWriter; SetOut captures everything Console writes.
        TextWriter original = Console.Out;
        var capture = new StringWriter();
        Console.SetOut(capture);
        Console.WriteLine("captured {0}", 42);
        Console.Write('!');
        Console.Out.WriteLine("via Out");
        Console.SetOut(original);
        Console.WriteLine("back: [" + capture.ToString().Replace("\n", "/") + "]");
        Console.Out.WriteLine("out {0:D3}", 7);
        Console.Out.Flush();
        Console.Error.WriteLine("to stderr");

        // Readers.
        var sr = new StringReader("first line\nsecond\r\nthird\rlast");
        Console.WriteLine((char)sr.Peek() + " " + (char)sr.Read());
        string line;
        while ((line = sr.ReadLine()) != null) Console.WriteLine("line [" + line + "]");
        Console.WriteLine("end " + sr.Read() + " " + (sr.ReadLine() == null));
        var rest = new StringReader("ab\ncd\n");
        rest.ReadLine();
        Console.WriteLine("rest [" + rest.ReadToEnd().Replace("\n", "/") + "]");
        using (TextReader r = new StringReader("x"))
            Console.WriteLine("using " + (char)r.Read());

        // Memory streams.
        var ms = new MemoryStream();
        ms.Write(new byte[] { 1, 2, 3, 4, 5 }, 1, 3);
        ms.WriteByte(9);
        Console.WriteLine("ms " + ms.Length + " " + ms.Position + " " + Hex(ms.ToArray()));
        ms.Position = 1;
        Console.WriteLine("readbyte " + ms.ReadByte() + " " + ms.Position);
        var buf = new byte[10];
        int n = ms.Read(buf, 2, 10 - 2);
        Console.WriteLine("read " + n + " " + Hex(buf));
        Console.WriteLine("eof " + ms.ReadByte() + " " + ms.Read(buf, 0, 4));
        Console.WriteLine("seek " + ms.Seek(-2, SeekOrigin.End) + " " + ms.Seek(1, SeekOrigin.Current) + " " + ms.Seek(0, SeekOrigin.Begin));
        ms.SetLength(2);
        Console.WriteLine("setlength " + Hex(ms.ToArray()) + " " + ms.CanRead + ms.CanWrite + ms.CanSeek);
        var fixedMs = new MemoryStream(new byte[] { 10, 20, 30 });
        Console.WriteLine("fixed " + fixedMs.Length + " " + fixedMs.ReadByte());
        Try("fixed grow", () => { fixedMs.Position = 3; fixedMs.WriteByte(1); });
        var ro = new MemoryStream(new byte[] { 1 }, false);
        Console.WriteLine("readonly " + ro.CanWrite);
        Try("readonly write", () => ro.WriteByte(1));
        ms.Dispose();
        Try("disposed", () => ms.WriteByte(1));
        Console.WriteLine("disposed can " + ms.CanRead);

        // Binary writer and reader round trip.
        var data = new MemoryStream();
        var bw = new BinaryWriter(data);
        bw.Write(true);
        bw.Write((byte)200);
        bw.Write((sbyte)-5);
        bw.Write((short)-1234);
        bw.Write((ushort)60000);
        bw.Write(-123456789);
        bw.Write(4000000000u);
        bw.Write(-1234567890123L);
        bw.Write(18000000000000000000UL);
        bw.Write(1.25f);
        bw.Write(-2.5e100);
        bw.Write('A');
        bw.Write('é');
        bw.Write("hello");
        bw.Write("héllo wörld");
        bw.Write(new string('x', 200));
        bw.Write("");
        bw.Write(new byte[] { 7, 8 });
        bw.Write(new byte[] { 1, 2, 3, 4 }, 1, 2);
        bw.Flush();
        byte[] bytes = data.ToArray();
        Console.WriteLine("binary " + bytes.Length);
        Console.WriteLine("head " + Hex(bytes).Substring(0, 80));
        data.Position = 0;
        var br = new BinaryReader(data);
        Console.WriteLine(br.ReadBoolean() + " " + br.ReadByte() + " " + br.ReadSByte() + " " + br.ReadInt16() + " " + br.ReadUInt16());
        Console.WriteLine(br.ReadInt32() + " " + br.ReadUInt32() + " " + br.ReadInt64() + " " + br.ReadUInt64());
        Console.WriteLine(br.ReadSingle() + " " + br.ReadDouble() + " " + br.ReadChar() + " " + br.ReadChar());
        Console.WriteLine(br.ReadString() + " " + br.ReadString() + " " + br.ReadString().Length + " [" + br.ReadString() + "]");
        Console.WriteLine("bytes " + Hex(br.ReadBytes(4)) + " " + br.ReadBytes(10).Length);
        Try("past end", () => br.ReadInt32());
        Console.WriteLine("base " + (br.BaseStream == data));
        var shortBytes = new BinaryReader(new MemoryStream(new byte[] { 1, 2, 3 }));
        Console.WriteLine("readbytes short " + shortBytes.ReadBytes(int.MaxValue).Length);

        // Encodings.
        string s = "Grüße, 世界! \U0001F600";
        byte[] u8 = Encoding.UTF8.GetBytes(s);
        Console.WriteLine("utf8 " + u8.Length + " " + Hex(u8) + " " + Encoding.UTF8.GetByteCount(s));
        Console.WriteLine("utf8 back " + (Encoding.UTF8.GetString(u8) == s) + " " + Encoding.UTF8.GetString(u8, 0, 5));
        byte[] a = Encoding.ASCII.GetBytes("abc é");
        Console.WriteLine("ascii " + Hex(a) + " " + Encoding.ASCII.GetString(new byte[] { 72, 105, 200 }));
        byte[] u16 = Encoding.Unicode.GetBytes("Aé€");
        Console.WriteLine("unicode " + Hex(u16) + " " + Encoding.Unicode.GetString(u16) + " " + Encoding.Unicode.GetByteCount("abc"));
        Console.WriteLine("bad utf8 " + (int)Encoding.UTF8.GetString(new byte[] { 0x41, 0xFF, 0x42 })[1]);
        Console.WriteLine("chars " + new string(Encoding.UTF8.GetChars(Encoding.UTF8.GetBytes("hi"))));
        Console.WriteLine("preamble " + Hex(Encoding.UTF8.GetPreamble()) + " " + Encoding.UTF8.WebName);
        Console.WriteLine("new utf8 " + new UTF8Encoding().GetBytes("ok").Length);

        // Stream writer and reader over a memory stream.
        var mem = new MemoryStream();
        var writer = new StreamWriter(mem);
        writer.WriteLine("alpha");
        writer.Write("beta {0}", 2);
        writer.Flush();
        Console.WriteLine("streamwriter " + mem.Length);
        mem.Position = 0;
        var reader = new StreamReader(mem);
        Console.WriteLine("streamreader [" + reader.ReadLine() + "] [" + reader.ReadToEnd() + "]");

        // Standard output as a stream.
        Stream stdout = Console.OpenStandardOutput();
        byte[] hello = Encoding.ASCII.GetBytes("raw bytes\n");
        stdout.Write(hello, 0, hello.Length);
        stdout.Flush();
        Console.WriteLine("done");
    }
}
