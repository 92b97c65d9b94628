#!/usr/bin/env python3
"""Checks a screenshot of the web build (PATH [WIDTHxHEIGHT], default 540x960) by pixels: a drawn frame (not the page's black), the island
filling the middle of the screen, and the money label at the top left (white digits and the gold
coin). Exit 1 with what is missing."""
import sys

from PIL import Image


def is_white(p):
    return p[0] > 225 and p[1] > 225 and p[2] > 225


def is_gold(p):
    return p[0] > 200 and 140 < p[1] < 225 and p[2] < 110


def count(img, box, pred):
    x0, y0, x1, y1 = box
    n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            if pred(img.getpixel((x, y))):
                n += 1
    return n


def main(path, size="540x960"):
    img = Image.open(path).convert("RGB")
    w, h = img.size
    faults = []
    if f"{w}x{h}" != size:
        faults.append(f"size {w}x{h}, not the {size} screen")
    small = img.resize((54, 96))
    colours = {small.getpixel((x, y)) for x in range(54) for y in range(96)}
    black = count(small, (0, 0, 54, 96), lambda p: max(p) < 12)
    if len(colours) < 40 or black > 54 * 96 * 0.5:
        faults.append(f"no game picture ({len(colours)} colours, {black} of {54 * 96} cells black)")
    # The island: the middle band is lit ground and ice, bright and varied, not sky or page.
    mid = (w // 6, h * 2 // 5, w * 5 // 6, h * 3 // 5)
    lit = count(img, mid, lambda p: sum(p) > 200)
    area = (mid[2] - mid[0]) * (mid[3] - mid[1])
    if lit < area * 0.6:
        faults.append(f"no island in the middle of the screen ({lit} of {area} pixels lit)")
    # The money label at the top left: a dark panel (the ice around it is white) holding the gold
    # coin and white digits.
    label = (0, 0, w // 2, h // 10)
    dark = count(img, label, lambda p: sum(p) < 330)
    white, gold = count(img, label, is_white), count(img, label, is_gold)
    panel = (label[2] - label[0]) * (label[3] - label[1])
    if dark < panel * 0.2 or white < 60 or gold < 60:
        faults.append(f"no money label at the top left ({dark} dark, {white} white, {gold} gold pixels)")
    if faults:
        print(f"web-test: {path}: " + "; ".join(faults), file=sys.stderr)
        return 1
    print(f"web-test: {path}: frame drawn, island in the middle, money label ({dark} dark, {white} white, {gold} gold pixels)")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
