#!/usr/bin/env python3
"""Fails when an include runs against the engine's layers.

The layers, lowest first: oskit, common, render, brenn, platform, sdk (libZUGAMESDK.so),
tarkoBT (the program). Inside render, the resource folders are layered too (RENDER_PARTS).
The SDK includes oskit and common only.
A file includes headers of its own layer and of lower ones, and names every quoted
include by its layer ("common/util/Log.h"). The few upward includes the design needs
are listed below with their reasons; anything else is an error.

Usage: check-layers.py [ROOT]   (ROOT defaults to the top of the tree)
"""
import os
import re
import sys

# Folder of each layer, in order from the bottom.
LAYERS = [
    ("oskit", "oskit"),
    ("common", "source/common"),
    ("render", "source/render"),
    ("brenn", "source/brenn"),
    ("platform", "platform"),
    ("sdk", "sdk"),
    ("tarkoBT", "app/tarkoBT"),
]

# (including layer, included header): why the design needs the edge.
EXCEPTIONS = {
    ("oskit", "common/util/WhileAlive.h"):
        "the callback that runs while its owner lives, one template of the standard library "
        "alone that every layer shares; it links nothing",
}

# Layers that may include only some of the layers below them: the SDK library is linked
# with oskit and common alone, not with the engine.
ONLY = {
    "sdk": {"oskit", "common", "sdk"},
}

# Inside render, the resource folders form layers of their own, lowest first; the command
# side (the frame driver, the dispatcher table, the public dispatcher at the top of
# source/render/, and the canvas, webgl, nodes, graphics and particles folders) may use
# them all, and none of them uses the command side. drawing holds the parts a 2D canvas
# is made of (state stack, quad emission, paths, clipping, glyph batching): they know
# the canvas only through the surface interface it gives them.
RENDER_PARTS = {
    "codecs": 0, "geometry": 0,
    "KelVG": 1,
    "gpu": 2,
    "images": 3,
    "text": 4,
    "hud": 5,
    "drawing": 6,
}
RENDER_COMMANDS = 7


def render_part(path):
    """The rank of a path under render/ (a header "render/gpu/JCTexture.h" or a file)."""
    parts = path.split("/")
    if len(parts) < 3:
        return "commands", RENDER_COMMANDS
    folder = parts[1]
    return folder, RENDER_PARTS.get(folder, RENDER_COMMANDS)


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    order = {name: i for i, (name, _) in enumerate(LAYERS)}
    errors = []
    for layer, folder in LAYERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                shown = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(1)
                        target = header.split("/", 1)[0]
                        if target not in order or "/" not in header:
                            errors.append(f"{shown}:{number}: \"{header}\" does not name its layer")
                        elif layer in ONLY and target not in ONLY[layer]:
                            errors.append(f"{shown}:{number}: {layer} includes \"{header}\" of {target}, "
                                          f"which it does not link")
                        elif order[target] > order[layer] and (layer, header) not in EXCEPTIONS:
                            errors.append(f"{shown}:{number}: {layer} includes \"{header}\" of the higher layer {target}")
                        elif layer == "render" and target == "render":
                            own, own_rank = render_part("render/" + os.path.relpath(path, os.path.join(root, folder)))
                            other, other_rank = render_part(header)
                            if other_rank > own_rank:
                                errors.append(f"{shown}:{number}: render/{own} includes \"{header}\" of the higher "
                                              f"render part {other}")
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) against the layers; see scripts/check-layers.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
