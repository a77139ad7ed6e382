#!/usr/bin/env python3
"""Rotation and resampling of an 8000 x 8000 24-bit picture side by side with
libvips and ImageMagick, all single-threaded, in the same run.

    ninja -C build transform_bench
    python3 bench/transform_compare.py build/bench/transform_bench [repetitions]

Our times come from the Google Benchmark binary (the operation alone: the
input already in memory, the result picture made and filled). libvips runs
with --vips-concurrency=1 on its .v file in /dev/shm, writing the result to a
.v file there; ImageMagick as /usr/bin/convert -limit thread 1 on its .mpc
cache in /dev/shm, writing to null: (with the memory to hold the pictures, see
peers.py). From each peer's command the time of the same program started on
the same input making nearly nothing (`vips crop` of one pixel, `convert input
null:`) and the time to map the input file's pages are taken away
(peers.peer_operation): what remains is the operation and handing over its
result, the same work as ours. Every figure is the fastest of the repetitions.
Goal: ours <= 1.0 x the faster of the two.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from peers import (IM, VIPS, faster_peer, magick_baseline, mapping_time, magick_environment, ms_text,
                   peer_operation, table_row, vips_baseline, vips_environment)

SIDE = 8000

# name in our benchmark -> (ImageMagick operation, libvips command)
CASES = [
    ("BM_Rotate30/bilinear:1",
     ["-interpolate", "Bilinear", "-filter", "Point", "+distort", "SRT", "30"],
     ["rotate", "{in}", "{out}", "30", "--interpolate", "bilinear"]),
    ("BM_Rotate30/bilinear:0",
     ["-interpolate", "Nearest", "-filter", "Point", "+distort", "SRT", "30"],
     ["rotate", "{in}", "{out}", "30", "--interpolate", "nearest"]),
    ("BM_Resample/percent:50/bilinear:1",
     ["-filter", "Triangle", "-resize", f"{SIDE // 2}x{SIDE // 2}!"],
     ["resize", "{in}", "{out}", "0.5", "--kernel", "linear"]),
    ("BM_Resample/percent:200/bilinear:1",
     ["-filter", "Triangle", "-resize", f"{SIDE * 2}x{SIDE * 2}!"],
     ["resize", "{in}", "{out}", "2", "--kernel", "linear"]),
    ("BM_Resample/percent:50/bilinear:0",
     ["-filter", "Point", "-resize", f"{SIDE // 2}x{SIDE // 2}!"],
     ["resize", "{in}", "{out}", "0.5", "--kernel", "nearest"]),
    ("BM_Resample/percent:200/bilinear:0",
     ["-filter", "Point", "-resize", f"{SIDE * 2}x{SIDE * 2}!"],
     ["resize", "{in}", "{out}", "2", "--kernel", "nearest"]),
]


def ours(binary, repetitions):
    out = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}"],
        check=True, capture_output=True, text=True).stdout
    times = {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        ms = run["real_time"] if run["time_unit"] == "ms" else run["real_time"] / 1e6
        name = run["run_name"]
        times[name] = min(times.get(name, ms), ms)
    return times


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/transform_bench"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="orvex-transform-",
                            dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        bmp = os.path.join(work, "picture.bmp")
        subprocess.run([binary, f"--write-input={bmp}"], check=True)
        im_env = magick_environment(work)
        mpc = os.path.join(work, "picture.mpc")
        subprocess.run([IM, bmp, mpc], check=True, env=im_env)
        vin = os.path.join(work, "picture.v")
        vout = os.path.join(work, "out.v")
        vips_env = vips_environment()
        if VIPS:
            subprocess.run([VIPS, "copy", bmp, vin], check=True)
        os.remove(bmp)

        im_base = [IM, "-limit", "thread", "1", mpc]
        im_start = magick_baseline(im_base, repetitions, im_env)
        im_read = mapping_time(os.path.join(work, "picture.cache"), repetitions)
        vips_start = vips_baseline(vin, vout, repetitions, vips_env) if VIPS else None
        vips_read = mapping_time(vin, repetitions) if VIPS else None

        our = ours(binary, repetitions)
        print(f"{'8000 x 8000 (ms)':36s} {'orvex':>9s} {'vips':>9s} {'magick':>9s} "
              f"{'ratio':>7s}  goal <= 1.0 x the faster")
        for name, im_op, vips_op in CASES:
            im = peer_operation(im_base + im_op + ["null:"], im_start + im_read, repetitions,
                                im_env)
            vp = None
            if VIPS:
                args = [a.format(**{"in": vin, "out": vout}) for a in vips_op]
                vp = peer_operation([VIPS, "--vips-concurrency=1"] + args,
                                    vips_start + vips_read, repetitions, vips_env)
            o = our[name]
            against, best = faster_peer({"vips": vp, "magick": im})
            print(f"{name:36s} {o:9.1f} {ms_text(vp)} {ms_text(im)} {o / best:7.2f}")
            table_row("8000 x 8000 picture", name, o / best, against, 1.0)
        print(f"(subtracted, the peers' start on the input: magick {im_start:.1f} ms"
              + (f", vips {vips_start:.1f} ms" if VIPS else "")
              + f"; mapping the input's pages: magick {im_read:.1f} ms"
              + (f", vips {vips_read:.1f} ms)" if VIPS else ")"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
