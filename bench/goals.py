#!/usr/bin/env python3
"""Prints one table of the benchmark pairs that have a goal: each pair's two times, their
ratio and the goal, read from the JSON files the benchmark programs wrote
(--benchmark_out=FILE --benchmark_out_format=json). Ratio benchmarks that time both sides
in alternating rounds give their "ratio" counter; other pairs are the two benchmarks'
times (the fastest repetition where they repeat). Any other benchmark with a "ratio"
counter is listed without a goal."""
import json
import sys

# label, numerator, denominator (None: the numerator's "ratio" counter; a "#name" the
# numerator's counter of that name), goal
PAIRS = [
    ("start-up to one frame / bare GL and script contexts", "BM_StartupOverBareRatio", None, 1.3),
    ("first web page shown / bare WebKitGTK", "BM_WebPageOverBareRatio", None, 1.3),
    ("peak memory with one web page / bare WebKitGTK", "BM_WebPageOverBareRatio", "#memory_ratio", 1.3),
    ("file cache reads / plain read()", "BM_FileResOverPlainReadRatio", None, 1.1),
    ("bound native call / bare JSC function", "BM_BoundOverBareRatio", None, 1.3),
    ("empty frame / two bare JSC calls", "BM_EmptyFrameOverTwoBareCallsRatio", None, 2.0),
    ("200 memory-canvas draws / 10,000 direct images", "MemoryCanvas", "DirectImages", 1.5),
    ("atlas placement / glTexSubImage2D", "BM_AtlasOverTexSubImageRatio", None, 1.5),
    ("image restore / decode and upload", "BM_RestoreOverDecodeUploadRatio", None, 1.2),
    ("200 PNG loads / one-thread libpng", "BM_ImageLoad200Png256", "BM_PngReaderOneThread200Png256", 1.3),
    ("WebGL sprites / raw GL", "Sprites_WebGL", "Sprites_RawGL", 1.3),
    ("wire codec round trip / gzip of the JSON", "BM_CodecOverGzipRatio", None, 3.0),
    ("60 s Ogg clip decode / ov_read loop", "OggClipOverReadLoopRatio", None, 1.3),
]

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def base_name(name):
    """The benchmark's name without the run options Google Benchmark appends
    (/min_time:2.000, /repeats:10, /real_time, ...); its arguments stay."""
    parts = name.split("/")
    keep = [p for p in parts[1:] if ":" not in p and p not in ("real_time", "manual_time")]
    return "/".join(parts[:1] + keep)


def load(paths):
    runs = {}
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"goals: skipping {path}: {e}", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            name = base_name(b.get("run_name", b["name"]))
            agg = b.get("aggregate_name")
            if agg not in (None, "min"):
                continue
            # The fastest repetition wins over a single run of the same name.
            if agg == "min" or name not in runs:
                runs[name] = b
    return runs


def time_ns(b):
    return b["real_time"] * UNIT_NS.get(b.get("time_unit", "ns"), 1.0)


def fmt_ms(ns):
    return f"{ns / 1e6:.3f}"


def main(paths):
    runs = load(paths)
    rows = []
    seen = set()
    for label, num, den, goal in PAIRS:
        seen.add(num)
        a = runs.get(num)
        if den is None or den.startswith("#"):
            counter = "ratio" if den is None else den[1:]
            if a is None or counter not in a:
                rows.append((label, "-", "-", "not run", f"{goal:.2f}", ""))
                continue
            r = a[counter]
            rows.append((label, "", "", f"{r:.2f}", f"{goal:.2f}", "met" if r <= goal else "NOT MET"))
            continue
        seen.add(den)
        b = runs.get(den)
        if a is None or b is None:
            rows.append((label, "-", "-", "not run", f"{goal:.2f}", ""))
            continue
        r = time_ns(a) / time_ns(b)
        rows.append((label, fmt_ms(time_ns(a)), fmt_ms(time_ns(b)), f"{r:.2f}", f"{goal:.2f}",
                     "met" if r <= goal else "NOT MET"))
    for name, b in sorted(runs.items()):
        if name not in seen and "ratio" in b:
            rows.append((name, "", "", f"{b['ratio']:.2f}", "-", ""))
    head = ("pair", "ours ms", "reference ms", "ratio", "goal", "")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    for r in [head] + rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
