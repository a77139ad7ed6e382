#!/usr/bin/env python3
"""Runs the camera preview benchmark and prints its figures at 2592 x 1944 from
the simulated colour camera: the display path against the camera library's
decode alone, painting the newest frame into a 1280 x 960 window against a
memcpy of the frame, and a real-time run's frames grabbed and shown.

    ninja -C build camera_preview_bench
    python3 bench/camera_preview_ratios.py build/bench/camera_preview_bench [repetitions]

Each time is the fastest of the repetitions (the least disturbed by other work
on the machine). The targets: display path <= 1.3 x decode, painting <= 6 x
memcpy, and in real time every frame grabbed is shown, none twice. The exit
status says whether all three hold.
"""
import json
import os
import subprocess
import sys
import tempfile

from peers import table_row


def run(binary, benchmark_filter, repetitions):
    # The results go to a file of their own: the camera library says what it
    # opens on standard output.
    with tempfile.TemporaryDirectory() as folder:
        results = os.path.join(folder, "results.json")
        args = [binary, f"--benchmark_filter={benchmark_filter}",
                f"--benchmark_out={results}", "--benchmark_out_format=json"]
        if repetitions:
            args += [f"--benchmark_repetitions={repetitions}",
                     "--benchmark_enable_random_interleaving=true"]
        subprocess.run(args, check=True, capture_output=True, text=True)
        with open(results) as f:
            runs = json.load(f)["benchmarks"]
    return [r for r in runs if r.get("run_type") == "iteration"]


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/camera_preview_bench"
    repetitions = sys.argv[2] if len(sys.argv) > 2 else "10"
    fastest = {}
    for r in run(binary, "Decode|DisplayPath|PaintNewestFrame|MemcpyFrame", repetitions):
        name = r["run_name"]
        ms = r["real_time"] if r["time_unit"] == "ms" else r["real_time"] / 1e6
        fastest[name] = min(fastest.get(name, ms), ms)
    for name, ms in sorted(fastest.items()):
        print(f"{name:25s} {ms:8.2f} ms")
    display = fastest["BM_DisplayPath"] / fastest["BM_Decode"]
    paint = fastest["BM_PaintNewestFrame"] / fastest["BM_MemcpyFrame"]
    print(f"display path = {display:.2f} x decode (target <= 1.3)")
    print(f"painting     = {paint:.2f} x memcpy of the frame (target <= 6)")
    table_row("camera preview 2592 x 1944", "display path", display, "decode", 1.3)
    table_row("camera preview 2592 x 1944", "paint the newest frame", paint, "memcpy", 6)

    real_time = run(binary, "RealTimeRun", None)[0]
    grabbed = int(real_time["grabbed"])
    published = int(real_time["published"])
    twice = int(real_time["shown_twice"])
    dropped = int(real_time["dropped"])
    print(f"real time    : {grabbed} grabbed, {published} shown, {dropped} dropped, "
          f"{twice} shown twice, {real_time['fps']:.1f} frames/s")
    ok = (display <= 1.3 and paint <= 6 and published == grabbed and dropped == 0 and
          twice == 0)
    print("all targets met" if ok else "a target was missed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
