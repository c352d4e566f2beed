"""Helpers of the speed scripts: one program timed on one thread and on n
threads, each on the same n cores (taskset), quiet and with every one of
those cores busy with other work.

The one-thread side sets OMP_NUM_THREADS=1 (the library then uses one thread
wherever it could use more); the n-thread side leaves the choice to the
program, which takes the cores its affinity allows. The two sides alternate
within a pair of runs, the first of each pair changing from pair to pair, so
that a machine that grows busier slows both alike. The figures reported are
medians over the pairs and the ratio of those medians.

The load, when asked for, is one busy process per core of the set, pinned to
that core: every core the program may use is then shared with other work.
"""
import contextlib
import os
import statistics
import subprocess

# Core sets of the measurements: 1, 2 and 6 cores, at the top end of the
# machine (the lower cores take most of the system's own work).
def core_sets(counts=(1, 2, 6)):
    top = os.cpu_count() or 1
    sets = []
    for n in counts:
        if n <= top:
            sets.append("%d-%d" % (top - n, top - 1) if n > 1 else "%d" % (top - 1))
    return sets


def core_count(cores):
    n = 0
    for part in cores.split(","):
        a, _, b = part.partition("-")
        n += int(b) - int(a) + 1 if b else 1
    return n


def core_list(cores):
    out = []
    for part in cores.split(","):
        a, _, b = part.partition("-")
        out.extend(range(int(a), int(b) + 1) if b else [int(a)])
    return out


@contextlib.contextmanager
def busy_load(cores, on=True):
    """One busy process per core of `cores` (a taskset list) while inside."""
    procs = []
    try:
        if on:
            for c in core_list(cores):
                procs.append(subprocess.Popen(
                    ["taskset", "-c", str(c), "/bin/sh", "-c", "while :; do :; done"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        yield
    finally:
        for p in procs:
            p.kill()
        for p in procs:
            p.wait()


def thread_env(base, one_thread):
    env = dict(base if base is not None else os.environ)
    for key in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS"):
        env.pop(key, None)
    if one_thread:
        env["OMP_NUM_THREADS"] = "1"
    return env


def pairs(measure, runs):
    """measure(one_thread) -> seconds, called in `runs` alternating pairs.
    Returns (list of one-thread times, list of n-thread times)."""
    one, many = [], []
    for k in range(runs):
        order = (True, False) if k % 2 == 0 else (False, True)
        for single in order:
            (one if single else many).append(measure(single))
    return one, many


def summary(one, many):
    """(median one thread, median n threads, ratio of the medians)."""
    a, b = statistics.median(one), statistics.median(many)
    return a, b, (b / a if a > 0 else float("nan"))


def load_average():
    return "%.1f %.1f %.1f" % os.getloadavg()
