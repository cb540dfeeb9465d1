#!/usr/bin/env python3
"""Shrinks a C# program on which quarn_cil and Mono differ, keeping the difference.

Removes statement lines and whole brace blocks while the program still compiles and the two
runs still differ (and, with --needle, quarn_cil's output or error text still holds NEEDLE).

  reduce.py --runner build/ci/apps/cil/quarn_cil program.cs > small.cs
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from difftest import ENV, NOWARN, run  # noqa: E402


def differs(lines, args, work):
    src, exe = os.path.join(work, "p.cs"), os.path.join(work, "p.exe")
    with open(src, "w") as f:
        f.write("\n".join(lines) + "\n")
    if run([args.mcs, NOWARN, "-out:" + exe, src], 120, work)[0] != 0:
        return False
    mrc, mout, _ = run([args.mono, exe], args.timeout, work)
    qrc, qout, qerr = run([args.runner, exe], args.timeout, work)
    if mrc != 0 or (mout == qout and qrc == 0):
        return False
    return args.needle is None or args.needle.encode() in qout + qerr


def block_end(lines, i):
    depth = 0
    for j in range(i, len(lines)):
        depth += lines[j].count("{") - lines[j].count("}")
        if depth <= 0:
            return j
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("program")
    ap.add_argument("--runner", required=True)
    ap.add_argument("--mcs", default="mcs")
    ap.add_argument("--mono", default="mono")
    ap.add_argument("--needle", help="text quarn_cil's output must keep")
    ap.add_argument("--timeout", type=float, default=30)
    args = ap.parse_args()
    args.runner = os.path.abspath(args.runner)
    lines = open(args.program).read().split("\n")
    with tempfile.TemporaryDirectory() as work:
        if not differs(lines, args, work):
            sys.exit("the program does not show the difference")
        progress = True
        while progress:
            progress = False
            i = len(lines) - 1
            while i >= 0:
                line = lines[i]
                end = block_end(lines, i) if line.rstrip().endswith("{") else i
                if end is not None and not line.strip().startswith("}"):
                    candidate = lines[:i] + lines[end + 1:]
                    if differs(candidate, args, work):
                        lines, progress = candidate, True
                i = min(i, len(lines)) - 1
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
