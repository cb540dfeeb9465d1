// Binary trees whose nodes are structs in one array, linked by index: struct fields, struct
// array elements and copies of small structs, with no allocation per node.
using System;

class BinaryTreesStruct {
    struct Node {
        public int Left, Right;
    }

    struct Pool {
        public Node[] Nodes;
        public int Count;

        public int Make(int depth) {
            int index = Count++;
            if (depth > 0) {
                int left = Make(depth - 1);
                int right = Make(depth - 1);
                Nodes[index] = new Node { Left = left, Right = right };
            } else {
                Nodes[index] = new Node { Left = -1, Right = -1 };
            }
            return index;
        }

        public int Check(int index) {
            Node node = Nodes[index];
            return node.Left < 0 ? 1 : 1 + Check(node.Left) + Check(node.Right);
        }
    }

    static int TreeCheck(int depth, Node[] storage) {
        var pool = new Pool { Nodes = storage, Count = 0 };
        return pool.Check(pool.Make(depth));
    }

    static int Main(string[] args) {
        int n = args.Length > 0 ? int.Parse(args[0]) : 10;
        int minDepth = 4;
        int maxDepth = Math.Max(minDepth + 2, n);
        var scratch = new Node[(1 << (maxDepth + 2)) - 1];
        Console.WriteLine("stretch tree of depth {0}\t check: {1}", maxDepth + 1, TreeCheck(maxDepth + 1, scratch));
        var longLived = new Pool { Nodes = new Node[(1 << (maxDepth + 1)) - 1] };
        int root = longLived.Make(maxDepth);
        for (int depth = minDepth; depth <= maxDepth; depth += 2) {
            int iterations = 1 << (maxDepth - depth + minDepth);
            int check = 0;
            for (int i = 0; i < iterations; i++) check += TreeCheck(depth, scratch);
            Console.WriteLine("{0}\t trees of depth {1}\t check: {2}", iterations, depth, check);
        }
        Console.WriteLine("long lived tree of depth {0}\t check: {1}", maxDepth, longLived.Check(root));
        return 0;
    }
}
