#!/usr/bin/env python3
"""Sets the scene renders of one folder beside another's (both written with
FRIZZET_RENDER_DUMP_DIR): per scene the largest sample difference, in absolute terms and in units
in the last place of the earlier sample, and how many samples differ."""
import math
import struct
import sys
from pathlib import Path


def samples(path):
    data = path.read_bytes()
    return struct.unpack(f"<{len(data) // 4}f", data)


def ulps(a, b):
    if a == b:
        return 0
    if math.isnan(a) or math.isnan(b):
        return math.inf
    spacing = math.ulp(struct.unpack("<f", struct.pack("<f", max(abs(a), 2.0**-126)))[0]) * 2.0**29
    return abs(a - b) / spacing


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: compare-renders.py BEFORE_DIR AFTER_DIR")
    before, after = Path(sys.argv[1]), Path(sys.argv[2])
    print(f"{'scene':36} {'max |diff|':>12} {'max ulps':>9} {'differ':>9} {'of':>9}")
    worst = 0.0
    for old in sorted(before.glob("*.f32")):
        new = after / old.name
        if not new.exists():
            print(f"{old.stem:36} missing in {after}")
            continue
        a, b = samples(old), samples(new)
        if len(a) != len(b):
            print(f"{old.stem:36} lengths differ: {len(a)} and {len(b)}")
            continue
        largest, largestUlps, differ = 0.0, 0.0, 0
        for x, y in zip(a, b):
            if x == y or (math.isnan(x) and math.isnan(y)):
                continue
            differ += 1
            largest = max(largest, abs(x - y))
            largestUlps = max(largestUlps, ulps(x, y))
        worst = max(worst, largest)
        print(f"{old.stem:36} {largest:12.3g} {largestUlps:9.3g} {differ:9d} {len(a):9d}")
    print(f"largest of all scenes: {worst:.3g}")


if __name__ == "__main__":
    main()
