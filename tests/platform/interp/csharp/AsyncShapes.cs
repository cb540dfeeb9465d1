// Async methods that await tasks the host completes later.
using System;
using System.Collections.Generic;
using System.Threading.Tasks;

namespace AsyncShapes {
public static class Flow {
    public static List<string> Log = new List<string>();

    static async Task<int> Twice(Task wait, int x) {
        int local = x * 2;
        Log.Add("before " + local);
        await wait;
        Log.Add("after " + local);
        await wait;  // completed by now: no second suspension
        return local + 1;
    }

    public static async Task<string> Outer(Task wait) {
        try {
            int r = await Twice(wait, 4);
            return "outer " + r;
        } catch (ArgumentException e) {
            return "caught " + e.Message;
        }
    }

    public static async void Fire(Task wait) {
        await wait;
        throw new InvalidOperationException("nobody awaits " + Log.Count);
    }

    public static async Task<int> Sleeps(int ms) {
        Log.Add("sleeping");
        await Task.Delay(ms);
        Log.Add("woke");
        return ms;
    }
}
}
