// Async methods: awaits of completed tasks, async Task and Task<int> chains, results through
// several levels, exceptions thrown in async methods and caught by the awaiting caller, async
// void, and continuations that run when a TaskCompletionSource completes later.
using System;
using System.Collections.Generic;
using System.Threading.Tasks;

public class Counter {
    public int Total;
    public async Task<int> AddAsync(int n) {
        int before = Total;
        Total += await Task.FromResult(n);
        return Total - before;
    }
}

public static class Program {
    static List<string> log = new List<string>();

    static async Task<int> Twice(int x) {
        int a = await Task.FromResult(x);
        int b = await Task.FromResult(x);
        return a + b;
    }

    static async Task<int> Sum(int n) {
        int total = 0;
        for (int i = 1; i <= n; i++) total += await Twice(i);
        return total;
    }

    static async Task Step(string name) {
        log.Add("enter " + name);
        await Task.CompletedTask;
        log.Add("leave " + name);
    }

    static async Task<string> Fails(int depth) {
        if (depth == 0) throw new InvalidOperationException("deep failure");
        string s = await Fails(depth - 1);
        return s + "!";
    }

    static async Task<string> Guarded() {
        try {
            return await Fails(3);
        } catch (InvalidOperationException e) {
            return "caught: " + e.Message;
        } finally {
            log.Add("finally in Guarded");
        }
    }

    static async void Fire(string what) {
        log.Add("fire " + what);
        await Task.FromResult(0);
        log.Add("fired " + what);
    }

    static async Task<int> Waits(Task<int> t, string name) {
        log.Add(name + " waits");
        int v = await t;
        log.Add(name + " got " + v);
        int w = await t;
        return v + w;
    }

    static async Task Chain(TaskCompletionSource<int> first, TaskCompletionSource<int> second) {
        log.Add("chain a " + await first.Task);
        log.Add("chain b " + await second.Task);
    }

    static async Task<int> Throws(TaskCompletionSource<int> source) {
        try {
            return await source.Task;
        } catch (ArgumentException e) {
            log.Add("Throws caught " + e.Message);
            return -1;
        }
    }

    static void Flush() {
        foreach (string s in log) Console.WriteLine(s);
        log.Clear();
    }

    public static void Main() {
        Task<int> sum = Sum(4);
        Console.WriteLine("sum " + sum.Result + " " + sum.IsCompleted + " " + sum.Status);

        var c = new Counter();
        Console.WriteLine("added " + c.AddAsync(5).Result + " " + c.AddAsync(7).Result + " total " + c.Total);

        Task step = Step("one");
        Console.WriteLine("step " + step.IsCompleted + " " + step.Status);
        Flush();

        Console.WriteLine(Guarded().Result);
        Flush();

        Task<string> failed = Fails(1);
        Console.WriteLine("failed " + failed.IsCompleted + " " + failed.IsFaulted + " " + failed.Status);
        Console.WriteLine("inner " + failed.Exception.InnerException.GetType().Name + " " + failed.Exception.InnerException.Message);
        try {
            failed.GetAwaiter().GetResult();
        } catch (InvalidOperationException e) {
            Console.WriteLine("GetResult rethrew " + e.Message);
        }

        Fire("x");
        Console.WriteLine("after fire");
        Flush();

        var source = new TaskCompletionSource<int>();
        Task<int> waiting = Waits(source.Task, "w");
        Console.WriteLine("pending " + waiting.IsCompleted + " " + waiting.Status);
        Flush();
        source.SetResult(21);
        Console.WriteLine("after SetResult " + waiting.IsCompleted + " " + waiting.Result);
        Flush();

        var first = new TaskCompletionSource<int>();
        var second = new TaskCompletionSource<int>();
        Task chain = Chain(first, second);
        first.SetResult(1);
        Console.WriteLine("chain half " + chain.IsCompleted);
        second.SetResult(2);
        Console.WriteLine("chain done " + chain.IsCompleted);
        Flush();

        var bad = new TaskCompletionSource<int>();
        Task<int> throws = Throws(bad);
        bad.SetException(new ArgumentException("late"));
        Console.WriteLine("throws " + throws.Result);
        Flush();
    }
}
