"""What the Python timing scripts share: cases timed in interleaved rounds against a plain baseline,
so that every case and its baseline see the same machine, and one line per case with its ratio."""

import argparse
import os
import statistics
import sys
import time


def arguments(description, **defaults):
    """The scripts' options: --rounds and the sizes each script names, with their defaults."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--rounds", type=int, default=3, help="interleaved rounds (default 3)")
    for name, value in defaults.items():
        parser.add_argument("--" + name.replace("_", "-"), type=type(value), default=value)
    return parser.parse_args()


def compare(baseline, cases, rounds, units=1):
    """Times baseline and every case once per round, in turn, after one untimed warm-up of each;
    prints each case's median time per unit and its median ratio over the baseline's time in the
    same round, then answers {name: median ratio}."""
    everything = {"baseline: " + baseline[0]: baseline[1], **cases}
    for run in everything.values():
        run()
    seconds = {name: [] for name in everything}
    for _ in range(rounds):
        for name, run in everything.items():
            start = time.perf_counter()
            run()
            seconds[name].append(time.perf_counter() - start)
    base = seconds["baseline: " + baseline[0]]
    ratios = {}
    print(f"load average {' '.join(f'{x:.2f}' for x in os.getloadavg())}, {rounds} rounds, medians")
    for name, times in seconds.items():
        ratio = statistics.median(t / b for t, b in zip(times, base))
        line = f"  {name:<58} {statistics.median(times) / units * 1e3:9.3f} ms"
        if name in cases:
            ratios[name] = ratio
            line += f"   ratio {ratio:.2f}"
        print(line)
    sys.stdout.flush()
    return ratios
