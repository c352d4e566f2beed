#!/usr/bin/python3
"""The window program's start under address-space limits, many times over.

Starts its own X server (Xvfb, 1280 x 1024 x 24, Mesa's software renderer)
and runs NORIX-gui on rock salt under `prlimit --as=LIMIT` (setrlimit
RLIMIT_AS for the program's process alone, as the MemoryLimit test does),
each run with a fresh settings folder and the start-up trace on
(NORIX_TRACE_STARTUP=1), several runs side by side and, if asked, with busy
processes loading the processors. A run counts as

  started   its trace reported "start-up done" (the run is then ended);
  ended     it ended by itself within the time allowed: its status, or the
            signal that ended it, and whether NORIX's own "Not enough memory"
            line is in its output (standard output and error together, as
            the test reads them);
  hung      it was still running after the time allowed: gdb is attached
            ("thread apply all bt") and the backtraces are kept, with the
            run's output, in the output folder; then it is killed.

  /usr/bin/python3 tools/checks/start_under_limits.py [--build build]
      [--from 296] [--to 312] [--step 1] [--extra 490,580] [--runs 10]
      [--parallel 6] [--load 4] [--timeout 10] [--out DIR] [--no-gdb]

Limits are in MB (2^20 bytes). The figures: one line per limit with the
runs, the starts, each status seen and the hangs, then every hang and every
run that ended by a signal or without NORIX's line. The exit status is 1
when a run hung or ended by a signal, else 0. BUILD must hold bin/NORIX-gui
of a build without sanitizers (they reserve more address space than any
limit allows).
"""
import argparse
import collections
import os
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MB = 1 << 20
OWN_LINE = "Not enough memory"


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    deadline = time.time() + 30
    while not number.endswith(b"\n") and time.time() < deadline:
        ready, _, _ = select.select([r], [], [], 1)
        if ready:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
    os.close(r)
    if not number.strip().isdigit():
        proc.kill()
        raise SystemExit("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def backtraces(pid):
    try:
        return subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                              capture_output=True, text=True, timeout=120).stdout
    except (OSError, subprocess.TimeoutExpired) as e:
        return "gdb failed: %s\n" % e


