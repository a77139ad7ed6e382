#!/usr/bin/env python3
"""Runs the video-device conversion benchmark and prints each time and the
ratios that matter: YUYV ours / libswscale, MJPEG ours / tjDecompress2, and
each against a memcpy of the output frame; also how far our YUYV result is
from swscale's (in levels) and our MJPEG result from TurboJPEG's.

    ninja -C build video_device_convert_bench
    python3 bench/video_device_ratios.py build/bench/video_device_convert_bench [repetitions]

Each time is the fastest of the repetitions (the least disturbed by other work
on the machine); repetitions are interleaved across the benchmarks so that a
busy moment does not favour one of them.
"""
import json
import subprocess
import sys

from peers import table_row


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/video_device_convert_bench"
    repetitions = sys.argv[2] if len(sys.argv) > 2 else "15"
    out = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, text=True).stdout
    fastest = {}
    counters = {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name = run["run_name"]
        ms = run["real_time"] if run["time_unit"] == "ms" else run["real_time"] / 1e6
        fastest[name] = min(fastest.get(name, ms), ms)
        for key in ("max_level_difference", "vector_unit"):
            if key in run:
                counters.setdefault(name, {})[key] = int(run[key])
    for name, ms in sorted(fastest.items()):
        print(f"{name:35s} {ms:7.3f} ms")
    floor = fastest["BM_Memcpy"]
    yuyv = fastest["BM_YuyvToBgr_Ours"] / fastest["BM_YuyvToBgr_Swscale"]
    mjpeg = fastest["BM_MjpegToBgr_Ours"] / fastest["BM_MjpegToBgr_TjDecompress2"]
    print(f"YUYV  ours / swscale       {yuyv:.2f} x (goal <= 1.0; "
          f"{fastest['BM_YuyvToBgr_Ours'] / floor:.1f} x memcpy; "
          f"max difference {counters['BM_YuyvToBgr_Ours']['max_level_difference']} levels, "
          f"vector unit {'on' if counters['BM_YuyvToBgr_Ours']['vector_unit'] else 'off'})")
    print(f"MJPEG ours / tjDecompress2 {mjpeg:.2f} x (goal <= 1.1; "
          f"{fastest['BM_MjpegToBgr_Ours'] / floor:.1f} x memcpy; "
          f"max difference {counters['BM_MjpegToBgr_Ours']['max_level_difference']} levels)")
    table_row("webcam frame 1920 x 1080", "YUYV", yuyv, "swscale", 1.0)
    table_row("webcam frame 1920 x 1080", "MJPEG", mjpeg, "tjDecompress2", 1.1)


if __name__ == "__main__":
    main()
