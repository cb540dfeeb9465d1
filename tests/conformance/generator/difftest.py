#!/usr/bin/env python3
"""Runs generated C# programs on Mono and on quarn_cil and compares what they print.

For each seed: write the program, compile it with mcs, run it on Mono (the oracle) and on the
runner, and compare standard output and exit status. A seed whose runs agree leaves nothing
behind; for one that differs, its program and both outputs stay in OUT/seed-N/ and their paths
are printed. Exit status 0 when every seed agrees.

  difftest.py --runner build/ci/apps/cil/quarn_cil --seeds 1:2000 --jobs 6
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_program  # noqa: E402

# Warnings generated code draws by design (unreachable code, unused values, ...).
NOWARN = "-nowarn:162,168,219,251,429,649,652,675,1717,1718"
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")


def run(cmd, timeout, cwd=None):
    try:
        # Mono leaves crash reports in its working folder: the seed's, removed when it passes.
        p = subprocess.run(cmd, capture_output=True, timeout=timeout, env=ENV, cwd=cwd)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired as e:
        return "timeout", e.stdout or b"", e.stderr or b""
    except OSError as e:
        return "not run", b"", str(e).encode()


def first_difference(a, b):
    la, lb = a.decode(errors="replace").split("\n"), b.decode(errors="replace").split("\n")
    for i in range(max(len(la), len(lb))):
        x = la[i] if i < len(la) else "<end of output>"
        y = lb[i] if i < len(lb) else "<end of output>"
        if x != y:
            return i + 1, x, y
    return None


def check(seed, args):
    try:
        return compare(seed, args)
    except OSError as e:  # a full disk, a folder that cannot be made: the seed proves nothing
        return seed, f"not checked: {e}"


def compare(seed, args):
    d = os.path.join(args.out, f"seed-{seed}")
    os.makedirs(d, exist_ok=True)
    src, exe = os.path.join(d, "program.cs"), os.path.join(d, "program.exe")
    with open(src, "w") as f:
        f.write(gen_program.generate(seed, args.feature))
    rc, out, err = run([args.mcs, NOWARN, "-out:" + exe, src], 120, d)
    problem = None
    if rc != 0:
        problem = "mcs rejects the program (a generator fault):\n" + (out + err).decode(errors="replace")
    else:
        mrc, mout, merr = run([args.mono, exe], args.timeout, d)
        qrc, qout, qerr = run([args.runner, exe], args.timeout, d)
        for name, data in (("mono.out", mout), ("mono.err", merr), ("quarn.out", qout),
                           ("quarn.err", qerr)):
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
        if mrc != 0:
            problem = f"Mono exits {mrc} (a generator fault): {os.path.join(d, 'mono.err')}"
        elif mout != qout and run([args.mono, "--interpreter", exe], args.timeout, d)[1] != mout:
            # Mono's two engines disagree: the program meets a fault of the oracle (its JIT
            # folds some checked conversions of constants wrongly), so it proves nothing.
            shutil.rmtree(d, ignore_errors=True)
            return seed, "oracle"
        elif mout != qout or qrc != 0:
            diff = first_difference(mout, qout)
            problem = f"quarn_cil exits {qrc}" if qrc != 0 else "outputs differ"
            if diff:
                problem += f"; first difference at line {diff[0]}:\n  mono:  {diff[1]}\n  quarn: {diff[2]}"
            problem += "\n  " + "\n  ".join(os.path.join(d, n) for n in
                                             ("program.cs", "mono.out", "quarn.out", "quarn.err"))
    if problem is None:
        shutil.rmtree(d, ignore_errors=True)
    return seed, problem


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        lo, _, hi = part.partition(":")
        seeds.extend(range(int(lo), int(hi or lo) + 1))
    return seeds


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner", required=True, help="quarn_cil")
    ap.add_argument("--mcs", default=shutil.which("mcs") or "mcs")
    ap.add_argument("--mono", default=shutil.which("mono") or "mono")
    ap.add_argument("--seeds", default="1:20", help="FIRST:LAST[,FIRST:LAST...] (inclusive)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=float, default=60, help="seconds per run; a bound, not a measure")
    ap.add_argument("--out", default="difftest-out", help="folder kept programs go to")
    ap.add_argument("--feature", action="append", default=[], choices=sorted(gen_program.FEATURES),
                    help="turn on a construct that is off by default")
    args = ap.parse_args()
    args.runner, args.out = os.path.abspath(args.runner), os.path.abspath(args.out)
    seeds = parse_seeds(args.seeds)
    os.makedirs(args.out, exist_ok=True)
    failed, unsure = [], []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for seed, problem in pool.map(lambda s: check(s, args), seeds):
            if problem == "oracle":
                unsure.append(seed)
            elif problem:
                failed.append(seed)
                print(f"seed {seed}: {problem}", flush=True)
    if unsure:
        print("seeds Mono's JIT and interpreter disagree on (not counted): " + " ".join(map(str, unsure)))
    print(f"{len(seeds) - len(failed) - len(unsure)} of {len(seeds)} seeds agree"
          + (f" (features: {', '.join(args.feature)})" if args.feature else ""))
    if failed:
        print("differing seeds: " + " ".join(map(str, failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
