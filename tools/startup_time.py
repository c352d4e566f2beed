#!/usr/bin/python3
"""Time from starting NORIX-gui with a structure file to its main window
titled after that file (the title is set once the structure is read, built
and set up in the 3D view, right before the first paint).

Run it on an X display, for example a private one:

    xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 tools/startup_time.py \
        build data/examples/NaCl.cif 5

Arguments: the build folder, the file, the number of runs. Every run starts
the program with a fresh HOME and settings folder, polls the X server's
window list (xwininfo) every few milliseconds until the title appears,
then ends the program. Prints each run and the median in milliseconds.
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def wait_for_title(title, limit):
    start = time.monotonic()
    while time.monotonic() - start < limit:
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
        if '"%s"' % title in tree:
            return True
        time.sleep(0.003)
    return False


def one_run(program, path):
    title = os.path.basename(path) + " - NORIX"
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, NORIX_PREF=home + "/pref/", NO_AT_BRIDGE="1")
        os.makedirs(home + "/pref")
        t0 = time.monotonic()
        child = subprocess.Popen([program, path], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        found = wait_for_title(title, 60)
        elapsed = (time.monotonic() - t0) * 1000
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
    return elapsed if found else None


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    path = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "data/examples/NaCl.cif")
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    program = os.path.join(build, "bin", "NORIX-gui")
    times = []
    for i in range(runs):
        ms = one_run(program, path)
        print("run %d: %s" % (i + 1, "no window" if ms is None else "%.0f ms" % ms))
        if ms is not None:
            times.append(ms)
    if times:
        print("median: %.0f ms over %d runs (%s)" % (statistics.median(times), len(times),
                                                    os.path.basename(path)))


if __name__ == "__main__":
    main()
