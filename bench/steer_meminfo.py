#!/usr/bin/env python3
"""Writes a meminfo text into FILE, which bench/compare.sh mounts over
/proc/meminfo in a mount namespace of its own, so every program it runs reads
the same steered memory.

Usage: steer_meminfo.py FILE REGIME
  idle   one reading, written once: nothing changes
  title  every 50 ms the available amount moves by 1 MiB while the load stays
         at 50 %: the title in MB changes at every 100 ms tick, the bar never
  bar    every 50 ms the load moves by half a percent between 30 % and 70 %:
         the bar moves by one percent at every tick (and the title with it)

The text keeps one length and is written in place with one pwrite, so a
reader's pread on a descriptor it keeps open sees one whole reading.
"""
import os
import sys
import time

TOTAL_KB = 16_000_000
PERIOD_S = 0.05


def text(available_kb):
    return (f"MemTotal:       {TOTAL_KB:9d} kB\n"
            f"MemFree:        {available_kb:9d} kB\n"
            f"MemAvailable:   {available_kb:9d} kB\n"
            f"Buffers:        {0:9d} kB\n"
            f"Cached:         {0:9d} kB\n"
            f"SwapTotal:      {0:9d} kB\n"
            f"SwapFree:       {0:9d} kB\n").encode()


def readings(regime):
    if regime == "title":
        # 7,900,000 kB and up to 9 MiB more: 50 % in every case.
        step = 0
        while True:
            yield 7_900_000 + (step % 10) * 1024
            step += 1
    # 30.0 % .. 70.0 % and back, in half-percent steps.
    halves = list(range(60, 141)) + list(range(139, 60, -1))
    step = 0
    while True:
        yield TOTAL_KB - TOTAL_KB * halves[step % len(halves)] // 200
        step += 1


def main():
    path, regime = sys.argv[1], sys.argv[2]
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
    if regime == "idle":
        os.pwrite(fd, text(7_900_000), 0)
        return
    due = time.monotonic()
    for available in readings(regime):
        os.pwrite(fd, text(available), 0)
        due += PERIOD_S
        time.sleep(max(0.0, due - time.monotonic()))


if __name__ == "__main__":
    main()
