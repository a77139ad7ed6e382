#!/usr/bin/env python3
"""Runs the recording benchmark and prints, per compressor present, our
per-frame write cost for 2592 x 1944 frames of the simulated colour camera
against the same frames converted, encoded and muxed by the FFmpeg libraries
in a plain loop into an AVI in the same folder, and the real-time runs (the
simulated camera recorded at full size, 20 s per compressor): frames grabbed,
written and dropped.

    ninja -C build avi_record_bench
    python3 bench/avi_record_ratios.py build/bench/avi_record_bench [repetitions]

Each time is the fastest of the repetitions (the least disturbed by other work
on the machine); repetitions are interleaved across the benchmarks so that a
busy moment does not favour one of them. The goal is a ratio of at most 1.1
for every compressor; the exit status says whether it holds.
"""
import json
import subprocess
import sys
import tempfile

from peers import table_row

GOAL = 1.1


def run(binary, benchmark_filter, repetitions):
    # The camera drivers print to standard output: the figures go to a file.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        args = [binary, f"--benchmark_out={out.name}", "--benchmark_out_format=json",
                f"--benchmark_filter={benchmark_filter}"]
        if repetitions:
            args += [f"--benchmark_repetitions={repetitions}",
                     "--benchmark_enable_random_interleaving=true"]
        subprocess.run(args, check=True, capture_output=True, text=True)
        results = json.load(open(out.name))["benchmarks"]
    return [r for r in results if r.get("run_type") == "iteration"]


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/avi_record_bench"
    repetitions = sys.argv[2] if len(sys.argv) > 2 else "8"
    fastest = {}
    for r in run(binary, "OurWrite|PlainLoop", repetitions):
        name = r["run_name"].split("/iterations")[0]
        ms = r["real_time"] if r["time_unit"] == "ms" else r["real_time"] / 1e6
        fastest[name] = min(fastest.get(name, ms), ms)
    ok = True
    codes = sorted({name.split("/")[1] for name in fastest})
    print(f"{'compressor':10s} {'ours ms':>9s} {'plain ms':>9s} {'ratio':>6s}")
    for code in codes:
        ours = fastest.get(f"BM_OurWrite/{code}")
        plain = fastest.get(f"BM_PlainLoop/{code}")
        if ours is None or plain is None:
            continue
        ratio = ours / plain
        ok = ok and ratio <= GOAL
        print(f"{code:10s} {ours:9.2f} {plain:9.2f} {ratio:6.2f}")
        table_row("AVI recording 2592 x 1944", code, ratio, "FFmpeg loop", GOAL)
    print(f"goal: every ratio <= {GOAL}")

    real_time = run(binary, "RealTimeRun", None)
    for r in real_time:
        code = r["run_name"].split("/")[1]
        print(f"real time {code:5s}: {int(r['grabbed'])} grabbed, {int(r['written'])} written, "
              f"{int(r['dropped'])} dropped in {r['seconds']:.1f} s "
              f"({r['fps']:.1f} frames/s measured)")
    print("goal met" if ok else "goal missed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
