#!/usr/bin/python3
"""Draws the SDK's pictures into the two bundles beside this script, at @2x and @3x:
VURIZ.bundle (the platform's screens) and ZUGAMESDK.bundle (the publisher's views: the
identity form and the menu ball).

Every picture is made here from simple shapes (circles, rounded boxes, strokes,
polygons and shaded boxes), each smoothed by its distance to the pixel's centre, and
written as an RGBA PNG. The output depends on nothing but this file: running it again
writes the same bytes, so the pictures are kept in the repository beside it.

    /usr/bin/python3 sdk/ZUGAMESDK/Resources/draw_pictures.py [OUT_DIR]

OUT_DIR (this script's folder unless given) receives both bundles.
"""
import math
import os
import struct
import sys
import zlib

SCALES = (2, 3)

# Colours (r, g, b[, a]) of the SDK's screens.
ORANGE = (255, 122, 26)
GOLD = (245, 178, 36)
GOLD_DARK = (214, 140, 20)
GREY = (160, 160, 160)
LIGHT = (228, 228, 228)
DARK = (60, 60, 60)
WHITE = (255, 255, 255)
BLUE = (22, 119, 255)
GREEN = (26, 173, 25)
RED = (235, 64, 52)
PURPLE = (97, 55, 231)


class Canvas:
    """Straight RGBA floats, drawn in points and stored in pixels at the scale."""

    def __init__(self, width, height, scale):
        self.s = scale
        self.w = int(round(width * scale))
        self.h = int(round(height * scale))
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def _paint(self, box, dist, color, erase=False):
        """Covers the pixels of box (points) by dist(x, y) in pixels (negative inside);
        color is (r, g, b[, a]) or a function of the point (x, y) that gives one."""
        s = self.s
        x0 = max(0, int(math.floor(box[0] * s)) - 1)
        y0 = max(0, int(math.floor(box[1] * s)) - 1)
        x1 = min(self.w, int(math.ceil(box[2] * s)) + 1)
        y1 = min(self.h, int(math.ceil(box[3] * s)) + 1)
        shade = color if callable(color) else None
        if shade is None:
            alpha = (color[3] / 255.0) if len(color) > 3 else 1.0
            r, g, b = color[0] / 255.0, color[1] / 255.0, color[2] / 255.0
        for y in range(y0, y1):
            row = y * self.w
            py = (y + 0.5) / s
            for x in range(x0, x1):
                d = dist((x + 0.5) / s, py) * s
                cov = 0.5 - d
                if cov <= 0:
                    continue
                if cov > 1:
                    cov = 1.0
                p = self.px[row + x]
                if erase:
                    p[3] *= 1 - cov
                    continue
                if shade is not None:
                    c = shade((x + 0.5) / s, py)
                    alpha = (c[3] / 255.0) if len(c) > 3 else 1.0
                    r, g, b = c[0] / 255.0, c[1] / 255.0, c[2] / 255.0
                a = alpha * cov
                out = a + p[3] * (1 - a)
                if out <= 0:
                    continue
                for k, c in enumerate((r, g, b)):
                    p[k] = (c * a + p[k] * p[3] * (1 - a)) / out
                p[3] = out

    # ---- shapes, in points ----
    def circle(self, cx, cy, radius, color, erase=False):
        self._paint((cx - radius, cy - radius, cx + radius, cy + radius),
                    lambda x, y: math.hypot(x - cx, y - cy) - radius, color, erase)

    def ring(self, cx, cy, radius, width, color):
        outer = radius + width / 2
        self._paint((cx - outer, cy - outer, cx + outer, cy + outer),
                    lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - width / 2, color)

    def box(self, x, y, w, h, radius, color, erase=False):
        cx, cy, hx, hy = x + w / 2, y + h / 2, w / 2, h / 2
        r = min(radius, hx, hy)

        def dist(px, py):
            qx, qy = abs(px - cx) - hx + r, abs(py - cy) - hy + r
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
        self._paint((x, y, x + w, y + h), dist, color, erase)

    def frame(self, x, y, w, h, radius, width, color):
        """The outline of a rounded box, width points thick, inside its edge."""
        cx, cy, hx, hy = x + w / 2, y + h / 2, w / 2, h / 2
        r = min(radius, hx, hy)

        def dist(px, py):
            qx, qy = abs(px - cx) - hx + r, abs(py - cy) - hy + r
            d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
            return abs(d + width / 2) - width / 2
        self._paint((x, y, x + w, y + h), dist, color)

    def line(self, points, width, color):
        """A stroke through the points with round ends and joins."""
        half = width / 2
        segs = list(zip(points, points[1:]))
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]

        def dist(px, py):
            best = 1e9
            for (ax, ay), (bx, by) in segs:
                dx, dy = bx - ax, by - ay
                ll = dx * dx + dy * dy
                t = 0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
                best = min(best, math.hypot(px - ax - t * dx, py - ay - t * dy))
            return best - half
        self._paint((min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half), dist, color)

    def arc(self, cx, cy, radius, start, end, width, color):
        """A stroke along the circle from start to end degrees (clockwise from 3 o'clock)."""
        n = max(8, int(abs(end - start) / 6))
        pts = [(cx + radius * math.cos(math.radians(start + (end - start) * i / n)),
                cy + radius * math.sin(math.radians(start + (end - start) * i / n))) for i in range(n + 1)]
        self.line(pts, width, color)

    def polygon(self, points, color):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        edges = list(zip(points, points[1:] + points[:1]))

        def dist(px, py):
            inside = False
            best = 1e9
            for (ax, ay), (bx, by) in edges:
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    inside = not inside
                dx, dy = bx - ax, by - ay
                ll = dx * dx + dy * dy
                t = 0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
                best = min(best, math.hypot(px - ax - t * dx, py - ay - t * dy))
            return -best if inside else best
        self._paint((min(xs), min(ys), max(xs), max(ys)), dist, color)

    # ---- output ----
    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                a = p[3]
                raw += bytes(int(round(max(0.0, min(1.0, v)) * 255)) if a > 0 else 0 for v in p[:3])
                raw.append(int(round(max(0.0, min(1.0, a)) * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def mix(a, b, t):
    """The colour t of the way from a to b (t from 0 to 1)."""
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


# ---- the pictures: bundle -> name -> (width, height in points, scales, drawing) ----
PLATFORM = "VURIZ.bundle"
PUBLISHER = "ZUGAMESDK.bundle"
PICTURES = {PLATFORM: {}, PUBLISHER: {}}


def picture(name, width, height, bundle=PLATFORM, scales=SCALES):
    def register(fn):
        PICTURES[bundle][name] = (width, height, scales, fn)
        return fn
    return register


def chevron(c, cx, cy, size, direction, width, color):
    """An open arrow head pointing left, right, up or down."""
    h = size / 2
    if direction == "left":
        pts = [(cx + h / 2, cy - h), (cx - h / 2, cy), (cx + h / 2, cy + h)]
    elif direction == "right":
        pts = [(cx - h / 2, cy - h), (cx + h / 2, cy), (cx - h / 2, cy + h)]
    elif direction == "down":
        pts = [(cx - h, cy - h / 2), (cx, cy + h / 2), (cx + h, cy - h / 2)]
    else:
        pts = [(cx - h, cy + h / 2), (cx, cy - h / 2), (cx + h, cy + h / 2)]
    c.line(pts, width, color)


def tick(c, cx, cy, size, width, color):
    c.line([(cx - size * 0.45, cy), (cx - size * 0.12, cy + size * 0.32), (cx + size * 0.45, cy - size * 0.3)],
           width, color)


def coin(c, cx, cy, r, mark=True):
    c.circle(cx, cy, r, GOLD)
    c.ring(cx, cy, r * 0.72, r * 0.12, GOLD_DARK)
    if mark:
        # A star of four points in the middle.
        k = r * 0.42
        c.polygon([(cx, cy - k), (cx + k * 0.3, cy - k * 0.3), (cx + k, cy), (cx + k * 0.3, cy + k * 0.3),
                   (cx, cy + k), (cx - k * 0.3, cy + k * 0.3), (cx - k, cy), (cx - k * 0.3, cy - k * 0.3)], WHITE)


def helper_ball(c, cx, cy, r):
    """The floating helper's round button: a gold ball in a white ring with a game pad."""
    c.circle(cx, cy, r, (0, 0, 0, 60))
    c.circle(cx, cy, r - 1, ORANGE)
    c.ring(cx, cy, r - 4, 2.5, WHITE)
    c.box(cx - r * 0.42, cy - r * 0.2, r * 0.84, r * 0.42, r * 0.2, WHITE)
    c.line([(cx - r * 0.26, cy), (cx - r * 0.1, cy)], 1.6, ORANGE)
    c.line([(cx - r * 0.18, cy - r * 0.08), (cx - r * 0.18, cy + r * 0.08)], 1.6, ORANGE)
    c.circle(cx + r * 0.18, cy, r * 0.06, ORANGE)


@picture("tc_suIcon_center", 50, 50)
def _(c):
    helper_ball(c, 25, 25, 25)


@picture("tc_suIcon_left", 50, 50)
def _(c):
    # Docked at the left edge: the ball half hidden shows an arrow into the screen.
    helper_ball(c, 25, 25, 25)
    c.circle(40, 25, 7, WHITE)
    chevron(c, 40, 25, 7, "right", 1.8, ORANGE)


@picture("tc_suIcon_right", 50, 50)
def _(c):
    helper_ball(c, 25, 25, 25)
    c.circle(10, 25, 7, WHITE)
    chevron(c, 10, 25, 7, "left", 1.8, ORANGE)


@picture("TC_nav_back", 24, 24)
def _(c):
    chevron(c, 11, 12, 16, "left", 2.2, DARK)


@picture("tc_login_subArrow", 14, 14)
def _(c):
    chevron(c, 7, 7, 9, "down", 1.6, GREY)


@picture("tc_tab_autoArrow", 10, 16)
def _(c):
    chevron(c, 5, 8, 10, "right", 1.6, GREY)


def placeholder(c, w, h):
    c.box(0, 0, w, h, w * 0.12, LIGHT)
    c.polygon([(w * 0.15, h * 0.78), (w * 0.4, h * 0.45), (w * 0.58, h * 0.66), (w * 0.7, h * 0.54),
               (w * 0.85, h * 0.78)], GREY)
    c.circle(w * 0.7, h * 0.3, w * 0.08, GREY)


@picture("tc_noPic", 60, 60)
def _(c):
    placeholder(c, 60, 60)


@picture("tc_tab_noPic", 60, 60)
def _(c):
    placeholder(c, 60, 60)


@picture("tc_tab_gamePlace", 60, 60)
def _(c):
    c.box(0, 0, 60, 60, 12, LIGHT)
    c.box(12, 22, 36, 18, 9, GREY)
    c.line([(19, 31), (25, 31)], 2, WHITE)
    c.line([(22, 28), (22, 34)], 2, WHITE)
    c.circle(38, 29, 2, WHITE)
    c.circle(42, 33, 2, WHITE)


def ticket(c, w, h, stub, body, notch_x, stub_right=False):
    """A voucher: the stub (the amount's side) left of the notches and the body right of
    them, or, stub_right, the body left and the stub right."""
    c.box(0, 0, w, h, 8, body)
    if stub_right:
        c.box(notch_x - 8, 0, w - notch_x + 8, h, 8, stub)
        c.box(notch_x - 8, 0, 8, h, 0, body)
    else:
        c.box(0, 0, notch_x + 8, h, 8, stub)
        c.box(notch_x, 0, 8, h, 0, body)
    c.circle(notch_x, 0, 7, WHITE, erase=True)
    c.circle(notch_x, h, 7, WHITE, erase=True)
    for y in range(12, int(h) - 8, 8):
        c.line([(notch_x, y), (notch_x, y + 3)], 1.2, (220, 220, 220))


# Claimable vouchers: 36 points on the left and 179 on the right stay as they are; what
# lies between stretches. The notches and the stub, the right 110 points, lie within
# the right part, so that a wider card widens the body alone.
@picture("tc_su_couponCellBg", 345, 95)
def _(c):
    ticket(c, 345, 95, (255, 238, 228), WHITE, 235, stub_right=True)


# Held vouchers: the 226 points on the left and the 18 on the right stay as they are;
# 1 is a voucher that can be used, 0 one that cannot.
@picture("tc_tab_myCouponBg0", 260, 86)
def _(c):
    ticket(c, 260, 86, (190, 190, 190), WHITE, 120)


@picture("tc_tab_myCouponBg1", 260, 86)
def _(c):
    ticket(c, 260, 86, ORANGE, WHITE, 120)


@picture("tc_su_emojiDel", 30, 22)
def _(c):
    c.polygon([(2, 11), (9, 2), (28, 2), (28, 20), (9, 20)], DARK)
    c.line([(14, 7), (22, 15)], 1.8, WHITE)
    c.line([(22, 7), (14, 15)], 1.8, WHITE)


@picture("tc_su_msgIcon", 20, 20)
def _(c):
    c.box(1, 2, 18, 13, 3, ORANGE)
    c.polygon([(5, 14), (10, 14), (5, 19)], ORANGE)
    for x in (6, 10, 14):
        c.circle(x, 8.5, 1.2, WHITE)


def switch(c, on, accent):
    c.box(0, 0, 44, 26, 13, accent if on else LIGHT)
    c.circle(31 if on else 13, 13, 11, (0, 0, 0, 40))
    c.circle(31 if on else 13, 13, 10.5, WHITE)


# The switches: off, then on.
for _name, _on in (("tc_su_switch0", False), ("tc_su_switch1", True), ("tev_pay_switch_off", False),
                   ("tev_pay_switch_on", True)):
    picture(_name, 44, 26)(lambda c, on=_on: switch(c, on, ORANGE))


@picture("tc_tab_emoji0", 26, 26)
def _(c):
    # The smiling face: the emoji keyboard.
    c.ring(13, 13, 11, 1.6, DARK)
    c.circle(9, 10, 1.5, DARK)
    c.circle(17, 10, 1.5, DARK)
    c.arc(13, 13, 6.5, 25, 155, 1.6, DARK)


@picture("tc_tab_emoji1", 26, 26)
def _(c):
    # The keyboard: back to the letters.
    c.frame(2, 6, 22, 14, 2.5, 1.6, DARK)
    for y in (10, 13):
        for x in (6, 9.5, 13, 16.5, 20):
            c.box(x - 0.9, y - 0.9, 1.8, 1.8, 0.3, DARK)
    c.line([(8.5, 16.5), (17.5, 16.5)], 1.6, DARK)


def thumb(c, fill, color):
    body = [(4, 9), (8, 9), (11, 3), (13, 3.5), (12.5, 8), (17, 8), (16, 17), (4, 17)]
    if fill:
        c.polygon(body, color)
    else:
        c.line(body + [body[0]], 1.4, color)
    c.line([(8, 9), (8, 17)], 1.2, WHITE if fill else color)


@picture("tc_tab_ping_good0", 20, 20)
def _(c):
    thumb(c, False, GREY)


@picture("tc_tab_ping_good1", 20, 20)
def _(c):
    thumb(c, True, RED)


def star(c, cx, cy, outer, color):
    """A five-pointed star, a point up."""
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else outer * 0.42
        angle = math.radians(-90 + 36 * i)
        pts.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    c.polygon(pts, color)


# The comment page's banner over its list, which opens the comment rules: a card in the
# page's purple, lighter to the right, with a speech bubble, five stars and an arrow.
# Its view shows it whole at its own aspect, centred across the page.
@picture("tc_tab_ping_topPic", 375, 44)
def _(c):
    light = (150, 112, 246)
    c.box(12, 4, 351, 36, 8, lambda x, y: mix(PURPLE, light, (x - 12) / 351))
    c.circle(318, 22, 12, (255, 255, 255, 28))
    c.circle(336, 12, 6, (255, 255, 255, 36))
    c.box(26, 11, 24, 17, 5, WHITE)
    c.polygon([(30, 26), (37, 26), (30, 33)], WHITE)
    c.line([(31.5, 17), (44.5, 17)], 1.8, PURPLE)
    c.line([(31.5, 22), (40, 22)], 1.8, PURPLE)
    for i in range(5):
        star(c, 72 + 22 * i, 22.5, 8, GOLD if i < 4 else (255, 255, 255, 150))
    chevron(c, 345, 22, 11, "right", 2.2, WHITE)


def gold_badge(c, level):
    """The reward ribbon: a band across the picture, turned -45 degrees over a comment's
    corner by the screen, with the reward's text over it; level 1 pale purple, the
    others pale gold, a coin for each level at its ends."""
    band = (236, 229, 255) if level == 1 else (255, 240, 208)
    edge = (97, 55, 231) if level == 1 else (230, 160, 77)
    c.box(-4, 14, 68, 18, 0, band)
    c.line([(-4, 14.5), (64, 14.5)], 1, edge)
    c.line([(-4, 31.5), (64, 31.5)], 1, edge)
    for i in range(min(level, 3)):
        coin(c, 30 + (i - (min(level, 3) - 1) / 2) * 9, 43, 4, mark=False)


for _level in range(1, 6):
    picture("tc_tab_ping_gold%d" % _level, 60, 60)(lambda c, level=_level: gold_badge(c, level))


@picture("tc_tab_webMore", 24, 24)
def _(c):
    for x in (6, 12, 18):
        c.circle(x, 12, 1.9, DARK)


def tab_person(c, color):
    c.ring(12.5, 8, 4.5, 1.6, color)
    c.arc(12.5, 22, 8.5, 195, 345, 1.6, color)


def tab_gift(c, color):
    c.frame(4, 10, 17, 12, 1.5, 1.6, color)
    c.box(3, 7, 19, 4, 1, color)
    c.line([(12.5, 7), (12.5, 22)], 1.6, color)
    c.arc(9.5, 5.5, 2.5, 0, 300, 1.4, color)
    c.arc(15.5, 5.5, 2.5, 240, 540, 1.4, color)


def tab_tasks(c, color):
    c.frame(5, 3, 15, 19, 2, 1.6, color)
    for y in (9, 13, 17):
        c.line([(8.5, y), (16.5, y)], 1.4, color)


def tab_book(c, color):
    c.line([(12.5, 6), (12.5, 21)], 1.4, color)
    c.line([(12.5, 6), (8, 4.5), (3.5, 5), (3.5, 20), (8, 19.5), (12.5, 21), (17, 19.5), (21.5, 20), (21.5, 5),
            (17, 4.5), (12.5, 6)], 1.6, color)


def tab_headset(c, color):
    c.arc(12.5, 13, 8, 180, 360, 1.6, color)
    c.box(3, 12, 4.5, 8, 1.5, color)
    c.box(17.5, 12, 4.5, 8, 1.5, color)


for _name, _draw in (("one", tab_person), ("two", tab_gift), ("three", tab_tasks), ("four", tab_book),
                     ("five", tab_headset)):
    picture("tc_tabbar_%s0" % _name, 25, 25)(lambda c, d=_draw: d(c, GREY))
    picture("tc_tabbar_%s1" % _name, 25, 25)(lambda c, d=_draw: d(c, ORANGE))


@picture("tc_tabbar_xin", 30, 30)
def _(c):
    # A new pay way: a card with a star.
    c.box(1, 5, 28, 20, 4, PURPLE)
    c.box(1, 9, 28, 3.5, 0, (70, 30, 190))
    c.polygon([(22, 14.5), (23.2, 17.5), (26, 17.7), (23.8, 19.6), (24.6, 22.5), (22, 20.8), (19.4, 22.5),
               (20.2, 19.6), (18, 17.7), (20.8, 17.5)], GOLD)


@picture("tev_pay_alipayIcon", 30, 30)
def _(c):
    # Blue, with a yuan sign.
    c.box(0, 0, 30, 30, 7, BLUE)
    c.line([(9, 7), (15, 14), (21, 7)], 2.2, WHITE)
    c.line([(15, 14), (15, 24)], 2.2, WHITE)
    c.line([(10, 15.5), (20, 15.5)], 2, WHITE)
    c.line([(10, 19.5), (20, 19.5)], 2, WHITE)


@picture("tev_pay_wxIcon", 30, 30)
def _(c):
    # Green, with two speech bubbles.
    c.box(0, 0, 30, 30, 7, GREEN)
    c.circle(12, 12, 7, WHITE)
    c.polygon([(8, 17), (7, 22), (12, 18)], WHITE)
    c.circle(19.5, 17.5, 5.5, (230, 250, 230))
    c.polygon([(22, 21), (24, 25), (19, 22)], (230, 250, 230))


@picture("tev_pay_ptbIcon", 30, 30)
def _(c):
    coin(c, 15, 15, 14)


@picture("tev_pay_titleIcon", 22, 22)
def _(c):
    coin(c, 11, 11, 10)


@picture("tev_pay_djqIcon", 30, 30)
def _(c):
    c.box(1, 6, 28, 18, 3, ORANGE)
    c.circle(1, 15, 3.5, WHITE, erase=True)
    c.circle(29, 15, 3.5, WHITE, erase=True)
    c.line([(10, 10), (15, 15), (20, 10)], 1.8, WHITE)
    c.line([(15, 15), (15, 21)], 1.8, WHITE)
    c.line([(11, 16.5), (19, 16.5)], 1.6, WHITE)


@picture("tev_pay_walletIcon", 30, 30)
def _(c):
    c.box(2, 7, 26, 19, 4, (232, 140, 40))
    c.polygon([(4, 8), (20, 3), (22, 8)], (200, 110, 30))
    c.box(18, 13, 10, 7, 2.5, (255, 200, 120))
    c.circle(21.5, 16.5, 1.4, (200, 110, 30))


def selection_mark(c, selected):
    """A pay way's mark: a ring, or an orange disc holding a tick when chosen."""
    if selected:
        c.circle(10, 10, 9, ORANGE)
        tick(c, 10, 10, 10, 1.8, WHITE)
    else:
        c.ring(10, 10, 8.3, 1.4, GREY)


# The pay ways' marks: not chosen, then chosen.
for _name, _chosen in (("tev_pay_btnNormalBg", False), ("tev_pay_btnSelectedBg", True),
                       ("tev_pay_unselected", False), ("tev_pay_selected", True)):
    picture(_name, 20, 20)(lambda c, chosen=_chosen: selection_mark(c, chosen))


# ---- The publisher's pictures (ZUGAMESDK.bundle): its identity form and menu ball ----

PUB = (238, 111, 45)  # the publisher's orange, the form's title and buttons
PUB_DARK = (196, 82, 24)
INK = (64, 64, 64)


# The whole form's back: a veil, darker towards the edges, over the game (stretched to
# the screen, so only smooth shading). Asked for by its file name, at @2x only.
@picture("bg_help", 100, 100, PUBLISHER, scales=(2,))
def _(c):
    def veil(x, y):
        d = min(1.0, math.hypot((x - 50) / 50, (y - 50) / 50) / math.sqrt(2))
        return (18, 22, 30, int(round(40 + 110 * d * d)))
    c.box(0, 0, 100, 100, 0, veil)


# The form's close button: a grey cross in a light disc, drawn 20 x 20 in its corner.
@picture("sdk_login_btn_delete", 20, 20, PUBLISHER)
def _(c):
    c.circle(10, 10, 9.5, (232, 232, 232))
    c.line([(6.6, 6.6), (13.4, 13.4)], 1.8, (128, 128, 128))
    c.line([(13.4, 6.6), (6.6, 13.4)], 1.8, (128, 128, 128))


def z_mark(c, x, y, size, width, color):
    """The publisher's Z: two bars joined by a diagonal, size points square."""
    c.line([(x, y), (x + size, y), (x, y + size), (x + size, y + size)], width, color)


# The publisher's word mark on the form, 123 x 25: its Z in an orange tile, then the
# letters Z U G A M E drawn as strokes.
@picture("sdk_bootpage_logo", 123, 25, PUBLISHER)
def _(c):
    c.box(0, 0, 25, 25, 6, PUB)
    z_mark(c, 7.5, 7.5, 10, 2.6, WHITE)
    top, bottom, stroke = 6.0, 19.0, 2.2
    mid = (top + bottom) / 2
    x = 33.0

    def arc_points(cx, cy, r, start, end, n=16):
        return [(cx + r * math.cos(math.radians(start + (end - start) * i / n)),
                 cy + r * math.sin(math.radians(start + (end - start) * i / n))) for i in range(n + 1)]

    letters = []

    def letter(width):
        def register(fn):
            letters.append((width, fn))
            return fn
        return register

    @letter(10)
    def _(x):
        c.line([(x, top), (x + 10, top), (x, bottom), (x + 10, bottom)], stroke, INK)

    @letter(10)
    def _(x):
        c.line([(x, top)] + arc_points(x + 5, bottom - 5, 5, 180, 0) + [(x + 10, top)], stroke, INK)

    @letter(11)
    def _(x):
        c.line(arc_points(x + 5.5, mid, 6.5, 320, 40), stroke, INK)
        c.line([(x + 6, mid + 0.5), (x + 11.5, mid + 0.5), (x + 11.5, mid + 4.2)], stroke, INK)

    @letter(11)
    def _(x):
        c.line([(x, bottom), (x + 5.5, top), (x + 11, bottom)], stroke, INK)
        c.line([(x + 2.6, bottom - 4.5), (x + 8.4, bottom - 4.5)], stroke, INK)

    @letter(12)
    def _(x):
        c.line([(x, bottom), (x, top), (x + 6, mid + 2), (x + 12, top), (x + 12, bottom)], stroke, INK)

    @letter(9)
    def _(x):
        c.line([(x + 9, top), (x, top), (x, bottom), (x + 9, bottom)], stroke, INK)
        c.line([(x, mid), (x + 7.5, mid)], stroke, INK)

    for width, draw in letters:
        draw(x)
        x += width + 5


# The thin upright line beside the logo.
@picture("shuxian", 1, 25, PUBLISHER)
def _(c):
    c.box(0, 0, 1, 25, 0, (214, 214, 214))


# The name row's icon: a person.
@picture("user_icon", 30, 30, PUBLISHER)
def _(c):
    c.circle(15, 10, 5.5, PUB)
    c.box(5, 18, 20, 16, 9, PUB)
    c.box(0, 28, 30, 2, 0, WHITE, erase=True)


# The identity card row's icon: a card with a portrait and lines.
@picture("group", 30, 30, PUBLISHER)
def _(c):
    c.frame(2, 6, 26, 18, 3, 2, PUB)
    c.circle(10, 12.8, 2.6, PUB)
    c.box(5.8, 16.2, 8.4, 5, 2.5, PUB)
    c.line([(16.5, 11.5), (23.5, 11.5)], 1.6, PUB)
    c.line([(16.5, 15), (23.5, 15)], 1.6, PUB)
    c.line([(16.5, 18.5), (21, 18.5)], 1.6, PUB)


# The menu ball, 60 x 60 (the view rounds it): an orange ball with a light rim and the Z.
@picture("sdk_floatpoint_logo", 60, 60, PUBLISHER)
def _(c):
    c.circle(30, 30, 30, lambda x, y: mix(PUB, PUB_DARK, (x + y - 20) / 80))
    c.ring(30, 30, 25, 2, (255, 255, 255, 170))
    z_mark(c, 21, 21, 18, 4, WHITE)


def menu_tile(c):
    """A menu icon's ground: an orange disc, 40 x 40."""
    c.circle(20, 20, 19, PUB)


@picture("sdk_floatpoint_icon_user", 40, 40, PUBLISHER)
def _(c):
    menu_tile(c)
    c.circle(20, 15, 5, WHITE)
    c.polygon([(11, 30)] + [(20 + 9 * math.cos(math.radians(a)), 30 - 9 * math.sin(math.radians(a)))
                            for a in range(0, 181, 10)][::-1][1:] + [(29, 30)], WHITE)


@picture("sdk_floatpoint_icon_gift", 40, 40, PUBLISHER)
def _(c):
    menu_tile(c)
    c.box(11, 18, 18, 12, 1.5, WHITE)
    c.box(9.5, 14, 21, 5, 1.5, WHITE)
    c.box(18.8, 14, 2.4, 16, 0, PUB)
    c.arc(16.5, 11.5, 2.8, 0, 300, 1.6, WHITE)
    c.arc(23.5, 11.5, 2.8, 240, 540, 1.6, WHITE)


@picture("sdk_floatpoint_icon_service", 40, 40, PUBLISHER)
def _(c):
    menu_tile(c)
    c.arc(20, 21, 8.5, 180, 360, 2, WHITE)
    c.box(9.5, 19.5, 5, 9, 2, WHITE)
    c.box(25.5, 19.5, 5, 9, 2, WHITE)
    c.line([(28, 28), (28, 30.5), (22, 30.5)], 1.6, WHITE)


@picture("sdk_floatpoint_icon_forum", 40, 40, PUBLISHER)
def _(c):
    menu_tile(c)
    c.box(9, 11, 16, 11, 3.5, WHITE)
    c.polygon([(12, 21), (17, 21), (12, 25)], WHITE)
    c.box(17, 17, 14, 10, 3.5, (255, 226, 205))
    c.polygon([(28, 26), (24, 26), (28, 29.5)], (255, 226, 205))
    for x in (13, 17, 21):
        c.circle(x, 16.5, 1.1, PUB)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for bundle in sorted(PICTURES):
        out = os.path.join(root, bundle)
        os.makedirs(out, exist_ok=True)
        pictures = PICTURES[bundle]
        for name in sorted(pictures):
            width, height, scales, draw = pictures[name]
            for scale in scales:
                c = Canvas(width, height, scale)
                draw(c)
                with open(os.path.join(out, "%s@%dx.png" % (name, scale)), "wb") as f:
                    f.write(c.png())
        print("draw_pictures: %d pictures into %s" % (len(pictures), out))


if __name__ == "__main__":
    main()
