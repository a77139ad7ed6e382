#!/usr/bin/env python3
"""Image documents against libvips and ImageMagick, single-threaded, on the
same files in the same run.

    ninja -C build document_bench
    python3 bench/document_compare.py build/bench/document_bench [repetitions]

Opening: our document reads the file and paints a 1600 x 1000 view of it for
the first time; libvips copies the file into its own format
(vips --vips-concurrency=1 copy FILE /dev/shm/x.v) and ImageMagick reads it
(/usr/bin/convert -limit thread 1 FILE null:, with the memory to hold the
picture, see peers.py). Goal: ours <= 1.0 x the faster of the two.

Painting: one frame of the 1600 x 1000 view of the 10000 x 10000 picture at
zooms 0.25, 1, 3.7 and 16, smoothing off and on, against one memcpy of the
view's bytes. Goal: <= 10 x at zoom >= 1, <= 30 x at 0.25. Each is given
for the whole view as the window shows it, scroll bars too, and for the
picture alone.

Every figure is the fastest of the repetitions. Opening is given in wall time
and in processor time (user + system): on a busy machine the second is the
steadier comparison, and all three programs run on one thread.
"""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

from peers import IM, VIPS, magick_environment, table_row, vips_environment


def fastest(command, repetitions, env=None):
    """The fastest wall time and the fastest processor time, in ms."""
    best_wall = best_cpu = None
    for _ in range(repetitions):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=env)
        wall = (time.perf_counter() - start) * 1000.0
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = ((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) * 1000.0
        best_wall = wall if best_wall is None else min(best_wall, wall)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    return best_wall, best_cpu


def ours(binary, folder, repetitions):
    out = subprocess.run(
        [binary, folder, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}"],
        check=True, capture_output=True, text=True).stdout
    times, cpu_times, counters = {}, {}, {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[run["time_unit"]]
        ms = run["real_time"] * unit
        cpu = run["cpu_time"] * unit
        name = run["run_name"]
        times[name] = min(times.get(name, ms), ms)
        cpu_times[name] = min(cpu_times.get(name, cpu), cpu)
        for key in ("bytes_per_step", "picture_bytes", "peak_rss_MB"):
            if key in run:
                counters[key] = run[key]
    return times, cpu_times, counters


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/document_bench"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="orvex-doc-", dir=shm)
    try:
        subprocess.run([binary, "--make-files", work], check=True, stdout=subprocess.DEVNULL)
        times, cpu_times, counters = ours(binary, work, repetitions)
        vips_out = os.path.join(work, "x.v")
        im_env = magick_environment(work)

        print(f"{'open + first paint (ms)':<26}{'':6}{'ours':>9}{'vips':>9}{'convert':>9}"
              f"{'ratio':>7}  goal <= 1.0")
        for name, bench in (("photo.jpg", "BM_OpenAndFirstPaint/photo_jpg"),
                            ("huge.png", "BM_OpenAndFirstPaint/huge_png")):
            path = os.path.join(work, name)
            vips = fastest([VIPS, "--vips-concurrency=1", "copy", path, vips_out],
                           repetitions, vips_environment()) if VIPS else None
            im = fastest([IM, "-limit", "thread", "1", path, "null:"], repetitions, im_env)
            for kind, index, mine in (("wall", 0, times[bench]), ("cpu", 1, cpu_times[bench])):
                others = [t[index] for t in (vips, im) if t is not None]
                vips_text = f"{vips[index]:9.1f}" if vips is not None else f"{'-':>9}"
                print(f"{name:<26}{kind:<6}{mine:9.1f}{vips_text}{im[index]:9.1f}"
                      f"{mine / min(others):7.2f}")
                faster = "vips" if vips is not None and vips[index] <= im[index] else "magick"
                table_row("open and first paint", f"{name} ({kind} time)", mine / min(others),
                          faster, 1.0)

        memcpy = times["BM_MemcpyVisible"]
        print()
        print(f"{'paint one frame (1600x1000)':<28}{'ms':>10}{'x memcpy':>10}  goal")
        print(f"{'memcpy of the view':<28}{memcpy:10.3f}")
        # The frame as the window shows it (scroll bars too), then the picture alone.
        for bench, what in (("BM_PaintFrame", ""), ("BM_PaintPicture", ", picture alone")):
            for zoom in (25, 100, 370, 1600):
                for smooth in (0, 1):
                    ms = times[f"{bench}/zoom%:{zoom}/smooth:{smooth}"]
                    goal = 30 if zoom < 100 else 10
                    label = f"zoom {zoom / 100:g}{' smooth' if smooth else ''}{what}"
                    print(f"{label:<28}{ms:10.3f}{ms / memcpy:10.1f}  <= {goal}")
                    table_row("paint a 1600 x 1000 frame of 10000 x 10000", label, ms / memcpy,
                              "memcpy", goal)

        print()
        print(f"undo step of the photo: {counters.get('bytes_per_step', 0) / 1e6:.1f} MB "
              f"(picture {counters.get('picture_bytes', 0) / 1e6:.1f} MB); "
              f"peak memory after eight steps {counters.get('peak_rss_MB', 0):.0f} MB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
