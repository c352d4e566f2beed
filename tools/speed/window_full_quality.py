#!/usr/bin/python3
"""How soon the real window shows a large scene at full quality.

Starts its own X server (Xvfb, 1280 x 1024 x 24, Mesa's software renderer),
writes rock salt of 23 x 23 x 23 conventional cells as a P 1 cell (97,336
sites; the window draws 110,453 atoms and 311,472 bonds) and opens it in
NORIX-gui pinned to two cores (taskset), with a fresh settings folder and
the start-up trace on (NORIX_TRACE_STARTUP=1: the program writes a mark on
the monotonic clock at every paint: "paint: scene" for the quick picture,
"paint: full quality" when the full-quality picture is on screen). Per run
it takes:

  first    the first "paint: scene" after start;
  full     the first "paint: full quality", counted from the first picture;
  turn     after each of a few turns (a drag across the 3D view with the
           left button, sent through the X server's test extension), the
           time from the release of the button to the next full-quality
           picture (this includes the 0.3 s the view waits to be still).

Each side runs quiet and with one busy process per core of the set (pinned
to that core), alternating run by run; the figures are medians. Then
bench/Render_bench's BM_FullQualityPass on the same cores, which draws the
view's own pass.

  /usr/bin/python3 tools/speed/window_full_quality.py [BUILD_DIR] [--runs N]
      [--turns N] [--cores 0,1] [--no-bench]

BUILD_DIR (default build/) must hold bin/NORIX-gui of a build without
sanitizers (Release for the figures). The X server runs unpinned.
"""
import argparse
import ctypes
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import large_cell_speed  # noqa: E402  (writes the rock-salt cell)
import thread_ratio as tr  # noqa: E402  (the busy load)

CELLS = 23
TITLE = "rocksalt_%d.cif - NORIX" % CELLS


