#!/bin/sh
# The WebGL benchmark beside the anchors' GL limit, in one run: builds
# ../shared/anchors/gl/gl_quads.cpp, runs it with --modes chunk170 on 10,000 sprites, then
# the dispatcher's SmallDraws and Sprites benchmarks (build/release/bench/render_bench),
# and prints the medians. Goals: Sprites_WebGL within 1.3x of Sprites_RawGL (and of
# gl_quads chunk170), SmallDraws_WebGL within 1.5x of SmallDraws_RawGL.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
anchors="$root/../shared/anchors"
out="$root/build/release/bench"
[ -x "$out/render_bench" ] || { echo "build the benchmarks first (make bench)"; exit 1; }
g++ -O2 -std=c++17 -o "$out/gl_quads" "$anchors/gl/gl_quads.cpp" $(pkg-config --cflags --libs egl glesv2 zlib)
"$out/gl_quads" --modes chunk170 --n 10000 --reps 5 | grep summary
"$out/render_bench" --benchmark_filter='SmallDraws|Sprites' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true | grep -E 'median'
