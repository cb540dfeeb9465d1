// A library (no entry point) with static methods the runner calls by name.
namespace Probe {
    public static class Values {
        public static int Answer() { return 6 * 7; }
        public static string Greeting() { return "h\u00e9llo " + Answer(); }
        public static void Nothing() {}
        public static int Twice(int x) { return 2 * x; }
    }

    public class Counter {
        public int Next() { return 1; }
    }
}
