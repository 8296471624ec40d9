#!/bin/sh
# Retained graphics through nodes beside the anchors' GL limit, in one run: builds
# ../shared/anchors/gl/gl_quads.cpp, runs it with --modes chunk170 on 10,000 sprites,
# then the graphics benchmark (build/release/bench/render_bench: 10,000 nodes each
# showing a one-drawImage graphics list of a 32 x 32 atlas cell, moved by pos records
# every frame), and prints the medians. Goal: BM_GraphicsImageSprites/10000 within 2x of
# gl_quads chunk170 at 10,000.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
anchors="$root/../shared/anchors"
out="${1:-$root/build/release}/bench"
[ -x "$out/render_bench" ] || { echo "build the benchmarks first (make bench)"; exit 1; }
g++ -O2 -std=c++17 -o "$out/gl_quads" "$anchors/gl/gl_quads.cpp" $(pkg-config --cflags --libs egl glesv2 zlib)
"$out/gl_quads" --modes chunk170 --n 10000 --reps 5 | grep summary
"$out/render_bench" --benchmark_filter='GraphicsImageSprites' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true | grep -E 'median'
