# The small drawing canvas of the program's picture scripts (make-images.py, make-faces.py): soft-edged
# shapes by 4x4 supersampling on an RGBA square, written as PNG. Standard library only. CC0 1.0.
import math
import struct
import zlib


def png(path, size, pixels):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]

    def blend(self, x, y, colour, cover):
        if not (0 <= x < self.size and 0 <= y < self.size) or cover <= 0:
            return
        cover = min(cover, 1.0)
        r, g, b, a = self.px[y][x]
        cr, cg, cb = colour
        na = cover + a / 255 * (1 - cover)
        mix = lambda c, o: int(round((c * cover + o * a / 255 * (1 - cover)) / na))
        self.px[y][x] = (mix(cr, r), mix(cg, g), mix(cb, b), int(round(na * 255)))

    def erase(self, inside):
        # Cuts a shape out of what is drawn so far (for crescents and gaps).
        for y in range(self.size):
            for x in range(self.size):
                hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                if hits:
                    r, g, b, a = self.px[y][x]
                    self.px[y][x] = (r, g, b, int(round(a * (1 - hits / 16))))

    def shape(self, inside, colour):
        # 4x4 supersampling for soft edges.
        for y in range(self.size):
            for x in range(self.size):
                hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                self.blend(x, y, colour, hits / 16)

    def disc(self, cx, cy, r, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def ring(self, cx, cy, r, w, colour):
        self.shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2, colour)

    def arc(self, cx, cy, r, w, start, end, colour):
        def inside(x, y):
            ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
            within = start <= ang <= end if start <= end else ang >= start or ang <= end
            return within and abs(math.hypot(x - cx, y - cy) - r) <= w / 2
        self.shape(inside, colour)

    def line(self, x0, y0, x1, y1, w, colour):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= w / 2
        self.shape(inside, colour)

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        self.shape(inside, colour)

    def polygon(self, points, colour):
        def inside(x, y):
            hit = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    hit = not hit
            return hit
        self.shape(inside, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        self.shape(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, colour)
