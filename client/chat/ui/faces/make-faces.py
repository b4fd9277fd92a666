#!/usr/bin/env python3
# Draws the chat emoticons: 57 round faces of 50x50 pixels (face 0 is the "no face" mark) and writes
# them as PNG files. Standard library only, so it runs anywhere python3 does.
# The pictures are this program's own and, like this script, free to use under CC0 1.0.
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "scripts"))
from pixelcanvas import Canvas, png  # noqa: E402

SIZE = 50
COUNT = 57

EYES = ["dot", "wide", "happy", "wink", "closed", "cross", "heart", "star"]
MOUTHS = ["smile", "grin", "flat", "frown", "open", "tongue", "small"]
COLOURS = [(255, 214, 64), (255, 190, 90), (250, 160, 150), (170, 215, 120), (140, 190, 240)]


INK = (60, 40, 30)


def eye(c, kind, cx, cy):
    if kind == "dot":
        c.disc(cx, cy, 3, INK)
    elif kind == "wide":
        c.disc(cx, cy, 5, (255, 255, 255))
        c.ring(cx, cy, 5, 1.2, INK)
        c.disc(cx, cy + 1, 2.5, INK)
    elif kind == "happy":
        c.arc(cx, cy + 2, 4, 2, 200, 340, INK)
    elif kind == "wink":
        c.line(cx - 4, cy, cx + 4, cy, 2, INK)
    elif kind == "closed":
        c.arc(cx, cy - 2, 4, 2, 20, 160, INK)
    elif kind == "cross":
        c.line(cx - 3, cy - 3, cx + 3, cy + 3, 2, INK)
        c.line(cx - 3, cy + 3, cx + 3, cy - 3, 2, INK)
    elif kind == "heart":
        red = (220, 40, 60)
        c.disc(cx - 2, cy - 1, 2.6, red)
        c.disc(cx + 2, cy - 1, 2.6, red)
        c.shape(lambda x, y: y >= cy - 1 and abs(x - cx) <= (cy + 4.5 - y) * 1.0, red)
    elif kind == "star":
        c.line(cx - 4, cy, cx + 4, cy, 1.6, INK)
        c.line(cx, cy - 4, cx, cy + 4, 1.6, INK)
        c.line(cx - 3, cy - 3, cx + 3, cy + 3, 1.2, INK)
        c.line(cx - 3, cy + 3, cx + 3, cy - 3, 1.2, INK)


def mouth(c, kind):
    if kind == "smile":
        c.arc(25, 27, 10, 2.4, 25, 155, INK)
    elif kind == "grin":
        c.shape(lambda x, y: y >= 30 and (x - 25) ** 2 + (y - 30) ** 2 <= 100, INK)
        c.shape(lambda x, y: 30 <= y <= 33 and (x - 25) ** 2 + (y - 30) ** 2 <= 70, (255, 255, 255))
    elif kind == "flat":
        c.line(17, 35, 33, 35, 2.4, INK)
    elif kind == "frown":
        c.arc(25, 43, 9, 2.4, 210, 330, INK)
    elif kind == "open":
        c.ellipse(25, 35, 5, 6, INK)
        c.ellipse(25, 38, 3, 2.5, (230, 90, 90))
    elif kind == "tongue":
        c.arc(25, 28, 9, 2.4, 25, 155, INK)
        c.ellipse(29, 38, 3.5, 4, (230, 90, 110))
    elif kind == "small":
        c.disc(25, 35, 2.5, INK)


def face(i):
    c = Canvas(SIZE)
    if i == 0:
        # No face: a plain grey ring.
        c.ring(25, 25, 20, 2.5, (150, 150, 150))
        c.line(14, 36, 36, 14, 2.5, (150, 150, 150))
        return c
    n = i - 1
    colour = COLOURS[n % len(COLOURS)]
    eyes = EYES[(n // len(COLOURS)) % len(EYES)]
    mouths = MOUTHS[(n * 3 + n // len(EYES)) % len(MOUTHS)]
    c.disc(25, 25, 21, tuple(int(v * 0.75) for v in colour))
    c.disc(25, 25, 19.8, colour)
    c.disc(19, 17, 5, tuple(min(255, v + 30) for v in colour))
    eye(c, eyes, 18, 21)
    eye(c, eyes if eyes != "wink" else "dot", 32, 21)
    mouth(c, mouths)
    if n % 4 == 1:
        c.ellipse(12, 30, 3.5, 2, (240, 120, 120))
        c.ellipse(38, 30, 3.5, 2, (240, 120, 120))
    if mouths == "frown" and n % 2 == 0:
        c.ellipse(15, 31, 1.8, 3, (90, 160, 240))
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    seen = set()
    for i in range(COUNT):
        c = face(i)
        key = tuple(map(tuple, c.px))
        if key in seen:
            raise SystemExit("face %d repeats another one" % i)
        seen.add(key)
        png(os.path.join(out, "face%02d.png" % i), SIZE, c.px)


if __name__ == "__main__":
    main()
