#!/usr/bin/python3
"""Two or more commands run in turn, each in a fresh process, with a pause
before every run, and their elapsed and processor times compared.

The pause lets the memory the last run freed go back to the host of a
virtual machine, as it does between the runs of cif_write_speed.py (whose
Python side takes several seconds): each run then touches fresh memory,
which on such machines costs much of a large build's time. The order of
the commands turns round from round to round.

  /usr/bin/python3 tools/speed/paired_runs.py 'COMMAND A' 'COMMAND B' [...]
      [--runs N] [--pause SECONDS]

Each command is run by the shell. Prints, per command, the median and the
least elapsed time and the median processor time, and for every command
after the first the median of its elapsed time over the first one's, round
by round.
"""
import argparse
import os
import statistics
import subprocess
import time


def run(command):
    """Elapsed and processor seconds of one run."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(command, shell=True, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s failed" % command)
    return time.perf_counter() - t0, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("commands", nargs="+")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--pause", type=float, default=3.0)
    args = parser.parse_args()
    if len(args.commands) < 2:
        raise SystemExit("give two commands or more")
    results = [[] for _ in args.commands]
    for r in range(args.runs):
        order = list(range(len(args.commands)))
        if r % 2:
            order.reverse()
        for k in order:
            time.sleep(args.pause)
            results[k].append(run(args.commands[k]))
    med = statistics.median
    for k, command in enumerate(args.commands):
        res = results[k]
        print("%d  elapsed median %.3f s, least %.3f s; processor median %.3f s  %s"
              % (k, med(w for w, _ in res), min(w for w, _ in res), med(c for _, c in res), command))
    for k in range(1, len(args.commands)):
        print("%d / 0 elapsed, median over the rounds: %.3f"
              % (k, med(results[k][i][0] / results[0][i][0] for i in range(args.runs))))


if __name__ == "__main__":
    main()
