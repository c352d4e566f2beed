#!/usr/bin/python3
"""Time from starting NORIX-gui with a structure file to the structure on
screen.

Run it on an X display, for example a private one:

    xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 tools/speed/startup_time.py \
        build data/examples/NaCl.cif 5

Arguments: the build folder, the file, the number of runs; with --marks
also the median time of every start-up mark (see below), with the processor
time the GUI thread and the whole process had used by then.

Every run starts the program with a fresh HOME and settings folder and the
start-up trace switched on (NORIX_TRACE_STARTUP=1: the program writes time
marks on the monotonic clock to standard error). Two times are taken:
- "title": the X server's window list (xwininfo) shows the main window
  titled after the file; the title is set once the structure is read, built
  and set up in the 3D view;
- "shown": the program's mark of the first paint of the 3D view that draws
  the structure (the picture is on screen once that paint has swapped).
The program is then ended. Prints each run, the medians in milliseconds and
the load average before and after (figures on a busy machine say little).

One X connection is held open for the whole measurement. Without one, the
X server resets each time its last client (a window-list query between two
polls) disconnects; a program that connects during such a reset is turned
away ("Unable to initialize GTK+") and would count as a start-up that never
showed its window. A program that ends before its window appears is
reported with its exit status and the last line it wrote.
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

POLL = 0.005


def marks_of(err_path, t0):
    """The program's start-up marks: name -> (seconds since t0, GUI-thread
    processor seconds, process processor seconds), the first of each name."""
    marks = {}
    with open(err_path, errors="replace") as f:
        for line in f:
            w = line.split(None, 4)
            if len(w) == 5 and w[0] == "startup":
                marks.setdefault(w[4].strip(), (float(w[1]) - t0, float(w[2]), float(w[3])))
    return marks


def last_line(err_path):
    with open(err_path, errors="replace") as f:
        lines = [l.strip() for l in f if l.strip() and not l.startswith("startup ")]
    return lines[-1] if lines else ""


def one_run(program, path, limit=60):
    """Returns (title seconds or None, marks, failure text or None)."""
    title = os.path.basename(path) + " - NORIX"
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, NORIX_PREF=home + "/pref/", NO_AT_BRIDGE="1",
                   NORIX_TRACE_STARTUP="1")
        os.makedirs(home + "/pref")
        err_path = home + "/stderr"
        with open(err_path, "w") as err:
            t0 = time.monotonic()
            child = subprocess.Popen([program, path], env=env, stdout=subprocess.DEVNULL,
                                     stderr=err)
            seen = None
            while time.monotonic() - t0 < limit and child.poll() is None:
                tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                                      text=True).stdout
                if '"%s"' % title in tree:
                    seen = time.monotonic() - t0
                    break
                time.sleep(POLL)
            # The first paint of the structure follows the title closely.
            end = time.monotonic() + 10
            while seen is not None and time.monotonic() < end and child.poll() is None:
                if "paint: scene" in marks_of(err_path, t0):
                    break
                time.sleep(POLL)
            status = child.poll()
            if status is None:
                child.send_signal(signal.SIGTERM)
                try:
                    child.wait(10)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
        failure = None
        if seen is None:
            failure = ("no window within %d s" % limit if status is None else
                       "exited with status %d: %s" % (status, last_line(err_path)))
        return seen, marks_of(err_path, t0), failure


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    show_marks = "--marks" in sys.argv[1:]
    build = args[0] if len(args) > 0 else "build"
    path = os.path.abspath(args[1] if len(args) > 1 else "data/examples/NaCl.cif")
    runs = int(args[2]) if len(args) > 2 else 5
    program = os.path.join(build, "bin", "NORIX-gui")
    keeper = subprocess.Popen(["xprop", "-root", "-spy"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    load_before = os.getloadavg()[0]
    titles, shown, all_marks = [], [], {}
    try:
        for i in range(runs):
            seen, marks, failure = one_run(program, path)
            paint = marks.get("paint: scene", (None,))[0]
            if failure:
                print("run %d: %s" % (i + 1, failure))
                continue
            titles.append(seen * 1000)
            if paint is not None:
                shown.append(paint * 1000)
            for k, v in marks.items():
                all_marks.setdefault(k, []).append([x * 1000 for x in v])
            print("run %d: title %.0f ms, shown %s" %
                  (i + 1, seen * 1000, "%.0f ms" % (paint * 1000) if paint is not None else "?"))
    finally:
        keeper.terminate()
        keeper.wait()
    name = os.path.basename(path)
    if titles:
        print("median: title %.0f ms over %d runs (%s)" % (statistics.median(titles), len(titles),
                                                          name))
    if shown:
        print("median: shown %.0f ms over %d runs (%s)" % (statistics.median(shown), len(shown),
                                                          name))
    print("load average: %.1f before, %.1f after" % (load_before, os.getloadavg()[0]))
    if show_marks:
        print("medians in ms: clock, GUI-thread processor time, process processor time")
        for k, v in sorted(all_marks.items(),
                           key=lambda kv: statistics.median([x[0] for x in kv[1]])):
            print("%8.0f %8.0f %8.0f  %s" %
                  tuple([statistics.median([x[i] for x in v]) for i in range(3)] + [k]))


if __name__ == "__main__":
    main()
