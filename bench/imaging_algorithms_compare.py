#!/usr/bin/env python3
"""The program's own image algorithms side by side with ImageMagick, single-
threaded, on the same 2592 x 1944 24-bit photograph, and FFT2's row and column
passes beside FFTW's two-dimensional transform.

    ninja -C build imaging_algorithms_bench
    python3 bench/imaging_algorithms_compare.py build/bench/imaging_algorithms_bench [repetitions]

Our times come from the Google Benchmark binary (the operation alone; Decrease
Bpp includes building the octree palette). ImageMagick runs as /usr/bin/convert
with -limit thread 1 on its in-memory .mpc cache in /dev/shm; each command's
time minus the time of the same command without the operation (read and write
only) is the operation's time. Every figure is the fastest of the repetitions.
The FFTW figures come from the benchmark binary too (an FFTW_MEASURE plan made
before the timing).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from peers import IM, table_row

# name in our benchmark -> (ImageMagick arguments after the input, inputs, goal)
# Inputs "photo" is the photograph, "channels" its three RGB channels.
CASES = [
    ("BM_DecreaseBpp256/0", ["+dither", "-colors", "256"], "photo", 0.5),
    ("BM_DecreaseBpp256/1", ["-dither", "FloydSteinberg", "-colors", "256"], "photo", 0.5),
    ("BM_SplitRGB", ["-separate"], "photo", 0.5),
    ("BM_SplitHSL", ["-colorspace", "HSL", "-separate"], "photo", 0.5),
    ("BM_SplitYUV", ["-colorspace", "YUV", "-separate"], "photo", 0.5),
    ("BM_SplitXYZ", ["-colorspace", "XYZ", "-separate"], "photo", 0.5),
    ("BM_SplitCMYK", ["-colorspace", "CMYK", "-separate"], "photo", 0.5),
    ("BM_Combine/0", ["-combine"], "channels", 0.5),
    ("BM_Combine/1", ["-set", "colorspace", "HSL", "-combine", "-colorspace", "sRGB"],
     "channels", 0.5),
]

# Ours against FFTW: (our benchmark, FFTW's, goal)
FOURIER = [(f"BM_Fft2Passes/{w}/{h}", f"BM_FftwDft2d/{w}/{h}", 1.3)
           for w, h in ((1009, 1013), (2591, 1943), (1024, 1024), (2592, 1944), (2048, 2048))]
FOURIER.append(("BM_Fft2PassesRadix2/2048/2048", "BM_FftwDft2d/2048/2048", None))


def fastest(command, repetitions):
    best = None
    for _ in range(repetitions):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        elapsed = (time.perf_counter() - start) * 1000.0
        best = elapsed if best is None else min(best, elapsed)
    return best


def ours(binary, repetitions):
    out = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, text=True).stdout
    times = {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        ms = run["real_time"] if run["time_unit"] == "ms" else run["real_time"] / 1e6
        name = run["run_name"].split("/iterations:")[0]
        times[name] = min(times.get(name, ms), ms)
    return times


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/imaging_algorithms_bench"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="orvex-algorithms-",
                            dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        bmp = os.path.join(work, "photo.bmp")
        subprocess.run([binary, f"--write-input={bmp}"], check=True)
        photo = os.path.join(work, "photo.mpc")
        subprocess.run([IM, bmp, photo], check=True)
        channels = []
        for i, name in enumerate("rgb"):
            path = os.path.join(work, f"{name}.mpc")
            subprocess.run([IM, bmp, "-channel", "RGB"[i], "-separate", path], check=True)
            channels.append(path)
        inputs = {"photo": [photo], "channels": channels}

        base = {key: [IM, "-limit", "thread", "1"] + paths for key, paths in inputs.items()}
        io = {key: fastest(command + ["null:"], repetitions) for key, command in base.items()}

        our = ours(binary, repetitions)
        print(f"{'operation':30s} {'orvex':>9s} {'magick':>9s} {'ratio':>7s} {'goal':>6s}")
        for name, op, source, goal in CASES:
            im = fastest(base[source] + op + ["null:"], repetitions) - io[source]
            o = our[name]
            print(f"{name:30s} {o:9.1f} {im:9.1f} {o / im:7.2f} {goal:6.2f}")
            table_row("algorithms 2592 x 1944", name, o / im, "magick", goal)
        print(f"(times in ms; read and write subtracted: photo {io['photo']:.1f} ms, "
              f"channels {io['channels']:.1f} ms)")
        print()
        print(f"{'transform passes':30s} {'orvex':>9s} {'fftw':>9s} {'ratio':>7s} {'goal':>6s}")
        for name, fftw, goal in FOURIER:
            o = our[name]
            f = our[fftw]
            goal_text = f"{goal:6.2f}" if goal else f"{'-':>6s}"
            print(f"{name:30s} {o:9.1f} {f:9.1f} {o / f:7.2f} {goal_text}")
            table_row("Fourier transform", name, o / f, "FFTW", goal)
        print(f"(octree palette alone {our['BM_OctreePalette']:.1f} ms; the same mapping through "
              f"the kit's linear search {our['BM_DecreaseBpp256KitSearch']:.1f} ms)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