class X:
    """One connection to the X server: pointer motion and buttons through
    the test extension (libXtst)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.d = self.x11.XOpenDisplay(display.encode())
        if not self.d:
            raise SystemExit("cannot open display %s" % display)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self.x11.XSync(self.d, 0)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.d, 1, 1 if down else 0, 0)
        self.x11.XSync(self.d, 0)

    def close(self):
        self.x11.XCloseDisplay(self.d)


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(r)
    return proc, ":" + number.decode().strip()


def marks(path):
    """[(monotonic seconds, name)] of the trace, in order."""
    out = []
    with open(path, errors="replace") as f:
        for line in f:
            w = line.split(None, 4)
            if len(w) == 5 and w[0] == "startup":
                out.append((float(w[1]), w[4].strip()))
    return out


def wait_mark(path, name, after, limit, child=None):
    """The time of the first mark `name` later than `after`, or None (also
    when `child` ends first)."""
    end = time.monotonic() + limit
    while time.monotonic() < end and (child is None or child.poll() is None):
        for t, n in marks(path):
            if n == name and t > after:
                return t
        time.sleep(0.01)
    return None


def canvas_centre(display):
    """The middle of the largest child window of the main window (the 3D
    view), in root coordinates."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          env=dict(os.environ, DISPLAY=display)).stdout
    best = None
    inside = False
    for line in tree.splitlines():
        if '"%s"' % TITLE in line:
            inside = True
            continue
        if inside:
            m = re.search(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)\s*$", line)
            if not m:
                continue
            w, h, ax, ay = int(m.group(1)), int(m.group(2)), int(m.group(5)), int(m.group(6))
            if best is None or w * h > best[0]:
                best = (w * h, ax + w // 2, ay + h // 2)
    return None if best is None else best[1:]


def one_run(program, cif, display, cores, turns):
    """(first s, full s, [turn s]) of one start of the program, or a failure text."""
    with tempfile.TemporaryDirectory() as home:
        os.makedirs(home + "/pref")
        env = dict(os.environ, HOME=home, NORIX_PREF=home + "/pref/", NO_AT_BRIDGE="1",
                   NORIX_TRACE_STARTUP="1", DISPLAY=display)
        err = home + "/stderr"
        with open(err, "w") as f:
            t0 = time.monotonic()
            child = subprocess.Popen(["taskset", "-c", cores, program, cif], env=env,
                                     stdout=subprocess.DEVNULL, stderr=f, cwd=home)
        try:
            first = wait_mark(err, "paint: scene", t0, 120, child)
            if first is None:
                with open(err, errors="replace") as f:
                    lines = [l.strip() for l in f if l.strip() and not l.startswith("startup ")]
                return "no picture within 120 s (%s)" % (lines[-1] if lines else "no message")
            full = wait_mark(err, "paint: full quality", first, 120)
            if full is None:
                return "no full-quality picture within 120 s"
            where = canvas_centre(display)
            times = []
            if where and turns:
                x = X(display)
                try:
                    cx, cy = where
                    for k in range(turns):
                        x.move(cx, cy)
                        x.button(True)
                        step = 6 if k % 2 == 0 else -6
                        for i in range(1, 11):
                            x.move(cx + step * i, cy + step * i // 2)
                            time.sleep(0.03)
                        x.button(False)
                        released = time.monotonic()
                        done = wait_mark(err, "paint: full quality", released, 60)
                        if done is None:
                            return "no full-quality picture within 60 s of turn %d" % (k + 1)
                        times.append(done - released)
                        time.sleep(0.2)
                finally:
                    x.close()
            return first - t0, full - first, times
        finally:
            child.send_signal(signal.SIGTERM)
            try:
                child.wait(10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()


def bench(build, cores):
    path = os.path.join(build, "bench", "Render_bench")
    if not os.path.exists(path):
        return None
    out = subprocess.run(["taskset", "-c", cores, path, "--benchmark_filter=BM_FullQualityPass/",
                          "--benchmark_format=json"], capture_output=True, text=True).stdout
    import json
    try:
        rows = json.loads(out)["benchmarks"]
    except (ValueError, KeyError):
        return None
    return rows[0]["real_time"] if rows else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--turns", type=int, default=3)
    ap.add_argument("--cores", default="0,1")
    ap.add_argument("--no-bench", action="store_true")
    args = ap.parse_args()
    program = os.path.abspath(os.path.join(args.build, "bin", "NORIX-gui"))
    if not os.path.exists(program):
        raise SystemExit("no %s" % program)
    xvfb, display = start_xvfb()
    # One connection held open, so that the server does not reset between
    # clients.
    keeper = subprocess.Popen(["xprop", "-root", "-spy"], env=dict(os.environ, DISPLAY=display),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    results = {False: ([], [], [], []), True: ([], [], [], [])}
    load_before = os.getloadavg()[0]
    try:
        with tempfile.TemporaryDirectory() as work:
            cif = os.path.join(work, "rocksalt_%d.cif" % CELLS)
            large_cell_speed.write_supercell(cif, CELLS)
            for k in range(args.runs):
                for loaded in ((False, True) if k % 2 == 0 else (True, False)):
                    with tr.busy_load(args.cores, loaded):
                        r = one_run(program, cif, display, args.cores, args.turns)
                    label = "loaded" if loaded else "quiet"
                    if isinstance(r, str):
                        print("run %d %s: %s" % (k + 1, label, r))
                        results[loaded][3].append(r)
                        continue
                    first, full, turns = r
                    results[loaded][0].append(first)
                    results[loaded][1].append(full)
                    results[loaded][2].extend(turns)
                    print("run %d %s: first picture %.2f s, full quality %.2f s after it, "
                          "after turns %s s" % (k + 1, label, first, full,
                                                " ".join("%.2f" % t for t in turns)),
                          flush=True)
    finally:
        keeper.terminate()
        keeper.wait()
        xvfb.terminate()
        xvfb.wait()
    print("rock salt %d^3 cells on cores %s (load average %.1f before, %.1f after):" %
          (CELLS, args.cores, load_before, os.getloadavg()[0]))
    for loaded in (False, True):
        first, full, turns, failed = results[loaded]
        label = "with a busy process on each core" if loaded else "quiet"
        if not full:
            print("  %s: no run finished" % label)
            continue
        print("  %s: first picture %.2f s after start; full quality %.2f s after it "
              "(median of %d, %.2f to %.2f); %.2f s after a turn (median of %d, %.2f to %.2f)%s" %
              (label, statistics.median(first), statistics.median(full), len(full), min(full),
               max(full), statistics.median(turns) if turns else float("nan"), len(turns),
               min(turns) if turns else float("nan"), max(turns) if turns else float("nan"),
               "; %d runs failed" % len(failed) if failed else ""))
    if not args.no_bench:
        ms = bench(args.build, args.cores)
        if ms is not None:
            print("  bench/Render_bench BM_FullQualityPass (the view's pass): %.0f ms" % ms)


if __name__ == "__main__":
    main()
