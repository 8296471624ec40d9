#!/bin/sh
# A render_bench benchmark beside the anchors' GL limit, in one run: builds
# ../shared/anchors/gl/gl_quads.cpp, runs it in one mode on the given quad counts, then
# the render_bench benchmarks the filter names (build/release/bench unless a build
# directory is given), and prints the medians.
#   bench/render_vs_anchor.sh MODE COUNTS FILTER REPETITIONS [BUILD_DIR]
set -e
[ $# -ge 4 ] || { echo "usage: $0 MODE COUNTS FILTER REPETITIONS [BUILD_DIR]"; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
anchors="$root/../shared/anchors"
out="${5:-$root/build/release}/bench"
[ -x "$out/render_bench" ] || { echo "build the benchmarks first (make bench)"; exit 1; }
g++ -O2 -std=c++17 -o "$out/gl_quads" "$anchors/gl/gl_quads.cpp" $(pkg-config --cflags --libs egl glesv2 zlib)
"$out/gl_quads" --modes "$1" --n "$2" --reps 5 | grep summary
"$out/render_bench" --benchmark_filter="$3" --benchmark_repetitions="$4" \
    --benchmark_report_aggregates_only=true | grep -E 'median'
