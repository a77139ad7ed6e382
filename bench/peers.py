"""What the comparison scripts share: the other programs they run, how they
are timed, and the ratio table that bench/run_all.sh gathers from them.

ImageMagick runs as /usr/bin/convert (another convert may come first on PATH)
under a resource policy of its own: the system's policy keeps ImageMagick to
256 MiB of memory and 128 megapixels, so a big picture would go to a disk
cache (or be refused) while our program and libvips work in memory.
"""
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


def table_row(area, case, ratio, against, goal):
    """One row of the ratio table (ours / the peer's time, or / the goal's),
    printed in the form bench/run_all.sh gathers."""
    print(f"ratio-table\t{area}\t{case}\t{ratio:.2f}\t{against}\t{goal}")
