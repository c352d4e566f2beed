#!/usr/bin/python3
"""Makes the image-plate file fixtures of tests/core/volume/Mar3xx_test.cpp
with fabio (python3-fabio 0.14.0, numpy 1.24), an independent reader and
writer of these files.

  tools/make_plate_fixtures.py     writes tests/data/volume/pck/plate_*.mar

An image-plate file is a 4096-byte header (16 binary words of 4 bytes: 1234
as the byte-order mark, the image side, the number of pixels above 16 bits,
the format, the mode, the pixel count, pixel length and height in um,
wavelength x 1e6, distance x 1e3, ...; then text lines), the records of the
pixels above 16 bits (pixel number from 1 and value, two words each, in
records of eight such pairs), the line "CCP4 packed image, X: nnnn, Y: nnnn"
and the packed stream of the 16-bit pixels.

plate_le_96.mar: fabio's own writer, little-endian words, a 96 x 96 image
(the test image of tools/make_pck_fixtures.py) with no high pixel.
plate_be_high.mar: big-endian words, the same generator at 64 x 64 with 11
pixels above 16 bits (two records of eight pairs, the second padded); the
header and the high-pixel records are fabio's (`binary_header`,
`ascii_header`, `_high_intensity_pixel_records`), the stream is fabio's packer
on the image with those pixels held at 65535. fabio reads both files back to
the full image (high pixels included), which the script checks.
plate_expected.txt: per file the header values as fabio reads them, the
high pixels, and the sum of the 16-bit pixels as the test decodes them.
"""
import os
import sys

import numpy as np

from fabio.mar345image import Mar345Image
from fabio.compression import compPCK

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixture_versions import versions_line  # noqa: E402
from make_pck_fixtures import test_image  # noqa: E402

OUT = "tests/data/volume/pck/"

HIGH = [(3, 5, 70000), (3, 6, 65536), (10, 10, 1 << 20), (20, 0, 99999),
        (20, 63, 123456), (31, 31, 65537), (40, 2, 200000), (41, 2, 300000),
        (50, 50, 4000000), (63, 0, 70001), (63, 63, 65540)]


def header_values(path):
    img = Mar345Image().read(path)
    h = img.header
    return img, (h["NumPixels"], h["NumHigh"], h["PixelLength"], h["PixelHeight"],
                 h["Wavelength"], h["Distance"])


def main():
    rows = []
    # Little-endian, written by fabio as it stands.
    data = test_image(96, 96).astype(np.uint32)
    img = Mar345Image(data=data, header={"PIXEL_LENGTH": 150, "PIXEL_HEIGHT": 150,
                                         "WAVELENGTH": 0.7093, "DISTANCE": 120.5})
    img.swap_needed = not np.little_endian
    name = OUT + "plate_le_96.mar"
    img.write(name)
    back, values = header_values(name)
    assert np.array_equal(back.data.astype(np.uint32), data)
    rows.append(("plate_le_96.mar", 96, 96, values, [], int(data.sum())))

    # Big-endian with high pixels.
    data = test_image(64, 64).astype(np.uint32)
    for r, c, v in HIGH:
        data[r, c] = v
    img = Mar345Image(data=data, header={"PIXEL_LENGTH": 100, "PIXEL_HEIGHT": 100,
                                         "WAVELENGTH": 1.5406, "DISTANCE": 250})
    img.swap_needed = np.little_endian
    binary = img.binary_header()
    text = img.ascii_header("\n", 4096 - len(binary)).encode("ASCII")
    records = img._high_intensity_pixel_records()
    held = np.minimum(data, 65535)
    name = OUT + "plate_be_high.mar"
    with open(name, "wb") as f:
        f.write(binary + text + records + compPCK(held))
    back, values = header_values(name)
    assert np.array_equal(back.data.astype(np.uint32), data)
    high = sorted((r * 64 + c, v) for r, c, v in HIGH)
    rows.append(("plate_be_high.mar", 64, 64, values, high, int(held.sum())))

    with open(OUT + "plate_expected.txt", "w") as f:
        f.write(versions_line("fabio", "numpy") + "\n")
        f.write("# file X Y pixels nhigh pixel-length pixel-height wavelength distance\n")
        f.write("# sum-of-16-bit-pixels, then one line per high pixel: index-from-0 value\n")
        for name, x, y, v, high, total in rows:
            f.write("%s %d %d %s %d %g %g %g %g %d %d\n" % (
                name, x, y, v[0], v[1], v[2], v[3], v[4], v[5], total, len(high)))
            for i, value in high:
                f.write("%d %d\n" % (i, value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