def one_run(args, display, work, limit_mb, index):
    pref = tempfile.mkdtemp(prefix="pref-", dir=work)
    env = dict(os.environ, DISPLAY=display, NORIX_PREF=pref + "/", HOME=pref,
               NORIX_TRACE_STARTUP="1", LIBGL_ALWAYS_SOFTWARE="1", GDK_BACKEND="x11",
               NO_AT_BRIDGE="1", XDG_RUNTIME_DIR=pref, OPENBLAS_NUM_THREADS="",
               GOTO_NUM_THREADS="")
    program = os.path.join(args.build, "bin", "NORIX-gui")
    salt = os.path.join(ROOT, "data", "examples", "NaCl.cif")
    # prlimit sets the limit and executes the program in its own process:
    # the pid is the program's.
    proc = subprocess.Popen(["prlimit", "--as=%d" % (limit_mb * MB), program, salt], env=env,
                            cwd=pref, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    err = b""
    started = False
    deadline = time.time() + args.timeout
    fd = proc.stdout.fileno()
    while not started and time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if not ready:
            continue
        chunk = os.read(fd, 65536)
        if not chunk:
            break
        err += chunk
        started = b" start-up done\n" in err
    result = {"limit": limit_mb, "index": index, "started": started, "hung": False}
    if started:
        proc.kill()
        proc.wait()
    else:
        try:
            proc.wait(timeout=max(0.0, deadline - time.time()))
        except subprocess.TimeoutExpired:
            result["hung"] = True
            result["bt"] = "" if args.no_gdb else backtraces(proc.pid)
            proc.kill()
            proc.wait()
        # What came after the end, or before the kill.
        while True:
            ready, _, _ = select.select([fd], [], [], 0.1)
            chunk = os.read(fd, 65536) if ready else b""
            if not chunk:
                break
            err += chunk
    proc.stdout.close()
    text = err.decode(errors="replace")
    result["err"] = text
    result["code"] = proc.returncode
    result["own"] = OWN_LINE in text
    subprocess.run(["rm", "-rf", pref])
    return result


def describe(r):
    if r["started"]:
        return "started"
    if r["hung"]:
        return "hung"
    if r["code"] < 0:
        return "signal %s" % signal.Signals(-r["code"]).name
    return "status %d%s" % (r["code"], "" if r["own"] else " without NORIX's line")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--from", dest="low", type=int, default=296)
    p.add_argument("--to", dest="high", type=int, default=312)
    p.add_argument("--step", type=int, default=1)
    p.add_argument("--extra", default="490,580", help="further limits (MB), comma-separated")
    p.add_argument("--runs", type=int, default=10, help="runs at each limit")
    p.add_argument("--parallel", type=int, default=6, help="runs side by side")
    p.add_argument("--load", type=int, default=0, help="busy processes beside the runs")
    p.add_argument("--timeout", type=float, default=10.0, help="seconds a run may take")
    p.add_argument("--out", default=None, help="folder for the hangs' records")
    p.add_argument("--no-gdb", action="store_true")
    args = p.parse_args()

    limits = list(range(args.low, args.high + 1, args.step))
    limits += [int(x) for x in args.extra.split(",") if x.strip()]
    out = args.out or tempfile.mkdtemp(prefix="start-under-limits-")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="start-under-limits-work-")
    xvfb, display = start_xvfb()
    burners = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
               for _ in range(args.load)]
    lock = threading.Lock()
    done = [0]
    total = len(limits) * args.runs
    results = []
    try:
        jobs = [(mb, i) for i in range(args.runs) for mb in limits]

        def run(job):
            r = one_run(args, display, work, *job)
            with lock:
                done[0] += 1
                if r["hung"] or (not r["started"] and r["code"] < 0):
                    print("  %d MB run %d: %s" % (r["limit"], r["index"], describe(r)),
                          flush=True)
                elif done[0] % 50 == 0:
                    print("  %d of %d runs" % (done[0], total), flush=True)
            return r

        with ThreadPoolExecutor(max_workers=args.parallel) as pool:
            results = list(pool.map(run, jobs))
    finally:
        for b in burners:
            b.kill()
            b.wait()
        xvfb.terminate()
        xvfb.wait()
        subprocess.run(["rm", "-rf", work])

    print("\n%d runs, %d side by side, %d busy processes, %.0f s allowed a run" %
          (len(results), args.parallel, args.load, args.timeout))
    print("%8s %5s %8s %5s  %s" % ("limit", "runs", "started", "hung", "ends"))
    by_limit = collections.defaultdict(list)
    for r in results:
        by_limit[r["limit"]].append(r)
    bad = []
    for mb in limits:
        rs = by_limit[mb]
        ends = collections.Counter(describe(r) for r in rs if not r["started"] and not r["hung"])
        print("%5d MB %5d %8d %5d  %s" % (
            mb, len(rs), sum(r["started"] for r in rs), sum(r["hung"] for r in rs),
            ", ".join("%s x%d" % kv for kv in sorted(ends.items()))))
        bad += [r for r in rs if not r["started"] and (r["hung"] or r["code"] < 0 or
                                                       not r["own"])]
    for r in bad:
        name = os.path.join(out, "%dMB-run%d.txt" % (r["limit"], r["index"]))
        with open(name, "w") as f:
            f.write("%s\n\n--- output ---\n%s\n" % (describe(r), r["err"]))
            if r.get("bt"):
                f.write("\n--- backtraces ---\n%s" % r["bt"])
        print("%s: %s" % (describe(r), name))
    hung = [r for r in results if r["hung"] or (not r["started"] and r["code"] < 0)]
    return 1 if hung else 0


if __name__ == "__main__":
    sys.exit(main())
