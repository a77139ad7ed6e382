#!/usr/bin/env python3
"""Runs the frame pipeline benchmark and prints the three times that matter
and their ratios: our full decode against swscale's bare Bayer conversion and
against a memcpy of the output frame.

    ninja -C build image_pipeline_bench
    python3 bench/image_pipeline_ratios.py build/bench/image_pipeline_bench [repetitions]

Each time is the fastest of the repetitions (the least disturbed by other work
on the machine); repetitions are interleaved across the benchmarks so that a
busy moment does not favour one of them.
"""
import json
import subprocess
import sys

from peers import table_row


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/image_pipeline_bench"
    repetitions = sys.argv[2] if len(sys.argv) > 2 else "15"
    out = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true",
         "--benchmark_filter=FullDecode|Swscale|Memcpy"],
        check=True, capture_output=True, text=True).stdout
    fastest = {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name = run["run_name"]
        ms = run["real_time"] if run["time_unit"] == "ms" else run["real_time"] / 1e6
        fastest[name] = min(fastest.get(name, ms), ms)
    for name, ms in sorted(fastest.items()):
        print(f"{name:55s} {ms:7.2f} ms")
    peer = next(v for k, v in fastest.items() if "to_bgr24" in k)
    floor = next(v for k, v in fastest.items() if "Memcpy" in k)
    for name, ms in sorted(fastest.items()):
        if "FullDecode" in name:
            print(f"{name}: {ms / peer:.2f} x swscale bayer_rggb8->bgr24, "
                  f"{ms / floor:.2f} x memcpy")
            table_row("frame pipeline", name, ms / peer, "swscale Bayer")


if __name__ == "__main__":
    main()
