#!/usr/bin/env python3
"""Times benchmarks of two builds in alternation, for a change measured on a shared,
loaded machine. Round after round, each benchmark runs once in each build, back to
back (which build goes first alternates), so that both meet the same load; a run's
figure is the fastest of its repetitions (the least disturbed). The table gives each
build's median over the rounds, of the real and of the CPU time, the median of the
rounds' after/before ratios, and the load average before and after.

    bench/alternate.py BEFORE_PROGRAM AFTER_PROGRAM ROUNDS REPETITIONS BENCHMARK...

A BENCHMARK is a --benchmark_filter regular expression that names one benchmark."""
import json
import os
import statistics
import subprocess
import sys
import tempfile

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def run(program, pattern, repetitions):
    """The fastest (real, CPU) time in ns of one run of the benchmark pattern names."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([program, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={repetitions}",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        data = json.load(open(out.name))
    times = []
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate":
            continue
        unit = UNIT_NS.get(b.get("time_unit", "ns"), 1.0)
        times.append((b["real_time"] * unit, b["cpu_time"] * unit))
    return min(t[0] for t in times), min(t[1] for t in times)


def main():
    if len(sys.argv) < 6:
        print(__doc__)
        return 2
    before, after = sys.argv[1:3]
    rounds, repetitions = int(sys.argv[3]), int(sys.argv[4])
    patterns = sys.argv[5:]
    load_start = os.getloadavg()
    samples = {p: {"before": [], "after": []} for p in patterns}
    for r in range(rounds):
        for p in patterns:
            order = [("before", before), ("after", after)]
            if r % 2:
                order.reverse()
            for side, program in order:
                samples[p][side].append(run(program, p, repetitions))
            b, a = samples[p]["before"][-1], samples[p]["after"][-1]
            print(f"round {r + 1} {p}: real {a[0] / b[0]:.3f}, CPU {a[1] / b[1]:.3f}", file=sys.stderr, flush=True)
    load_end = os.getloadavg()
    print(f"{rounds} alternating rounds, the fastest of {repetitions} repetitions a run; "
          f"load average {load_start[0]:.1f} before, {load_end[0]:.1f} after")
    print(f"{'benchmark':40} {'real before':>12} {'after':>10} {'ratio':>6}   {'CPU before':>11} {'after':>10} {'ratio':>6}")
    for p in patterns:
        row = f"{p:40}"
        for k in (0, 1):
            b = [t[k] for t in samples[p]["before"]]
            a = [t[k] for t in samples[p]["after"]]
            ratio = statistics.median(y / x for x, y in zip(b, a))
            row += f" {statistics.median(b) / 1e6:10.3f}ms {statistics.median(a) / 1e6:8.3f}ms {ratio:6.3f}  "
        print(row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
