#!/usr/bin/env python3
# Draws the program's small images and writes them as PNG files:
# - the main image list (24x24): imageNN.png for the indexes the main window uses (connection, messaging,
#   availability modes, seat, console lock, airline web-shop tabs) and named pictures for the other tool-bar
#   buttons;
# - the messaging image list (20x20) into client/chat/ui/status: statusNN.png, 0 the unread mark, 1-7 and 9
#   the presence values, 10 a group.
# Standard library only, so it runs anywhere python3 does.
# The pictures are this program's own and, like this script, free to use under CC0 1.0.
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))
from pixelcanvas import Canvas, png  # noqa: E402

STATUS_DIR = os.path.join(HERE, "..", "..", "chat", "ui", "status")

INK = (50, 55, 65)
WHITE = (255, 255, 255)
GREEN = (46, 160, 67)
RED = (208, 58, 47)
ORANGE = (230, 140, 30)
YELLOW = (235, 195, 30)
BLUE = (47, 111, 208)
BROWN = (150, 110, 70)
GREY = (150, 150, 150)
LIGHT = (200, 200, 200)
SCREEN = (25, 30, 35)


def darker(colour, f=0.7):
    return tuple(int(v * f) for v in colour)


def lighter(colour, f=0.45):
    return tuple(int(v + (255 - v) * f) for v in colour)


# 3x5 digits for the small badges.
DIGITS = {"0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
          "2": ["111", "001", "111", "100", "111"]}


def digit(c, ch, x0, y0, cell, colour):
    for row, bits in enumerate(DIGITS[ch]):
        for col, bit in enumerate(bits):
            if bit == "1":
                c.rect(x0 + col * cell, y0 + row * cell, x0 + (col + 1) * cell, y0 + (row + 1) * cell, colour)


# Main image list, 24x24.

def globe(c, colour):
    c.disc(12, 12, 9, lighter(colour, 0.6))
    c.ring(12, 12, 9, 1.6, colour)
    c.line(3.5, 12, 20.5, 12, 1.3, colour)
    c.shape(lambda x, y: abs(((x - 12) / 4) ** 2 + ((y - 12) / 9) ** 2 - 1) <= 0.22, colour)


def bubble(c, colour):
    c.rect(2, 4, 22, 17, colour, 4)
    c.polygon([(6, 16), (12, 16), (5, 22)], colour)
    for x in (7, 12, 17):
        c.disc(x, 10.5, 1.6, WHITE)


def monitor(c, mode):
    c.rect(2, 3, 22, 18, darker(GREY, 0.55), 2)
    c.rect(4, 5, 20, 16, SCREEN)
    for y, end in ((7.5, 15), (10.5, 18), (13.5, 12)):
        c.line(6, y, end, y, 1.4, (90, 220, 110))
    c.rect(9, 18, 15, 20, darker(GREY, 0.55))
    c.rect(6, 20, 18, 22, darker(GREY, 0.55), 1)
    badge = {0: GREY, 1: BLUE, 2: ORANGE}[mode]
    c.disc(18.5, 17.5, 5.3, WHITE)
    c.disc(18.5, 17.5, 4.6, badge)
    digit(c, str(mode), 16.9, 14.8, 1.1, WHITE)


def handset(c, colour):
    # A receiver lying on its back: the grip arches over, ear and mouth pieces at both ends.
    c.arc(12, 15, 8, 3.2, 195, 345, colour)
    c.rect(2, 13, 8.5, 18.5, colour, 2)
    c.rect(15.5, 13, 22, 18.5, colour, 2)


def padlock(c, colour, locked):
    if locked:
        c.arc(12, 9, 5, 2.4, 180, 360, GREY)
        c.line(7, 9, 7, 12, 2.4, GREY)
        c.line(17, 9, 17, 12, 2.4, GREY)
    else:
        c.arc(17, 7, 5, 2.4, 180, 360, GREY)
        c.line(22, 7, 22, 10, 2.4, GREY)
        c.line(12, 7, 12, 12, 2.4, GREY)
    c.rect(4, 11, 20, 22, colour, 2)
    c.disc(12, 15.5, 1.8, darker(colour, 0.5))
    c.line(12, 16, 12, 19, 1.5, darker(colour, 0.5))


def arrow(c, colour, to_right, y=12, x0=3, x1=21):
    tip, tail = (x1, x0) if to_right else (x0, x1)
    back = tip - 7 if to_right else tip + 7
    c.line(tail, y, back, y, 4, colour)
    c.polygon([(tip, y), (back, y - 7), (back, y + 7)], colour)


def door(c, colour):
    c.line(14, 3, 21, 3, 2, colour)
    c.line(21, 3, 21, 21, 2, colour)
    c.line(14, 21, 21, 21, 2, colour)


def off_badge(c):
    # Marks a service that is off, so its grey picture does not read as a disabled button.
    c.disc(18.5, 18.5, 5, WHITE)
    c.disc(18.5, 18.5, 4.2, RED)
    c.line(16.2, 18.5, 20.8, 18.5, 1.6, WHITE)


