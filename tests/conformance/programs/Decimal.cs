using System;
using System.Collections.Generic;

class Shop
{
    public const decimal Tax = 0.075m;
    public static readonly decimal Fee = 1.25m;
    public decimal Balance;
    public decimal Buy(decimal price, int count)
    {
        decimal total = price * count;
        total += Math.Round(total * Tax, 2);
        Balance -= total + Fee;
        return total;
    }
}

class Program
{
    static void Try(string label, Func<object> f)
    {
        try { Console.WriteLine(label + ": " + f()); }
        catch (Exception e) { Console.WriteLine(label + ": " + e.GetType().Name); }
    }

    static void Main()
    {
        decimal a = 1.5m, b = 0.1m, c = 3m, big = 79228162514264337593543950335m, tiny = 0.0000000000000000000000000001m;
        decimal z = 0m, neg = -12.340m;
        Console.WriteLine("literals " + a + " " + b + " " + c + " " + big + " " + tiny + " " + z + " " + neg);
        Console.WriteLine("arith " + (a + b) + " " + (a - b) + " " + (a * b) + " " + (a / c) + " " + (c / 7) + " " + (neg % 5) + " " + (-a));
        // A dividend below the divisor keeps its own scale; otherwise the larger scale stands.
        decimal ten = 10.00m, six = 6.0m;
        Console.WriteLine("remainders " + (z % b) + " " + (c % ten) + " " + (six % c) + " " + (5m % 0.3m) + " " + (-b % c));
        // A quotient below the smallest step is a plain zero.
        Console.WriteLine("underflow " + (b / big) + " " + (tiny / c) + " " + (-tiny / c) + " " + (tiny * 2 / c));
        Console.WriteLine("tenths " + (0.1m + 0.2m) + " " + (0.1m + 0.2m == 0.3m) + " " + (1.0m / 3 * 3));
        decimal sum = 0;
        for (int i = 0; i < 10; i++) sum += 0.1m;
        Console.WriteLine("sum " + sum + " " + (sum == 1m));
        decimal inc = 5.5m;
        inc++;
        inc--;
        inc--;
        Console.WriteLine("inc " + inc);
        Console.WriteLine("compare " + (a > b) + " " + (a < b) + " " + (a >= 1.50m) + " " + (a <= 1.4m) + " " + (a != c) + " " + (1.0m == 1.00m) + " " + decimal.Compare(a, c) + " " + a.CompareTo(b) + " " + a.Equals(1.50m));
        Console.WriteLine("scale kept " + 1.0m + " " + 1.00m + " " + (1.10m * 2) + " " + (2.50m + 1.5m));
        Try("overflow", () => big + 1);
        Try("div zero", () => a / z);
        Try("mul overflow", () => big * 2);

        // Conversions.
        int i32 = 42;
        long i64 = -9000000000L;
        decimal fromInt = i32, fromLong = i64, fromChar = 'A', fromByte = (byte)7;
        Console.WriteLine("implicit " + fromInt + " " + fromLong + " " + fromChar + " " + fromByte + " " + (decimal)ulong.MaxValue);
        Console.WriteLine("explicit " + (decimal)1.5 + " " + (decimal)0.1 + " " + (decimal)1e-10 + " " + (decimal)123456789.123456789 + " " + (decimal)2.5f + " " + (decimal)1e20);
        Console.WriteLine("to " + (int)12.9m + " " + (int)(-12.9m) + " " + (long)(big / 1000000000000000000m) + " " + (double)a + " " + (float)b + " " + (byte)255.9m + " " + (char)65.2m);
        decimal three = 3000000000m, minus = -1m;
        double nan = double.NaN, huge = 1e30;
        Try("to int overflow", () => (int)three);
        Try("to byte overflow", () => (byte)minus);
        Try("from double nan", () => (decimal)nan);
        Try("from double big", () => (decimal)huge);
        Console.WriteLine("convert " + Convert.ToDecimal(3) + " " + Convert.ToDecimal("2.75") + " " + Convert.ToDecimal(0.5) + " " + Convert.ToInt32(2.5m) + " " + Convert.ToInt32(3.5m) + " " + Convert.ToDouble(1.25m));
        Console.WriteLine("static " + decimal.ToInt32(7.9m) + " " + decimal.ToDouble(0.5m) + " " + decimal.Add(1m, 2m) + " " + decimal.Multiply(1.5m, 1.5m) + " " + decimal.Negate(4m));

        // Text.
        Console.WriteLine("parse " + decimal.Parse("123.4500") + " " + decimal.Parse("-0.001") + " " + decimal.Parse("1,234.5") + " " + decimal.Parse("  7  "));
        decimal parsed;
        Console.WriteLine("tryparse " + decimal.TryParse("9.99", out parsed) + " " + parsed + " " + decimal.TryParse("x", out parsed) + " " + parsed);
        Try("parse bad", () => decimal.Parse("1.2.3"));
        Try("parse big", () => decimal.Parse("99999999999999999999999999999999"));
        Console.WriteLine("format " + a.ToString("F2") + " " + neg.ToString("F1") + " " + 1234567.891m.ToString("N2") + " " + 2.5m.ToString("F0") + " " + 3.5m.ToString("F0") + " " + (-0.001m).ToString("F2") + " " + 1234.5m.ToString("N0"));
        Console.WriteLine("format2 " + string.Format("{0:F3}|{1}|{2,8:F2}", 1.23456m, 7.10m, 3.14159m) + " " + 0.5m.ToString("0.00") + " " + 12.5m.ToString("G"));

        // Rounding.
        decimal[] rs = { 2.5m, 3.5m, -2.5m, 2.45m, 2.55m, -2.555m, 1.005m, 7m };
        foreach (decimal r in rs)
            Console.WriteLine("round " + r + " " + Math.Round(r) + " " + Math.Round(r, 1) + " " + Math.Round(r, MidpointRounding.AwayFromZero) + " " + Math.Round(r, 2, MidpointRounding.AwayFromZero)
                + " " + Math.Floor(r) + " " + Math.Ceiling(r) + " " + decimal.Truncate(r) + " " + decimal.Round(r, 1));
        Console.WriteLine("abs " + Math.Abs(-3.2m) + " " + Math.Max(1.5m, 2m) + " " + Math.Min(1.5m, 2m) + " " + Math.Sign(-0.1m));

        // Values in fields, collections and objects.
        var shop = new Shop { Balance = 100m };
        Console.WriteLine("shop " + shop.Buy(19.99m, 3) + " " + shop.Balance + " " + Shop.Tax + " " + Shop.Fee);
        var prices = new List<decimal> { 3.5m, 1.25m, 2m };
        prices.Sort();
        decimal total = 0;
        foreach (var p in prices) total += p;
        Console.WriteLine("list " + prices[0] + " " + prices[2] + " " + total + " " + prices.Contains(2.00m));
        var dict = new Dictionary<decimal, string> { { 1.0m, "one" } };
        Console.WriteLine("dict " + dict[1.00m] + " " + (1.0m).GetHashCode().Equals((1.00m).GetHashCode()));
        object boxed = 4.20m;
        Console.WriteLine("boxed " + boxed + " " + boxed.Equals(4.2m) + " " + (boxed is decimal) + " " + ((decimal)boxed + 1) + " " + boxed.GetType().Name);
        decimal defaulted = default(decimal);
        Console.WriteLine("default " + defaulted + " " + (defaulted == decimal.Zero) + " " + decimal.One + " " + decimal.MinusOne + " " + decimal.MaxValue + " " + decimal.MinValue);
        int[] bits = decimal.GetBits(-1.5m);
        Console.WriteLine("bits " + bits[0] + " " + bits[1] + " " + bits[2] + " " + bits[3] + " " + new decimal(bits) + " " + new decimal(15, 0, 0, true, 1) + " " + new decimal(2.5) + " " + new decimal(10L));
    }
}
