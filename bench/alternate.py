#!/usr/bin/env python3
"""Times one benchmark program of two builds in alternation, for a change measured on a
shared, loaded machine: round after round each build runs every benchmark the filter
names once (which build goes first alternates), and the table gives each build's median
over the rounds of the real and of the CPU time, their ratios and the load average
before and after.

    bench/alternate.py BEFORE_PROGRAM AFTER_PROGRAM FILTER [ROUNDS]

FILTER is a --benchmark_filter regular expression; ROUNDS defaults to 9."""
import json
import os
import statistics
import subprocess
import sys
import tempfile

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def run(program, pattern):
    """One run of program's benchmarks that pattern names: name -> (real, CPU) time in ns."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([program, f"--benchmark_filter={pattern}", f"--benchmark_out={out.name}",
                        "--benchmark_out_format=json"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        data = json.load(open(out.name))
    times = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate":
            continue
        unit = UNIT_NS.get(b.get("time_unit", "ns"), 1.0)
        times.setdefault(b["name"], []).append((b["real_time"] * unit, b["cpu_time"] * unit))
    return times


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    before, after, pattern = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 9
    load_start = os.getloadavg()
    samples = {"before": {}, "after": {}}
    for r in range(rounds):
        order = [("before", before), ("after", after)]
        if r % 2:
            order.reverse()
        for side, program in order:
            for name, runs in run(program, pattern).items():
                samples[side].setdefault(name, []).extend(runs)
    load_end = os.getloadavg()
    print(f"{rounds} alternating rounds; load average {load_start[0]:.1f} before, {load_end[0]:.1f} after")
    print(f"{'benchmark':52} {'real before':>12} {'after':>10} {'ratio':>6}   {'CPU before':>11} {'after':>10} {'ratio':>6}")
    for name in samples["before"]:
        if name not in samples["after"]:
            continue
        row = f"{name:52}"
        for k in (0, 1):
            b = statistics.median(t[k] for t in samples["before"][name])
            a = statistics.median(t[k] for t in samples["after"][name])
            row += f" {b / 1e6:10.3f}ms {a / 1e6:8.3f}ms {a / b:6.3f}  "
        print(row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
