#!/usr/bin/env python3
"""Runs the benchmark programs in Vantic, Lua 5.4 and Python 3 side by side.

Each program prints a checksum; the three must agree. Every program runs
several times in each language, the languages taking turns, and the median
wall-clock time of the whole process is reported, with the ratios
Vantic/Lua and Vantic/Python and their geometric means, with and without
each runtime's start-up. Also reported: start-up times (how each is
measured is printed with it), the peak resident memory of a hello applet
run headless, the compiler's speed in lines a second and the drawing
benchmark (primitives a second by kind, frames a second of a scene).
"""
import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = ["fib", "loops", "nbody", "strings", "arrays", "memory", "builtins", "matrix_norm", "fannkuch",
            "mandelbrot", "binarytrees", "quicksort", "hashtable", "dispatch"]


def timed(command, env=None):
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.strip()}")
    return elapsed, done.stdout.strip()


def peak_memory_kb(command, env=None):
    """The program's peak resident set size in KiB, as GNU time reports it.

    Not from this process's own wait4: a child forked (or vforked) from
    Python carries the interpreter's pages until its exec, and the kernel
    counts them in the child's peak. GNU time is a small program, so the
    figure is the measured program's own, give or take a few pages."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, env=env)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.strip()}")
    return int(done.stderr.strip().splitlines()[-1])


def median_runs(commands, runs):
    """The median time and the output of each (command, env) pair.

    The commands take turns, one run of each per round, so that a slow
    spell of a shared machine (another tenant, a lower clock) falls on
    all of them alike instead of on whichever ran during it."""
    times = [[] for _ in commands]
    outputs = [set() for _ in commands]
    for _ in range(runs):
        for k, (command, command_env) in enumerate(commands):
            elapsed, output = timed(command, command_env)
            times[k].append(elapsed)
            outputs[k].add(output)
    results = []
    for (command, _), command_times, command_outputs in zip(commands, times, outputs):
        if len(command_outputs) != 1:
            raise RuntimeError(f"{' '.join(command)} printed different outputs: {command_outputs}")
        results.append((statistics.median(command_times), command_outputs.pop()))
    return results


def compile_speed(bin_dir):
    tool = os.path.join(bin_dir, "compile_speed")
    if os.path.exists(tool):
        _, output = timed([tool])
        for line in output.splitlines():
            words = line.split()
            for k, word in enumerate(words[:-1]):
                if word.endswith("lines-per-second"):
                    return float(words[k + 1])
    script = os.path.join(HERE, "compile_speed.sh")
    if os.path.exists(script):
        _, output = timed([script, bin_dir])
        for line in output.splitlines():
            words = line.split()
            for k, word in enumerate(words[:-1]):
                if word.endswith("lines-per-second"):
                    return float(words[k + 1])
    return float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin", default=os.path.join(HERE, "..", "build", "bin"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--lua", default="lua5.4")
    parser.add_argument("programs", nargs="*", default=PROGRAMS)
    args = parser.parse_args()

    vncc = os.path.join(args.bin, "vncc")
    vnrun = os.path.join(args.bin, "vnrun")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    work = tempfile.mkdtemp(prefix="vantic-bench-")
    env["VANTIC_ROOT"] = os.path.join(work, "device")

    rows, times, failures = [], [], 0
    print(f"{'program':<10} {'vantic s':>9} {'lua s':>8} {'python s':>9} {'v/lua':>7} {'v/python':>9}  checksum")
    for name in args.programs:
        source = os.path.join(HERE, "programs", name + ".vn")
        applet = os.path.join(work, name + ".app")
        timed([vncc, "-o", applet, source])
        (vantic, out_v), (lua, out_l), (python, out_p) = median_runs(
            [([vnrun, "--headless", applet], env),
             ([args.lua, os.path.join(HERE, "programs", name + ".lua")], None),
             ([sys.executable, os.path.join(HERE, "programs", name + ".py")], None)], args.runs)
        if out_v != out_l or out_v != out_p:
            # Different results: the programs did not do the same work, so
            # no ratio is reported for them.
            failures += 1
            print(f"{name:<10} {vantic:9.3f} {lua:8.3f} {python:9.3f} {'-':>7} {'-':>9}  "
                  f"DIFFER: vantic {out_v!r} lua {out_l!r} python {out_p!r}")
            continue
        rows.append((vantic / lua, vantic / python))
        times.append((vantic, lua, python))
        print(f"{name:<10} {vantic:9.3f} {lua:8.3f} {python:9.3f} {vantic / lua:7.2f} {vantic / python:9.2f}  {out_v}")

    def geomean(ratios):
        if failures or not ratios:
            return float("nan")  # not reported while any checksum differs
        return math.exp(sum(math.log(r) for r in ratios) / len(ratios))

    geo_lua = geomean([r[0] for r in rows])
    geo_python = geomean([r[1] for r in rows])
    print(f"{'geomean':<10} {'':9} {'':8} {'':9} {geo_lua:7.2f} {geo_python:9.2f}")
    print(f"  measured: median of {args.runs} whole processes from start to exit (wall clock), "
          f"the three runtimes taking turns run by run")

    # Start-up: each runtime running an empty program, whole processes.
    empty = os.path.join(work, "empty.vn")
    with open(empty, "w") as f:
        f.write("void main() {\n}\n")
    timed([vncc, "-o", os.path.join(work, "empty.app"), empty])
    empty_lua = os.path.join(work, "empty.lua")
    empty_py = os.path.join(work, "empty.py")
    no_input = os.path.join(work, "no-input.txt")
    for path in (empty_lua, empty_py, no_input):
        open(path, "w").close()
    runs = max(args.runs, 9)
    empty_app = os.path.join(work, "empty.app")
    # An (empty) input script sends the run through the window host: the
    # main window is built, shown and painted once (offscreen), then closed.
    (startup, _), (startup_lua, _), (startup_py, _), (window, _) = median_runs(
        [([vnrun, "--headless", empty_app], env), ([args.lua, empty_lua], None),
         ([sys.executable, empty_py], None), ([vnrun, "--headless", "--input", no_input, empty_app], env)], runs)
    print(f"start-up (empty program): vnrun --headless {startup * 1000:.0f} ms, "
          f"lua {startup_lua * 1000:.0f} ms, python {startup_py * 1000:.0f} ms")
    print(f"  measured: median of {runs} whole processes from start to exit (wall clock), taking turns, "
          f"`vnrun --headless empty.app`, `lua empty.lua`, `python3 empty.py`; "
          f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    print(f"window host (empty program): {window * 1000:.0f} ms")
    print(f"  measured: median of {runs} whole processes of `vnrun --headless --input EMPTY empty.app` under "
          f"QT_QPA_PLATFORM=offscreen: start, main window built, shown and painted once, closed; "
          f"an upper bound of the time to the first paint")
    # The same ratios with each runtime's start-up taken off: the interpreters alone.
    inner = [((v - startup) / (l - startup_lua), (v - startup) / (p - startup_py)) for v, l, p in times]
    inner_lua = geomean([r[0] for r in inner])
    inner_python = geomean([r[1] for r in inner])
    print(f"geomean with start-up: vantic/lua {geo_lua:.2f} vantic/python {geo_python:.2f}")
    print(f"geomean without start-up: vantic/lua {inner_lua:.2f} vantic/python {inner_python:.2f}")

    hello = os.path.join(work, "hello.vn")
    with open(hello, "w") as f:
        f.write('void main() {\n  con_write_line("Hello, world");\n}\n')
    timed([vncc, "-o", os.path.join(work, "hello.app"), hello])
    memory = peak_memory_kb([vnrun, "--headless", os.path.join(work, "hello.app")], env)
    memory_window = peak_memory_kb([vnrun, "--headless", "--input", no_input, os.path.join(work, "hello.app")], env)
    print(f"peak memory (hello applet): vnrun --headless {memory / 1024:.1f} MB, "
          f"through the window host {memory_window / 1024:.1f} MB (maximum resident set size, GNU time)")

    lines = compile_speed(args.bin)
    print(f"compile speed: {lines:,.0f} lines a second")
    drawing = os.path.join(args.bin, "drawing_bench")
    if os.path.exists(drawing):
        _, output = timed([drawing], env)
        print(output)
    print(f"geomean vantic/lua {geo_lua:.2f} vantic/python {geo_python:.2f} compile-lines-per-second {lines:.0f}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
