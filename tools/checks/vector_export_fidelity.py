#!/usr/bin/python3
"""Vector export figures: size, time and how closely each file, rendered
back, matches the screen's picture at the same size.

Runs build/bench/VectorExport_bench under Xvfb on two cores (taskset -c 0,1),
keeping every exported file beside the screen's picture, renders the files
back (SVG with rsvg-convert, PDF with pdftoppm, EPS and PostScript with
Ghostscript) and prints, per file, its size, the export's time and the share
of pixels in which some channel differs from the screen's by more than 32.

The figure compares like with like: the screen's picture fills its faces
without anti-aliasing unless the view smooths (its anti-aliasing
preference; the plain picture the bench draws beside it tells), while
Ghostscript (-dGraphicsAlphaBits) and pdftoppm (-aaVector) anti-alias by
default. The first column renders the file back in the mode that matches the
screen's picture: without anti-aliasing (Ghostscript without alpha bits,
pdftoppm -aa no -aaVector no) where the screen's picture has none, with the
renderer's anti-aliasing where it has. The view always smooths its lines
(GL_LINE_SMOOTH), which these two renderers cannot do apart from faces: their
lines are then painted over every pixel they touch. An SVG file asks for
crisp faces and smooth lines itself, as the screen draws them, and renders so
in both columns. The second column renders with each renderer's default
mode. Threshold, size and what is compared are the same for both.
Beside each file it leaves the screen's picture and the file rendered in the
matching mode side by side (*_vs_screen.png) and where they differ
(*_differs.png, in red).

    tools/checks/vector_export_fidelity.py [build folder] [--keep folder] [--filter regex]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

import numpy as np


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    w, h = int(fields[1]), int(fields[2])
    return np.frombuffer(data[at:at + w * h * 3], dtype=np.uint8).reshape(h, w, 3)


def read_png(path):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    pix = GdkPixbuf.Pixbuf.new_from_file(path)
    w, h = pix.get_width(), pix.get_height()
    rows = np.frombuffer(pix.get_pixels(), dtype=np.uint8)
    stride, n = pix.get_rowstride(), pix.get_n_channels()
    img = np.zeros((h, w, 3), dtype=np.uint8)
    for y in range(h):
        line = rows[y * stride:y * stride + w * n].reshape(w, n)
        if n == 4:
            a = line[:, 3:4].astype(np.float64) / 255.0
            img[y] = (line[:, :3] * a + 255 * (1 - a)).round().astype(np.uint8)
        else:
            img[y] = line[:, :3]
    return img


def render_svg(path, w, h, scratch, smooth=True):
    # gl2ps asks for crisp edges on its faces and the export keeps its lines
    # smooth, as the screen draws them: rsvg-convert follows the file's own
    # hints in either mode.
    out = os.path.join(scratch, "back.png")
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", "-o", out, path],
                   check=True)
    return read_png(out)


def render_ps(path, w, h, scratch, smooth=True):
    # gl2ps gives the page the picture's size in points: at 72 dpi one point
    # is one pixel.
    out = os.path.join(scratch, "back.ppm")
    aa = ["-dTextAlphaBits=4", "-dGraphicsAlphaBits=4"] if smooth else []
    eps = ["-dEPSCrop"] if path.endswith(".eps") else []
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r72",
                    "-g%dx%d" % (w, h), "-dFIXEDMEDIA"] + eps + aa +
                   ["-sOutputFile=" + out, path], check=True)
    return read_ppm(out)


def render_pdf(path, w, h, scratch, smooth=True):
    out = os.path.join(scratch, "back")
    aa = [] if smooth else ["-aa", "no", "-aaVector", "no"]
    subprocess.run(["pdftoppm", "-r", "72", "-singlefile", "-scale-to-x", str(w),
                    "-scale-to-y", str(h)] + aa + [path, out], check=True)
    return read_ppm(out + ".ppm")


def differing(a, b):
    d = np.abs(a.astype(np.int16) - b.astype(np.int16)).max(axis=2)
    return float((d > 32).mean())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--keep", default=None)
    ap.add_argument("--filter", default="BM_VectorExport(NaCl|GarnetPolyhedra|GarnetFormats|Garnet/2/)")
    ap.add_argument("--cores", default="0,1")
    args = ap.parse_args()
    keep = args.keep or tempfile.mkdtemp(prefix="norix-vector-")
    os.makedirs(keep, exist_ok=True)
    env = dict(os.environ, NORIX_BENCH_KEEP=keep)
    bench = os.path.join(args.build, "bench", "VectorExport_bench")
    cmd = ["taskset", "-c", args.cores, "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
           bench, "--benchmark_filter=" + args.filter, "--benchmark_format=json"]
    run = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stderr)
        return 1
    report = json.loads(run.stdout)
    print("%-58s %7s %8s %6s  %s" % ("case", "MB", "seconds", "atoms",
                                      "pixels off: rendered as the screen / renderer's default"))
    types = {"3": ".svg", "1": ".pdf", "0": ".eps"}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b["name"]
        parts = name.split("/")
        if parts[0] == "BM_VectorExportNaCl":
            stem, ext = "nacl_1", types[parts[1].split(":")[-1]]
        elif parts[0] == "BM_VectorExportGarnetPolyhedra":
            stem, ext = "garnet_polyhedra_1", types[parts[1].split(":")[-1]]
        elif parts[0] == "BM_VectorExportGarnetFormats":
            stem, ext = "garnet_2", types[parts[1].split(":")[-1]]
        else:
            stem, ext = "garnet_" + parts[1], ".svg"
        file = os.path.join(keep, stem + ext)
        screen = os.path.join(keep, stem + ".screen.ppm")
        off = "-"
        plain = os.path.join(keep, stem + ".plain.ppm")
        renderers = {".svg": render_svg, ".eps": render_ps, ".ps": render_ps, ".pdf": render_pdf}
        if os.path.exists(file) and os.path.exists(screen) and ext in renderers:
            ref = read_ppm(screen)
            h, w = ref.shape[:2]
            render = renderers[ext]
            # The screen's picture is anti-aliased when it differs from the
            # one drawn without anti-aliasing.
            smoothed = os.path.exists(plain) and bool((read_ppm(plain) != ref).any())
            back = render(file, w, h, keep, smooth=smoothed)
            default = render(file, w, h, keep)
            off = "%.2f %% / %.2f %%" % (100 * differing(ref, back), 100 * differing(ref, default))
            import gi
            gi.require_version("GdkPixbuf", "2.0")
            from gi.repository import GdkPixbuf, GLib
            both = np.concatenate([ref, back], axis=1).copy()
            pb = GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(both.tobytes()),
                                                 GdkPixbuf.Colorspace.RGB, False, 8,
                                                 2 * w, h, 2 * w * 3)
            pb.savev(os.path.join(keep, stem + ext.replace(".", "_") + "_vs_screen.png"),
                     "png", [], [])
            # Where they differ: the differing pixels in red over the
            # screen's picture, faded.
            off_pixels = np.abs(ref.astype(np.int16) - back.astype(np.int16)).max(axis=2) > 32
            where = (ref // 3 + 170).astype(np.uint8)
            where[off_pixels] = (255, 0, 0)
            pd = GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(where.tobytes()),
                                                 GdkPixbuf.Colorspace.RGB, False, 8,
                                                 w, h, w * 3)
            pd.savev(os.path.join(keep, stem + ext.replace(".", "_") + "_differs.png"),
                     "png", [], [])
        elif os.path.exists(file):
            off = "(no renderer)"
        print("%-58s %7.2f %8.2f %6d  %s" % (name, b.get("MB", 0), b["real_time"] / 1000.0,
                                              int(b.get("atoms", 0)), off))
    print("files and side-by-side pictures (screen left) in", keep)
    return 0


if __name__ == "__main__":
    sys.exit(main())
