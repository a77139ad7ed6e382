#!/usr/bin/env python3
"""The image kit's operations side by side with ImageMagick and libvips, all
single-threaded, on the same 2592 x 1944 24-bit photograph.

    ninja -C build imagekit_ops_bench
    python3 bench/imagekit_ops_compare.py build/bench/imagekit_ops_bench [repetitions]

Our times come from the Google Benchmark binary (the operation alone: the
input already in memory, the result made and filled). The other programs are
timed as whole commands on in-memory formats (ImageMagick's .mpc cache,
libvips' .v files, both in /dev/shm); from each the time of the same program
started on the same input making nearly nothing is taken away
(`convert input null:`, `vips crop` of one pixel) and the time to map the
input file's pages (peers.peer_operation), which leaves the operation and
handing over its result. Every figure is the fastest of the repetitions. ImageMagick runs as
/usr/bin/convert with -limit thread 1, libvips with --vips-concurrency=1.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from peers import (IM, VIPS, faster_peer, magick_baseline, mapping_time, ms_text, peer_operation, table_row,
                   vips_baseline)

# name in our benchmark -> (ImageMagick operation, libvips command or None)
CASES = [
    ("BM_Resample2HalfBicubic",
     ["-filter", "Catrom", "-resize", "1296x972!"],
     ["resize", "{in}", "{out}", "0.5", "--kernel", "cubic"]),
    ("BM_Resample2DoubleBicubic",
     ["-filter", "Catrom", "-resize", "5184x3888!"],
     ["resize", "{in}", "{out}", "2", "--kernel", "cubic"]),
    ("BM_Rotate2Bilinear17",
     ["-interpolate", "Bilinear", "-filter", "Point", "+distort", "SRT", "17"],
     ["rotate", "{in}", "{out}", "17", "--interpolate", "bilinear"]),
    ("BM_Filter3x3",
     ["-morphology", "Convolve", "3x3:1,1,1,1,1,1,1,1,1", "-define", "convolve:scale=1/9"],
     ["conv", "{in}", "{out}", "{mask}", "--precision", "integer"]),
    ("BM_Median3x3",
     ["-statistic", "Median", "3x3"],
     ["rank", "{in}", "{out}", "3", "3", "4"]),
    ("BM_GrayScale",
     ["-grayscale", "Rec601Luma"],
     ["colourspace", "{in}", "{out}", "b-w"]),
]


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
        name = run["run_name"]
        times[name] = min(times.get(name, ms), ms)
    return times


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/imagekit_ops_bench"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="orvex-ops-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        bmp = os.path.join(work, "photo.bmp")
        subprocess.run([binary, f"--write-input={bmp}"], check=True)
        mpc = os.path.join(work, "photo.mpc")
        subprocess.run([IM, bmp, mpc], check=True)
        vin = os.path.join(work, "photo.v")
        vout = os.path.join(work, "out.v")
        mask = os.path.join(work, "blur.mat")
        with open(mask, "w") as f:
            f.write("3 3 9 0\n1 1 1\n1 1 1\n1 1 1\n")
        if VIPS:
            subprocess.run([VIPS, "copy", bmp, vin], check=True)

        im_base = [IM, "-limit", "thread", "1", mpc]
        im_start = magick_baseline(im_base, repetitions)
        im_read = mapping_time(os.path.join(work, "photo.cache"), repetitions)
        vips_env = dict(os.environ, VIPS_CONCURRENCY="1")
        vips_start = vips_baseline(vin, vout, repetitions, vips_env) if VIPS else None
        vips_read = mapping_time(vin, repetitions) if VIPS else None

        our = ours(binary, repetitions)
        print(f"{'operation':28s} {'orvex':>9s} {'magick':>9s} {'vips':>9s} "
              f"{'orvex/magick':>13s} {'orvex/vips':>11s}")
        for name, im_op, vips_op in CASES:
            im = peer_operation(im_base + im_op + ["null:"], im_start + im_read, repetitions)
            vp = None
            if VIPS and vips_op:
                args = [a.format(**{"in": vin, "out": vout, "mask": mask}) for a in vips_op]
                vp = peer_operation([VIPS, "--vips-concurrency=1"] + args,
                                    vips_start + vips_read, repetitions, vips_env)
            o = our.get(name)
            ratio_magick = f"{o / im:13.2f}" if im else f"{'-':>13s}"
            ratio_vips = f"{o / vp:11.2f}" if vp else f"{'-':>11s}"
            print(f"{name:28s} {o:9.1f} {ms_text(im)} {ms_text(vp)} {ratio_magick} {ratio_vips}")
            against, best = faster_peer({"vips": vp, "magick": im})
            table_row("kit operations 2592 x 1944", name, o / best, against)
        print(f"(times in ms; subtracted, the peers' start on the input: magick {im_start:.1f} ms"
              + (f", vips {vips_start:.1f} ms" if VIPS else "")
              + f"; mapping the input's pages: magick {im_read:.1f} ms"
              + (f", vips {vips_read:.1f} ms)" if VIPS else ")"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
