#!/bin/sh
# Retained graphics through nodes beside the anchors' GL limit, in one run: builds
# ../shared/anchors/gl/gl_quads.cpp, runs it with --modes chunk170 on 10,000 sprites,
# then the graphics benchmark (build/release/bench/render_bench: 10,000 nodes each
# showing a one-drawImage graphics list of a 32 x 32 atlas cell, moved by pos records
# every frame), and prints the medians. Goal: BM_GraphicsImageSprites/10000 within 2x of
# gl_quads chunk170 at 10,000.
exec "$(dirname "$0")/render_vs_anchor.sh" chunk170 10000 GraphicsImageSprites 3 "$@"