def main_images():
    images = {}

    c = Canvas(24)
    globe(c, GREY)
    c.line(4, 20, 20, 4, 2.6, RED)
    images["image00"] = c

    c = Canvas(24)
    globe(c, GREEN)
    images["image01"] = c

    c = Canvas(24)
    bubble(c, GREY)
    off_badge(c)
    images["image02"] = c

    for mode in (0, 1, 2):
        c = Canvas(24)
        monitor(c, mode)
        images["image%02d" % (20 + mode)] = c

    c = Canvas(24)
    handset(c, GREEN)
    c.arc(12, 15, 4, 1.4, 215, 325, GREEN)
    c.arc(12, 15, 1.5, 1.4, 215, 325, GREEN)
    c.rect(7, 20, 17, 22, GREEN, 1)
    images["image24"] = c

    c = Canvas(24)
    handset(c, GREEN)
    c.rect(6, 19, 18, 22, darker(GREEN), 1)
    images["image25"] = c

    c = Canvas(24)
    handset(c, GREY)
    c.rect(6, 19, 18, 22, darker(GREY), 1)
    off_badge(c)
    images["image26"] = c

    c = Canvas(24)
    padlock(c, GREEN, False)
    images["image27"] = c

    c = Canvas(24)
    padlock(c, ORANGE, True)
    images["image28"] = c

    c = Canvas(24)
    bubble(c, BLUE)
    images["image33"] = c

    c = Canvas(24)
    bubble(c, BLUE)
    c.disc(19, 5, 4.6, WHITE)
    c.disc(19, 5, 3.8, RED)
    images["image38"] = c

    c = Canvas(24)
    handset(c, ORANGE)
    for r in (4, 7.5):
        c.arc(12, 21, r, 1.4, 240, 300, ORANGE)
    c.line(1.5, 4, 4, 7, 1.4, ORANGE)
    c.line(22.5, 4, 20, 7, 1.4, ORANGE)
    images["image40"] = c

    c = Canvas(24)
    door(c, darker(GREY, 0.8))
    arrow(c, GREEN, True, x0=2, x1=17)
    images["login"] = c

    c = Canvas(24)
    c.line(3, 3, 10, 3, 2, darker(GREY, 0.8))
    c.line(3, 3, 3, 21, 2, darker(GREY, 0.8))
    c.line(3, 21, 10, 21, 2, darker(GREY, 0.8))
    arrow(c, RED, True, x0=8, x1=22)
    images["logout"] = c

    c = Canvas(24)
    c.arc(12, 12, 7.5, 3, 300, 240, BLUE)
    ang = math.radians(240)
    ex, ey = 12 + 7.5 * math.cos(ang), 12 + 7.5 * math.sin(ang)
    c.polygon([(ex - 5, ey - 1), (ex + 4, ey - 4.5), (ex + 2, ey + 5)], BLUE)
    images["refresh"] = c

    c = Canvas(24)
    arrow(c, BLUE, False)
    images["back"] = c

    c = Canvas(24)
    arrow(c, BLUE, True)
    images["forward"] = c

    # Ticket printing: a printer with a ticket coming out.
    c = Canvas(24)
    c.rect(6, 2, 18, 12, WHITE)
    c.line(6, 2.5, 18, 2.5, 1, GREY)
    c.rect(6, 2, 18, 5.5, BLUE)
    c.line(8, 8, 16, 8, 1.2, GREY)
    c.rect(2, 10, 22, 19, darker(GREY, 0.75), 2)
    c.rect(6, 16, 18, 22, WHITE)
    c.line(6, 16, 18, 16, 1, darker(GREY, 0.6))
    c.disc(19, 13, 1.2, GREEN)
    images["ticket"] = c

    # Delivery slip: a parcel with its slip.
    c = Canvas(24)
    box = (200, 150, 90)
    c.polygon([(2, 8), (12, 4), (22, 8), (12, 12)], lighter(box, 0.3))
    c.polygon([(2, 8), (12, 12), (12, 22), (2, 18)], box)
    c.polygon([(12, 12), (22, 8), (22, 18), (12, 22)], darker(box, 0.8))
    c.line(7, 6, 17, 10, 1.6, darker(box, 0.6))
    c.polygon([(14, 13.5), (20, 11), (20, 16), (14, 18.5)], WHITE)
    c.line(15, 15, 19, 13.4, 0.8, GREY)
    images["delivery"] = c

    # Identity card: the holder on the left, the fields on the right.
    c = Canvas(24)
    c.rect(1, 5, 23, 19, (110, 160, 220), 2)
    c.rect(2, 6, 22, 18, (225, 238, 250), 1.5)
    c.disc(7, 10, 2.3, BLUE)
    c.ellipse(7, 16, 4, 2.8, BLUE)
    c.erase(lambda x, y: y > 17.9 and 2 <= x <= 12)
    for y, end in ((9, 20), (12, 20), (15, 17)):
        c.line(13, y, end, y, 1.3, GREY)
    images["idcard"] = c
    return images


