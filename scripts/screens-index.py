#!/usr/bin/python3
"""Writes DIR/index.html: every PNG under DIR's size folders (390x844@2, ...), each screen
a row with its picture at every size, for a reviewer to look through in a browser.

    /usr/bin/python3 scripts/screens-index.py build/screens
"""
import html
import os
import sys


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "build/screens"
    sizes = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))
    names = sorted({f[:-4] for s in sizes for f in os.listdir(os.path.join(root, s)) if f.endswith(".png")})
    rows = []
    for name in names:
        cells = []
        for size in sizes:
            path = "%s/%s.png" % (size, name)
            if os.path.exists(os.path.join(root, path)):
                cells.append('<td><a href="%s"><img src="%s" loading="lazy"></a></td>' % (html.escape(path),
                                                                                          html.escape(path)))
            else:
                cells.append("<td>(none)</td>")
        rows.append("<tr><th>%s</th>%s</tr>" % (html.escape(name), "".join(cells)))
    head = "".join("<th>%s</th>" % html.escape(s) for s in sizes)
    page = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>SDK screens</title>\n"
            "<style>body{font-family:sans-serif} img{max-height:420px;border:1px solid #ccc}"
            " td,th{vertical-align:top;padding:6px;text-align:left}</style></head>\n"
            "<body><h1>SDK screens</h1><p>%d screens at %s.</p>\n<table><tr><th>screen</th>%s</tr>\n%s\n</table>"
            "</body></html>\n" % (len(names), ", ".join(sizes), head, "\n".join(rows)))
    with open(os.path.join(root, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    print("screens-index: %d screens at %d sizes: %s" % (len(names), len(sizes), os.path.join(root, "index.html")))


if __name__ == "__main__":
    main()
