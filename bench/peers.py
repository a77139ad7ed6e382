"""What the comparison scripts share: the other programs they run, how they
are timed, and the ratio table that bench/run_all.sh gathers from them.

ImageMagick runs as /usr/bin/convert (another convert may come first on PATH)
under a resource policy of its own: the system's policy keeps ImageMagick to
256 MiB of memory and 128 megapixels, so a big picture would go to a disk
cache (or be refused) while our program and libvips work in memory.
"""
import mmap
import os
import shutil
import subprocess
import time

IM = "/usr/bin/convert"
VIPS = shutil.which("vips")

_POLICY = """<?xml version="1.0" encoding="UTF-8"?>
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="disk" value="16GiB"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
</policymap>
"""


def magick_environment(folder):
    """The environment to run ImageMagick in: its policy from folder."""
    with open(os.path.join(folder, "policy.xml"), "w") as f:
        f.write(_POLICY)
    return dict(os.environ, MAGICK_CONFIGURE_PATH=folder)


def vips_environment():
    return dict(os.environ, VIPS_CONCURRENCY="1")


def fastest(command, repetitions, env=None):
    """The fastest wall time of the command, in ms."""
    best = None
    for _ in range(repetitions):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=env)
        elapsed = (time.perf_counter() - start) * 1000.0
        best = elapsed if best is None else min(best, elapsed)
    return best


def peer_operation(command, baseline, repetitions, env=None):
    """A peer's time for the operation alone, in ms: the fastest run of the
    whole command less baseline, which is the fastest run of the same program
    started on the same input making nearly nothing (see the *_baseline
    commands) plus the time to map the input's pages (mapping_time). What is
    left is the operation and handing over its result, which is what our
    benchmarks time (the input already in memory, the result made and filled).
    None when that is lost in the noise of starting the program, so that no
    ratio is taken against a figure at or below zero."""
    whole = fastest(command, repetitions, env)
    left = whole - baseline
    return left if left > max(1.0, 0.02 * baseline) else None


def mapping_time(path, repetitions):
    """The fastest time, in ms, to map a file of /dev/shm and touch each of its
    pages: what a peer pays to read an input that stays in the page cache
    (libvips maps its .v files, ImageMagick its pixel cache), and what our
    benchmarks, which hold their input in memory already, do not pay. An
    operation that skips rows (nearest-pixel shrinking) reads less, so
    subtracting this errs against us there, never for us."""
    size = os.path.getsize(path)
    best = None
    with open(path, "rb") as f:
        for _ in range(repetitions):
            start = time.perf_counter()
            with mmap.mmap(f.fileno(), size, prot=mmap.PROT_READ) as m:
                for offset in range(0, size, mmap.PAGESIZE):
                    m[offset]
            elapsed = (time.perf_counter() - start) * 1000.0
            best = elapsed if best is None else min(best, elapsed)
    return best


def vips_baseline(vin, vout, repetitions, env=None):
    """libvips started on the .v input, writing one pixel of it."""
    return fastest([VIPS, "--vips-concurrency=1", "crop", vin, vout, "0", "0", "1", "1"],
                   repetitions, env)


def magick_baseline(im_base, repetitions, env=None):
    """ImageMagick started on its .mpc input, writing to null: (it reads no
    pixels for that)."""
    return fastest(im_base + ["null:"], repetitions, env)


def faster_peer(times):
    """(name, ms) of the fastest measured peer in {name: ms or None}, or
    ("unmeasured", nan) when none could be measured."""
    measured = [(ms, name) for name, ms in times.items() if ms is not None]
    if not measured:
        return "unmeasured", float("nan")
    ms, name = min(measured)
    return name, ms


def ms_text(ms, width=9):
    return f"{ms:{width}.1f}" if ms is not None else f"{'-':>{width}s}"


def table_row(area, case, ratio, against, goal=None):
    """One row of the ratio table, in the form bench/run_all.sh gathers: our
    time over the peer's (or over the goal's time, against being that goal),
    and the largest ratio the goal allows (None: no goal, only the figure)."""
    goal_text = f"{goal:g}" if goal is not None else "-"
    print(f"ratio-table\t{area}\t{case}\t{ratio:.2f}\t{against}\t{goal_text}", flush=True)


def print_table(logs):
    """The ratio table from the rows the comparisons printed into the logs:
    each row with its goal and whether the figure meets it."""
    rows = []
    for path in logs:
        with open(path, errors="replace") as f:
            rows += [line.rstrip("\n").split("\t")[1:] for line in f
                     if line.startswith("ratio-table\t")]
    area_width = max([len("area")] + [len(r[0]) for r in rows])
    case_width = max([len("case")] + [len(r[1]) for r in rows])
    print(f"{'area':<{area_width}}  {'case':<{case_width}}  {'ratio':>7}  "
          f"{'against':<14}{'goal':>6}  met")
    missed = 0
    for area, case, ratio, against, goal in rows:
        met = "" if goal == "-" else ("yes" if float(ratio) <= float(goal) else "NO")
        missed += met == "NO"
        goal_text = "-" if goal == "-" else f"<= {goal}"
        print(f"{area:<{area_width}}  {case:<{case_width}}  {ratio:>7}  "
              f"{against:<14}{goal_text:>6}  {met}")
    print(f"{len(rows)} rows, {missed} goals missed")
    return missed


if __name__ == "__main__":
    import sys
    sys.exit(1 if print_table(sys.argv[1:]) else 0)
