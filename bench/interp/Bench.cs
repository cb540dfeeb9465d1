// The interpreter benchmark cases. Each case is one static method without parameters doing a
// fixed amount of work and returning a number that depends on all of it. The in-process
// benchmark invokes them through the domain; Main runs one on another runtime for comparison:
// Bench.exe CASE ITERATIONS prints "CASE <nanoseconds per call>".
using System;
using System.Collections.Generic;
using System.Diagnostics;

namespace Bench {
    public abstract class Entity {
        public float X, Y, Vx, Vy;
        public int Health = 100;
        public string Name;
        public abstract void Update(float dt);
        public virtual int Score() { return Health; }
    }

    public sealed class Runner : Entity {
        public override void Update(float dt) {
            X += Vx * dt;
            Y += Vy * dt;
            if (X > 100) Vx = -Vx;
            if (X < 0) Vx = -Vx;
        }
    }

    public sealed class Walker : Entity {
        int steps;
        public override void Update(float dt) {
            steps++;
            X += dt;
            if (steps % 10 == 0) Health--;
        }
        public override int Score() { return Health * 2 + steps; }
    }

    public struct Vec3 {
        public float X, Y, Z;
        public Vec3(float x, float y, float z) { X = x; Y = y; Z = z; }
        public static Vec3 operator +(Vec3 a, Vec3 b) { return new Vec3(a.X + b.X, a.Y + b.Y, a.Z + b.Z); }
        public static Vec3 operator -(Vec3 a, Vec3 b) { return new Vec3(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }
        public static Vec3 operator *(Vec3 a, float k) { return new Vec3(a.X * k, a.Y * k, a.Z * k); }
        public static float Dot(Vec3 a, Vec3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
        public static Vec3 Cross(Vec3 a, Vec3 b) {
            return new Vec3(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
        }
    }

    public sealed class Particle {
        public Vec3 Position;
        public Particle Next;
        public int[] Data;
        public Particle(int i, Particle next) {
            Position = new Vec3(i, i, i);
            Next = next;
            Data = new int[4];
            Data[i & 3] = i;
        }
    }

    public static class Cases {
        static int Fib(int n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); }

        public static int Fib27() { return Fib(27); }

        public static int GameLoop() {
            var entities = new List<Entity>();
            for (int i = 0; i < 100; i++) {
                Entity e = i % 2 == 0 ? (Entity)new Runner() : new Walker();
                e.Vx = i % 7;
                e.Vy = i % 3;
                e.Name = "e" + i;
                entities.Add(e);
            }
            var scores = new List<int>();
            int labelLength = 0;
            for (int frame = 0; frame < 200; frame++) {
                for (int i = 0; i < entities.Count; i++) entities[i].Update(0.016f);
                int total = 0;
                for (int i = 0; i < entities.Count; i++) total += entities[i].Score();
                scores.Add(total);
                string label = "frame " + frame + ": " + entities[frame % 100].Name + " " + total;
                labelLength += label.Length;
            }
            int sum = 0;
            foreach (int s in scores) sum += s;
            return sum + labelLength;
        }

        public static int VectorMath() {
            var pos = new Vec3(0, 0, 0);
            var vel = new Vec3(1, 0.5f, 0.25f);
            var axis = new Vec3(0, 1, 0);
            float acc = 0;
            for (int i = 0; i < 20000; i++) {
                pos = pos + vel * 0.01f;
                Vec3 n = Vec3.Cross(vel, axis);
                acc += Vec3.Dot(n, pos - vel);
                if (pos.X > 10) pos.X -= 10;
            }
            return (int)acc;
        }

        public static int Closures() {
            int captured = 0;
            Func<int, int> add = x => captured += x;
            Func<int, int, int> mul = (a, b) => a * b;
            Action bump = () => captured++;
            var handlers = new List<Func<int, int>>();
            for (int k = 0; k < 4; k++) {
                int m = k;
                handlers.Add(x => x + m);
            }
            int total = 0;
            for (int i = 0; i < 10000; i++) {
                add(i & 7);
                bump();
                total += mul(i & 15, 3) + handlers[i & 3](i);
            }
            return total + captured;
        }

        public static int Allocation() {
            Particle head = null;
            int kept = 0;
            for (int i = 0; i < 20000; i++) {
                head = new Particle(i, head);
                if ((i & 63) == 63) {
                    kept += head.Data[3] + (int)head.Position.X;
                    head = null;  // everything allocated so far becomes garbage
                }
            }
            var strings = new List<string>();
            for (int i = 0; i < 2000; i++) strings.Add("s" + (i & 31));
            return kept + strings.Count;
        }

        public static int Run(string name) {
            switch (name) {
            case "Fib27": return Fib27();
            case "GameLoop": return GameLoop();
            case "VectorMath": return VectorMath();
            case "Closures": return Closures();
            case "Allocation": return Allocation();
            default: throw new ArgumentException("unknown case " + name);
            }
        }
    }

    public static class Program {
        public static int Main(string[] args) {
            if (args.Length != 2) {
                Console.WriteLine("usage: Bench.exe CASE ITERATIONS");
                return 2;
            }
            string name = args[0];
            int iterations = int.Parse(args[1]);
            int sink = 0;
            for (int i = 0; i < 1 + iterations / 5; i++) sink += Cases.Run(name);
            var watch = Stopwatch.StartNew();
            for (int i = 0; i < iterations; i++) sink += Cases.Run(name);
            watch.Stop();
            double ns = watch.Elapsed.Ticks * 100.0 / iterations;
            Console.WriteLine(name + " " + ((long)ns).ToString() + " " + (sink & 1));
            return 0;
        }
    }
}