# The airline web-shop tabs: a tail fin in a colour of the shop's own, grey with a coloured stripe while the
# shop is signed out. (signed-in index, signed-out index, colour)
AIRLINE_TABS = [(43, 44, (200, 30, 45)), (45, 46, (30, 120, 200)), (47, 48, (25, 55, 130)),
                (49, 50, (150, 40, 120)), (51, 52, (0, 140, 150)), (53, 54, (90, 70, 170)),
                (55, 56, (60, 150, 60)), (57, 58, (230, 120, 20)), (59, 60, (120, 160, 30)),
                (61, 62, (210, 170, 20)), (63, 64, (170, 90, 40))]


def fin(c, body, stripe):
    # Swept back: the leading edge rises to the right, the rudder stands upright.
    c.polygon([(2, 20), (14, 3), (20, 3), (20, 20)], body)
    c.polygon([(9.5, 13), (13.8, 7), (20, 7), (20, 13)], stripe)
    c.rect(1, 19, 23, 22, darker(GREY, 0.8), 1.5)


def airline_images():
    images = {}
    for signed_in, signed_out, colour in AIRLINE_TABS:
        c = Canvas(24)
        fin(c, colour, WHITE)
        images["image%02d" % signed_in] = c
        c = Canvas(24)
        fin(c, LIGHT, colour)
        images["image%02d" % signed_out] = c
    return images


# Messaging image list, 20x20.

def dot(c, colour):
    c.disc(10, 10, 7.5, darker(colour))
    c.disc(10, 10, 6.6, colour)
    c.disc(8, 7.5, 2.2, lighter(colour))


def status_images():
    images = {}
    c = Canvas(20)
    c.rect(2, 5, 18, 16, YELLOW, 1)
    c.rect(3, 6, 17, 15, lighter(YELLOW, 0.6), 0.5)
    c.line(3, 6, 10, 11.5, 1.3, darker(YELLOW, 0.6))
    c.line(17, 6, 10, 11.5, 1.3, darker(YELLOW, 0.6))
    images["status00"] = c

    c = Canvas(20)
    dot(c, GREEN)
    c.line(6.5, 10.5, 9, 13, 1.8, WHITE)
    c.line(9, 13, 13.5, 7.5, 1.8, WHITE)
    images["status01"] = c

    c = Canvas(20)
    dot(c, RED)
    c.line(6, 10, 14, 10, 2.4, WHITE)
    images["status02"] = c

    c = Canvas(20)
    dot(c, ORANGE)
    c.disc(10, 10, 4, WHITE)
    c.shape(lambda x, y: (x - 12) ** 2 + (y - 8.5) ** 2 <= 3.4 ** 2, ORANGE)
    images["status03"] = c

    c = Canvas(20)
    dot(c, YELLOW)
    c.line(13.5, 10, 7, 10, 1.8, INK)
    c.polygon([(5.5, 10), (9, 6.8), (9, 13.2)], INK)
    images["status04"] = c

    c = Canvas(20)
    dot(c, BLUE)
    c.arc(10, 11.5, 4.2, 1.8, 195, 345, WHITE)
    c.rect(5, 10.5, 7.6, 13.5, WHITE, 1)
    c.rect(12.4, 10.5, 15, 13.5, WHITE, 1)
    images["status05"] = c

    c = Canvas(20)
    dot(c, BROWN)
    c.line(10, 10, 10, 6, 1.6, WHITE)
    c.line(10, 10, 13, 11.5, 1.6, WHITE)
    images["status06"] = c

    c = Canvas(20)
    dot(c, LIGHT)
    c.line(6, 14, 14, 6, 1.8, WHITE)
    images["status07"] = c

    # Offline: hollow, but filled white so it shows on dark panels too.
    c = Canvas(20)
    c.disc(10, 10, 7, WHITE)
    c.ring(10, 10, 6.5, 1.8, GREY)
    images["status09"] = c

    c = Canvas(20)
    folder = (235, 185, 70)
    c.rect(2, 4, 9, 8, darker(folder, 0.85), 1)
    c.rect(2, 6, 18, 16, darker(folder, 0.85), 1)
    c.rect(2, 8, 18, 16, folder, 1)
    images["status10"] = c
    return images


def write(folder, images):
    os.makedirs(folder, exist_ok=True)
    for name, c in images.items():
        png(os.path.join(folder, name + ".png"), c.size, c.px)


def main():
    write(sys.argv[1] if len(sys.argv) > 1 else HERE, {**main_images(), **airline_images()})
    write(sys.argv[2] if len(sys.argv) > 2 else os.path.normpath(STATUS_DIR), status_images())


if __name__ == "__main__":
    main()
