#!/usr/bin/env python3
"""Prints every benchmark goal with its ratio and MET or NOT MET, read from the JSON files
the benchmark programs wrote (--benchmark_out=FILE --benchmark_out_format=json), and exits
with status 1 when a goal is not met or its benchmark did not run, so that no figure
drifts unseen.

Ratio benchmarks that time both sides in alternating rounds give their "ratio" counter
(or the counter a goal names); other pairs are the two benchmarks' times (the fastest
repetition where they repeat). Start-up and exit rows carry the cost of one first-touch
page fault measured in the same run ("fault_us"): those figures move with it from machine
to machine. Any other benchmark with a "ratio" counter is listed without a goal."""
import json
import sys

# label, numerator, denominator (None: a counter of the numerator), goal, counter
GOALS = [
    ("start-up to the first frame / bare GL and script contexts", "BM_StartupOverBareRatio", None, 1.3, "ratio"),
    ("exit, SIGTERM to reaped / bare program", "BM_ExitOverBareRatio", None, 1.3, "ratio"),
    ("2,000 arcs, slowest round / GL floor", "BM_ArcsOverGlFloorRatio", None, 1.1, "ratio_max"),
    ("first web page shown / bare WebKitGTK", "BM_WebPageOverBareRatio", None, 1.3, "ratio"),
    ("peak memory with one web page / bare WebKitGTK", "BM_WebPageOverBareRatio", None, 1.3, "memory_ratio"),
    ("a page adding 100,000 elements, watched / not", "BM_WatchedPageOverBareRatio", None, 1.05, "ratio"),
    ("its peak memory, watched / not", "BM_WatchedPageOverBareRatio", None, 1.05, "memory_ratio"),
    ("200 MiB of the game written after a page opened / without a page", "BM_RewriteAfterPageOverNoPageRatio", None,
     1.2, "ratio"),
    ("file cache reads / plain read()", "BM_FileResOverPlainReadRatio", None, 1.1, "ratio"),
    ("bound native call / bare JSC function", "BM_BoundOverBareRatio", None, 1.3, "ratio"),
    ("empty frame / two bare JSC calls", "BM_EmptyFrameOverTwoBareCallsRatio", None, 2.0, "ratio"),
    ("200 memory-canvas draws / 10,000 direct images", "MemoryCanvas", "DirectImages", 1.5, None),
    ("atlas placement / glTexSubImage2D", "BM_AtlasOverTexSubImageRatio", None, 1.5, "ratio"),
    ("image restore / decode and upload", "BM_RestoreOverDecodeUploadRatio", None, 1.2, "ratio"),
    ("200 PNG loads / one-thread libpng", "BM_ImageLoad200Png256", "BM_PngReaderOneThread200Png256", 1.3, None),
    ("WebGL sprites / raw GL", "Sprites_WebGL", "Sprites_RawGL", 1.3, None),
    ("60 s Ogg clip decode / ov_read loop", "OggClipOverReadLoopRatio", None, 1.3, "ratio"),
]

# Goals no longer held, with the reason; their figures are still shown.
WITHDRAWN = [
    ("wire codec round trip / gzip of the JSON", "BM_CodecOverGzipRatio", "ratio",
     "withdrawn: the wire format fixes a gzip of the scrambled base64 text, some 5 times the "
     "JSON's bytes; the round trip over zlib's own work on that text is {ratio_coded}"),
]

# The counters (in ms) that give the two sides of a ratio benchmark, where it has them.
SIDES = {
    "BM_StartupOverBareRatio": ("tarkoBT_ms", "bare_ms"),
    "BM_ExitOverBareRatio": ("tarkoBT_ms", "bare_ms"),
    "BM_ArcsOverGlFloorRatio": ("runtime_ms", "gl_ms"),
    "BM_RewriteAfterPageOverNoPageRatio": ("page_ms", "no_page_ms"),
}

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


def note(b):
    """What a row says beside its verdict: the rounds, the load average and the page
    fault's cost, where the benchmark gives them."""
    said = []
    if "rounds" in b:
        said.append(f"{b['rounds']:.0f} rounds")
    if "load" in b:
        said.append(f"load {b['load']:.1f}")
    if "fault_us" in b:
        said.append(f"page fault {b['fault_us']:.1f} us")
    return ", ".join(said)


def rows_of(runs):
    """The table's rows and the number of goals not met (or not run)."""
    rows = []
    failed = 0
    seen = set()
    for label, num, den, goal, counter in GOALS:
        seen.update({num, den})
        a, b = runs.get(num), runs.get(den) if den else None
        if a is None or (den is not None and b is None) or (den is None and counter not in a):
            rows.append((label, "-", "-", "-", f"{goal:.2f}", "NOT MET", "did not run"))
            failed += 1
            continue
        if den is None:
            ours, ref = (f"{a[c]:.3f}" if c in a else "" for c in SIDES.get(num, ("", "")))
            r = a[counter]
        else:
            r, ours, ref = time_ns(a) / time_ns(b), fmt_ms(time_ns(a)), fmt_ms(time_ns(b))
        met = r <= goal
        failed += 0 if met else 1
        rows.append((label, ours, ref, f"{r:.2f}", f"{goal:.2f}", "MET" if met else "NOT MET", note(a)))
    for label, num, counter, reason in WITHDRAWN:
        seen.add(num)
        a = runs.get(num)
        r = f"{a[counter]:.2f}" if a and counter in a else "-"
        coded = f"{a['ratio_coded']:.2f}" if a and "ratio_coded" in a else "(not run)"
        rows.append((label, "", "", r, "-", "", reason.format(ratio_coded=coded)))
    for name, b in sorted(runs.items()):
        if name not in seen and "ratio" in b:
            rows.append((name, "", "", f"{b['ratio']:.2f}", "-", "", note(b)))
    return rows, failed


def main(paths):
    rows, failed = rows_of(load(paths))
    head = ("goal", "ours ms", "reference ms", "ratio", "goal", "", "")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    for r in [head] + rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
    total = len(GOALS)
    print(f"goals: {total - failed} of {total} met" + (f", {failed} NOT MET" if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
