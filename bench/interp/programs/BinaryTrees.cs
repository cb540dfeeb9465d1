// Allocates and walks perfect binary trees of class nodes: allocation and collection speed.
using System;

class BinaryTrees {
    sealed class Node {
        public Node Left, Right;
        public Node(Node left, Node right) { Left = left; Right = right; }
        public int Check() => Left == null ? 1 : 1 + Left.Check() + Right.Check();
    }

    static Node Make(int depth) => depth == 0 ? new Node(null, null) : new Node(Make(depth - 1), Make(depth - 1));

    static int Main(string[] args) {
        int n = args.Length > 0 ? int.Parse(args[0]) : 10;
        int minDepth = 4;
        int maxDepth = Math.Max(minDepth + 2, n);
        Console.WriteLine("stretch tree of depth {0}\t check: {1}", maxDepth + 1, Make(maxDepth + 1).Check());
        Node longLived = Make(maxDepth);
        for (int depth = minDepth; depth <= maxDepth; depth += 2) {
            int iterations = 1 << (maxDepth - depth + minDepth);
            int check = 0;
            for (int i = 0; i < iterations; i++) check += Make(depth).Check();
            Console.WriteLine("{0}\t trees of depth {1}\t check: {2}", iterations, depth, check);
        }
        Console.WriteLine("long lived tree of depth {0}\t check: {1}", maxDepth, longLived.Check());
        return 0;
    }
}
