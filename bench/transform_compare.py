#!/usr/bin/env python3
"""Rotation and resampling of an 8000 x 8000 24-bit picture side by side with
libvips and ImageMagick, all single-threaded, in the same run.

    ninja -C build transform_bench
    python3 bench/transform_compare.py build/bench/transform_bench [repetitions]

Our times come from the Google Benchmark binary (the operation alone: the
result picture made and filled). libvips runs with --vips-concurrency=1 on
its .v files in /dev/shm, writing the result to a .v file there; ImageMagick
as /usr/bin/convert -limit thread 1 on its .mpc cache in /dev/shm, writing to
null: (with the memory to hold the pictures, see peers.py). From each command
the time of reading its input is taken away: `vips avg` of the input for
libvips, `convert input null:` for ImageMagick. Every figure is the fastest of
the repetitions. Goal: ours <= 1.0 x the faster of the two.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from peers import IM, VIPS, fastest, magick_environment, table_row, vips_environment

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
        im_io = fastest(im_base + ["null:"], repetitions, im_env)
        vips_io = None
        if VIPS:
            vips_io = fastest([VIPS, "--vips-concurrency=1", "avg", vin], repetitions, vips_env)

        our = ours(binary, repetitions)
        print(f"{'8000 x 8000 (ms)':36s} {'orvex':>9s} {'vips':>9s} {'magick':>9s} "
              f"{'ratio':>7s}  goal <= 1.0 x the faster")
        for name, im_op, vips_op in CASES:
            im = fastest(im_base + im_op + ["null:"], repetitions, im_env) - im_io
            vp = None
            if VIPS:
                args = [a.format(**{"in": vin, "out": vout}) for a in vips_op]
                vp = fastest([VIPS, "--vips-concurrency=1"] + args, repetitions, vips_env) - vips_io
                os.remove(vout)
            o = our[name]
            best = min(t for t in (im, vp) if t is not None)
            vp_text = f"{vp:9.1f}" if vp is not None else f"{'-':>9s}"
            print(f"{name:36s} {o:9.1f} {vp_text} {im:9.1f} {o / best:7.2f}")
            table_row("8000 x 8000 picture", name, o / best,
                      "vips" if vp is not None and vp <= im else "magick", 1.0)
        print(f"(reading the input subtracted: magick {im_io:.1f} ms"
              + (f", vips {vips_io:.1f} ms)" if vips_io else ")"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
