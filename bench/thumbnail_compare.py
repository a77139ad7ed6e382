#!/usr/bin/env python3
"""The start page's thumbnails against vipsthumbnail, single-threaded, on the
same files in the same run, and the folder tree against a synchronous listing.

    ninja -C build thumbnail_bench
    python3 bench/thumbnail_compare.py build/bench/thumbnail_bench [repetitions]

Per file: our thumbnail of a 2592 x 1944 JPEG (quality 90) into the 200 x 180
box on one thread, over 100 such files; vipsthumbnail --size 200x180
--vips-concurrency=1 on the same files, its per-file time being the run over
all N files minus the run over one file, over N - 1 (so its start-up does not
count). Goal: ours / vips <= 1.0.

First thumbnail: from the list's SetFolder to the first thumbnail shown (the
list's worker threads), against vips' per-file time. Goal <= 2.

Folder tree: the user-interface thread's time of opening a folder of 10000
subfolders against a synchronous QDir listing of it. Goal <= 0.1. The time
that thread spends until every child has arrived (adding the rows the model's
thread listed) is given too.

Every figure is the fastest of the repetitions (3 unless given).
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from peers import table_row

VIPSTHUMBNAIL = shutil.which("vipsthumbnail")


def fastest_wall(command, repetitions):
    best = None
    for _ in range(repetitions):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = (time.perf_counter() - start) * 1000.0
        best = wall if best is None else min(best, wall)
    return best


def ours(binary, folder, repetitions):
    out = subprocess.run(
        [binary, folder, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}"],
        check=True, capture_output=True, text=True).stdout
    times, counters = {}, {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[run["time_unit"]]
        name = run["run_name"]
        ms = run["real_time"] * unit
        times[name] = min(times.get(name, ms), ms)
        if "ui_thread_ms" in run:
            counters["ui_thread_ms"] = min(counters.get("ui_thread_ms", run["ui_thread_ms"]),
                                           run["ui_thread_ms"])
    return times, counters


def vips_per_file(photos, out, repetitions):
    files = sorted(glob.glob(os.path.join(photos, "*.jpg")))
    command = [VIPSTHUMBNAIL, "--size", "200x180", "--vips-concurrency=1",
               "-o", os.path.join(out, "%s.v")]
    all_files = fastest_wall(command + files, repetitions)
    one_file = fastest_wall(command + files[:1], repetitions)
    return (all_files - one_file) / (len(files) - 1), all_files, one_file, len(files)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/thumbnail_bench"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="orvex-thumbs-", dir=shm)
    try:
        subprocess.run([binary, "--make-files", work], check=True, stdout=subprocess.DEVNULL)
        times, counters = ours(binary, work, repetitions)
        per_file = times["BM_ThumbnailPerFile/iterations:100"]
        first = times["BM_FirstThumbnailShown/iterations:10/real_time"]
        expand = times["BM_ExpandHugeFolder/iterations:3/real_time"]
        listing = times["BM_QDirListing/iterations:3"]

        print(f"{'thumbnail of a 2592x1944 JPEG (ms)':<40}{'ours':>9}{'vips':>9}{'ratio':>8}  goal")
        if VIPSTHUMBNAIL:
            out = os.path.join(work, "vips")
            os.makedirs(out)
            vips, all_files, one_file, n = vips_per_file(os.path.join(work, "photos"), out,
                                                         repetitions)
            print(f"{'per file, one thread':<40}{per_file:9.2f}{vips:9.2f}"
                  f"{per_file / vips:8.2f}  <= 1.0")
            print(f"{'SetFolder to the first one shown':<40}{first:9.2f}{vips:9.2f}"
                  f"{first / vips:8.2f}  <= 2")
            print(f"  (vips: {n} files {all_files:.1f} ms, 1 file {one_file:.1f} ms)")
            table_row("thumbnails", "per file, one thread", per_file / vips, "vipsthumbnail", 1.0)
            table_row("thumbnails", "first one shown", first / vips, "vipsthumbnail", 2)
        else:
            print(f"{'per file, one thread':<40}{per_file:9.2f}{'-':>9}")
            print(f"{'SetFolder to the first one shown':<40}{first:9.2f}{'-':>9}")
            print("  (vipsthumbnail is not installed: scripts/deps.sh installs libvips-tools)")

        print()
        print(f"{'folder of 10000 subfolders (ms)':<40}{'tree':>9}{'QDir':>9}{'ratio':>8}  goal")
        print(f"{'opening it, user-interface thread':<40}{expand:9.3f}{listing:9.2f}"
              f"{expand / listing:8.3f}  <= 0.1")
        table_row("folder tree", "10000 subfolders opened", expand / listing, "QDir listing", 0.1)
        ui = counters.get("ui_thread_ms")
        if ui is not None:
            print(f"{'  until every child is there':<40}{ui:9.2f}{listing:9.2f}{ui / listing:8.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
