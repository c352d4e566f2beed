#!/usr/bin/python3
"""Makes the packed 16-bit image fixtures of tests/core/volume/Mar3xx_test.cpp
with an independent implementation of the packed difference coding: fabio's
mar345 codec (python3-fabio 0.14.0, numpy 1.24).

  tools/make_pck_fixtures.py            writes tests/data/volume/pck/
  tools/make_pck_fixtures.py --check F  decodes the stream file F (the
                                        header line followed by our packed
                                        stream of the 131 x 127 test image)
                                        with fabio and compares it with the
                                        image

The test images are made by the generator below, which the test repeats in
C++: 131 x 127 pixels (more than one block of 16384 errors) and 120 x 100
(less than one block), each with a smooth ramp, a zero band, small and medium noise, full 16-bit noise, pixels that
jump between 0x0000 and 0xFFFF and small noise around zero (negative pixels).
fabio's decoder keeps pixels in 32 bits without wrapping them to 16, so it
goes wrong where averages mix pixels on both sides of 0x7FFF/0x8000; the
images stay clear of that (the C++ tests cover it with round trips).
fabio packs the prediction errors of the whole image as one run, where the
packer here starts a new run of chunks every 16384 errors: the streams of
the smaller image are the same byte for byte, those of the larger one part
at the first block end (and both decode to the same pixels).
"""
import sys

import os

import numpy as np
from fabio.ext import mar345_IO

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixture_versions import versions_line  # noqa: E402

X, Y = 131, 127
OUT = "tests/data/volume/pck/"


def test_image(X=X, Y=Y):
    state = 12345
    pixels = []
    for i in range(X * Y):
        state = (state * 1103515245 + 12345) % (1 << 31)
        noise = state >> 16
        r, c = divmod(i, X)
        if r < 10:
            v = c * 3 + r * 5
        elif r < 20:
            v = 0
        elif r < 40:
            v = c * 7 + r + noise % 16 - 8
        elif r < 60:
            v = 1000 + noise % 200
        elif r < 80:
            v = noise * 2 + (noise & 1)
        elif r < 100:
            v = 0xFFFF if (c + r) % 2 else 0
        else:
            v = noise % 9 - 4
        pixels.append(v & 0xFFFF)
    return np.array(pixels, dtype=np.uint16).reshape(Y, X)


def main():
    img = test_image()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        raw = open(sys.argv[2], "rb").read()
        back = mar345_IO.uncompress_pck(raw, dim1=X, dim2=Y, overflowPix=0)
        same = np.array_equal(back.astype(np.uint16), img)
        print("fabio decodes the stream to the test image:", same)
        return 0 if same else 1
    sums = []
    for x, y in ((X, Y), (120, 100)):
        img = test_image(x, y)
        packed = mar345_IO.compress_pck(img)
        with open(OUT + "fabio_%dx%d.pck" % (x, y), "wb") as f:
            f.write(packed)
        back = mar345_IO.uncompress_pck(packed, dim1=x, dim2=y, overflowPix=0)
        assert np.array_equal(back.astype(np.uint16), img)
        sums.append(int(img.astype(np.int64).sum()))
    # The makers of the streams and checksums of the images, so that the test
    # can see that its generator still makes the same pixels.
    with open(OUT + "fabio_streams.txt", "w") as f:
        f.write(versions_line("fabio", "numpy") + "\n")
        f.write("# fabio_131x127.pck and fabio_120x100.pck: fabio's packed streams (with\n")
        f.write("# their header lines) of the test images of tools/make_pck_fixtures.py;\n")
        f.write("# the sums of their pixels:\n")
        f.write("%d %d\n" % tuple(sums))
    return 0


if __name__ == "__main__":
    sys.exit(main())
