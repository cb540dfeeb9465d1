using System;
using System.Collections.Generic;

class Program
{
    static void Try(string label, Func<object> f)
    {
        try { Console.WriteLine(label + ": " + f()); }
        catch (Exception e) { Console.WriteLine(label + ": " + e.GetType().Name); }
    }

    static void Main()
    {
        // Random: ranges and spread, not the sequence.
        var seeded = new Random(1234);
        var other = new Random(1234);
        bool same = true;
        for (int i = 0; i < 100; i++) if (seeded.Next() != other.Next()) same = false;
        Console.WriteLine("same seed same sequence " + same);
        var rnd = new Random();
        int[] counts = new int[6];
        bool inRange = true;
        for (int i = 0; i < 60000; i++)
        {
            int die = rnd.Next(1, 7);
            if (die < 1 || die > 6) inRange = false; else counts[die - 1]++;
            int n = rnd.Next(10);
            if (n < 0 || n >= 10) inRange = false;
            int big = rnd.Next();
            if (big < 0 || big == int.MaxValue) inRange = false;
            double x = rnd.NextDouble();
            if (x < 0 || x >= 1) inRange = false;
            int neg = rnd.Next(-5, -2);
            if (neg < -5 || neg >= -2) inRange = false;
        }
        bool even = true;
        foreach (int c in counts) if (c < 9000 || c > 11000) even = false;
        Console.WriteLine("ranges " + inRange + " spread " + even);
        Console.WriteLine("degenerate " + rnd.Next(0) + " " + rnd.Next(5, 5) + " " + rnd.Next(1));
        var bytes = new byte[4096];
        rnd.NextBytes(bytes);
        var seen = new HashSet<byte>(bytes);
        Console.WriteLine("bytes spread " + (seen.Count > 200));
        Try("next negative", () => rnd.Next(-1));
        Try("next min>max", () => rnd.Next(5, 1));
        Try("nextbytes null", () => { rnd.NextBytes(null); return 0; });

        // Guid: properties, never the random values.
        Guid a = Guid.NewGuid(), b = Guid.NewGuid();
        string text = a.ToString();
        Console.WriteLine("guid " + text.Length + " " + text[8] + text[13] + text[18] + text[23] + " " + (a != b) + " " + a.Equals(a) + " " + (a == Guid.Parse(text)) + " version " + text[14]);
        Console.WriteLine("empty " + Guid.Empty + " " + (new Guid() == Guid.Empty) + " " + default(Guid).Equals(Guid.Empty));
        Guid fixedGuid = new Guid("0f8fad5b-d9cb-469f-a165-70867728950e");
        Console.WriteLine("parse " + fixedGuid + " " + fixedGuid.ToString("N") + " " + fixedGuid.ToString("B") + " " + fixedGuid.ToString("P"));
        Console.WriteLine("bytes " + BitConverter.ToString(fixedGuid.ToByteArray()));
        Console.WriteLine("roundtrip " + new Guid(fixedGuid.ToByteArray()) + " " + Guid.Parse("{0F8FAD5B-D9CB-469F-A165-70867728950E}") + " " + Guid.Parse("0f8fad5bd9cb469fa16570867728950e"));
        Guid parsed;
        Console.WriteLine("tryparse " + Guid.TryParse("nope", out parsed) + " " + parsed + " " + Guid.TryParse(text, out parsed) + " " + (parsed == a));
        Try("parse bad", () => Guid.Parse("0f8fad5b-d9cb-469f-a165-70867728950"));
        var byGuid = new Dictionary<Guid, string> { { fixedGuid, "x" } };
        Console.WriteLine("dict " + byGuid[Guid.Parse(fixedGuid.ToString())] + " " + (fixedGuid.GetHashCode() == new Guid(fixedGuid.ToString()).GetHashCode()));
        object boxedGuid = fixedGuid;
        Console.WriteLine("boxed " + (boxedGuid is Guid) + " " + boxedGuid.Equals(fixedGuid));

        // Environment.
        Console.WriteLine("newline " + Environment.NewLine.Length + " " + (int)Environment.NewLine[0]);
        Console.WriteLine("processors " + (Environment.ProcessorCount >= 1));
        int t0 = Environment.TickCount, t1 = Environment.TickCount;
        Console.WriteLine("tickcount " + (t1 - t0 >= 0));
        Console.WriteLine("stacktrace " + Environment.StackTrace.Contains("Main"));

        // DateTime.
        var d = new DateTime(2024, 3, 5, 14, 7, 9, 45);
        Console.WriteLine("parts " + d.Year + " " + d.Month + " " + d.Day + " " + d.Hour + " " + d.Minute + " " + d.Second + " " + d.Millisecond + " " + (int)d.DayOfWeek + " " + d.DayOfYear + " " + d.Ticks);
        Console.WriteLine("text " + d + " | " + d.ToString("d") + " | " + d.ToString("D") + " | " + d.ToString("t") + " | " + d.ToString("T") + " | " + d.ToString("g") + " | " + d.ToString("f"));
        Console.WriteLine("text2 " + d.ToString("s") + " | " + d.ToString("o") + " | " + d.ToString("u") + " | " + d.ToString("R") + " | " + d.ToString("M") + " | " + d.ToString("Y"));
        Console.WriteLine("custom " + d.ToString("yyyy-MM-dd HH:mm:ss.fff") + " | " + d.ToString("ddd dddd MMM MMMM tt h hh H yy ff F") + " | " + d.ToString("d/M/yy 'at' h:mm") + " | " + d.ToString("HH\\hmm") + " | " + d.ToString("%d"));
        Console.WriteLine("short " + d.ToShortDateString() + " " + d.ToLongDateString() + " " + d.ToShortTimeString() + " " + d.ToLongTimeString());
        Console.WriteLine("format item " + string.Format("{0:yyyy/MM/dd}", d) + " " + string.Format("{0}", d.Date));
        DateTime e = d.AddDays(30).AddHours(-15).AddMinutes(90).AddSeconds(3.5).AddMilliseconds(1);
        Console.WriteLine("add " + e.ToString("o") + " " + d.AddMonths(11).ToString("d") + " " + new DateTime(2024, 1, 31).AddMonths(1).ToString("d") + " " + d.AddYears(-1).ToString("d") + " " + d.AddTicks(5).Ticks % 100);
        TimeSpan span = e - d;
        Console.WriteLine("span " + span + " " + span.TotalHours + " " + (d + span == e) + " " + (e - span == d) + " " + d.Subtract(span).ToString("s") + " " + e.Subtract(d).Days);
        Console.WriteLine("compare " + (d < e) + " " + (d == e) + " " + (d != e) + " " + (e >= d) + " " + DateTime.Compare(d, e) + " " + e.CompareTo(d) + " " + d.Equals(new DateTime(2024, 3, 5, 14, 7, 9, 45)));
        Console.WriteLine("date " + d.Date + " " + d.TimeOfDay + " " + (int)d.Kind);
        Console.WriteLine("calendar " + DateTime.DaysInMonth(2024, 2) + " " + DateTime.DaysInMonth(2023, 2) + " " + DateTime.IsLeapYear(1900) + " " + DateTime.IsLeapYear(2000) + " " + (int)new DateTime(1, 1, 1).DayOfWeek);
        Console.WriteLine("limits " + DateTime.MinValue.Ticks + " " + DateTime.MaxValue.Ticks + " " + DateTime.MaxValue.ToString("o") + " " + new DateTime(1970, 1, 1).Ticks);
        Try("bad date", () => new DateTime(2023, 2, 29));
        Try("bad add", () => DateTime.MaxValue.AddDays(1));
        DateTime now = DateTime.Now, utc = DateTime.UtcNow;
        Console.WriteLine("now " + (now.Year >= 2024) + " " + (utc.Kind == DateTimeKind.Utc) + " " + (now.Kind == DateTimeKind.Local) + " " + (Math.Abs((now.ToUniversalTime() - utc).TotalMinutes) < 5) + " " + (DateTime.Today.TimeOfDay == TimeSpan.Zero));
        var utcFixed = new DateTime(2020, 6, 1, 12, 0, 0, DateTimeKind.Utc);
        Console.WriteLine("utc " + utcFixed.ToString("o") + " " + utcFixed.ToUniversalTime().ToString("u"));
        var dates = new List<DateTime> { e, d, d.AddDays(-1) };
        dates.Sort();
        Console.WriteLine("sorted " + dates[0].ToString("d") + " " + dates[2].ToString("d"));
        DateTime unset = default(DateTime);
        Console.WriteLine("default " + unset.Ticks + " " + unset.ToString("s") + " " + (unset == DateTime.MinValue));

        // TimeSpan.
        var ts = new TimeSpan(1, 2, 3, 4, 5);
        Console.WriteLine("timespan " + ts + " " + ts.Days + " " + ts.TotalMinutes + " " + TimeSpan.Compare(ts, TimeSpan.Zero) + " " + (+ts) + " " + ts.Negate() + " " + ts.Duration() + " " + TimeSpan.FromMinutes(90) + " " + TimeSpan.TicksPerSecond);
    }
}
