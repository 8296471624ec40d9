#!/bin/sh
# The node tree benchmark beside the anchors' GL limit, in one run: builds
# ../shared/anchors/gl/gl_quads.cpp, runs it with --modes chunk170 on 10,000 and 50,000
# sprites, then the node benchmarks (build/release/bench/render_bench: 32 x 32 nodes with
# a background colour under one root, moved by pos records every frame), and prints the
# medians. Goal: BM_NodeSprites/10000 within 2x of gl_quads chunk170 at 10,000.
exec "$(dirname "$0")/render_vs_anchor.sh" chunk170 10000,50000 NodeSprites 3 "$@"
