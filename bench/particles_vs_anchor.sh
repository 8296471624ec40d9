#!/bin/sh
# The particle benchmark beside the anchors' GL limit, in one run: builds
# ../shared/anchors/gl/gl_quads.cpp, runs it with --modes batched on 10,000 quads, then
# BM_Particles (build/release/bench/render_bench: one template with 10,000 living 32 x 32
# particles drawn every frame), and prints the medians. Goal: BM_Particles/10000 within
# 1.5x of gl_quads batched at 10,000.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
anchors="$root/../shared/anchors"
out="${1:-$root/build/release}/bench"
[ -x "$out/render_bench" ] || { echo "build the benchmarks first (make bench)"; exit 1; }
g++ -O2 -std=c++17 -o "$out/gl_quads" "$anchors/gl/gl_quads.cpp" $(pkg-config --cflags --libs egl glesv2 zlib)
"$out/gl_quads" --modes batched --n 10000 --reps 5 | grep summary
"$out/render_bench" --benchmark_filter='BM_Particles' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true | grep -E 'median'
