#!/bin/sh
# The particle benchmark beside the anchors' GL limit, in one run: builds
# ../shared/anchors/gl/gl_quads.cpp, runs it with --modes batched on 10,000 quads, then
# BM_Particles (build/release/bench/render_bench: one template with 10,000 living 32 x 32
# particles drawn every frame), and prints the medians. Goal: BM_Particles/10000 within
# 1.5x of gl_quads batched at 10,000.
exec "$(dirname "$0")/render_vs_anchor.sh" batched 10000 BM_Particles 5 "$@"
