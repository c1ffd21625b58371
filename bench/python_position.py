#!/usr/bin/env python3
"""vborbit.position of 10^6 epochs against its peers, in paired rounds: the
numpy peer (bench/peers/position_numpy.py, the textbook method on the whole
array in double), and vborbit ephem's CSV of the same epochs, written to
/dev/null and read back into numpy arrays (what a script does without the
module).

    /usr/bin/python3 bench/python_position.py [BUILD_DIR [ROUNDS]]

Each comparison is three pairings of ROUNDS rounds (default 5); a round runs
both, taking turns at going first. The table gives the median time of each
and, per pairing, the median of the rounds' ratios (module / peer): the
median of the three and their spread. The machine may be shared: only the
ratios count. Needs numpy (Debian: python3-numpy) and the module built."""
import io
import os
import statistics
import subprocess
import sys
import time

import numpy as np

build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
sys.path[:0] = [os.path.join(build, "python"), os.path.join(os.path.dirname(os.path.realpath(__file__)), "peers")]
import vborbit  # noqa: E402
from position_numpy import position  # noqa: E402

ELEMENTS = (10, 2000, 0.5, 1, 30, 40, 50)
VBORBIT = [os.path.join(build, "vborbit"), "ephem", "--elements", ",".join(map(str, ELEMENTS)), "--from", "1900",
           "--to", "2099.9998", "--step", "0.0002", "--format", "csv", "--equinox", "orbit"]
ORBIT = vborbit.Orbit(**dict(zip(("P", "T0", "e", "a", "i", "node", "omega"), ELEMENTS)))


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def program_csv():
    subprocess.run(VBORBIT, stdout=subprocess.DEVNULL, check=True)


def program_csv_read():
    out = subprocess.run(VBORBIT, stdout=subprocess.PIPE, check=True).stdout
    table = np.loadtxt(io.BytesIO(out), delimiter=",", skiprows=1)
    return table[:, 1], table[:, 2]  # ρ and θ


def compare(name, ours, peer):
    ratios, ours_times, peer_times = [], [], []
    for _ in range(3):
        pairing = []
        for k in range(rounds):
            if k % 2 == 0:
                a, b = timed(ours), timed(peer)
            else:
                b, a = timed(peer), timed(ours)
            ours_times.append(a)
            peer_times.append(b)
            pairing.append(a / b)
        ratios.append(statistics.median(pairing))
    print(f"{name:<44} {statistics.median(ours_times) * 1e3:9.1f} ms {statistics.median(peer_times) * 1e3:9.1f} ms"
          f" {statistics.median(ratios):7.3f} ({min(ratios):.3f} to {max(ratios):.3f})")


# The epochs are the program's (--from 1900 --to 2099.9998 --step 0.0002),
# and the module's values at them the program's: checked once before timing.
TABLE = np.loadtxt(io.BytesIO(subprocess.run(VBORBIT, stdout=subprocess.PIPE, check=True).stdout), delimiter=",",
                   skiprows=1)
EPOCHS = TABLE[:, 0]
rho, theta = vborbit.position(ORBIT, EPOCHS, equinox="orbit")
assert len(EPOCHS) == 10**6 and rho.tolist() == TABLE[:, 1].tolist() and theta.tolist() == TABLE[:, 2].tolist()

print(f"{'10^6 epochs, e = 0.5: module against':<44} {'module':>12} {'peer':>12} {'ratio (spread)':>8}")
compare("numpy peer, one thread", lambda: vborbit.position(ORBIT, EPOCHS, equinox="orbit", threads=1),
        lambda: position(*ELEMENTS, EPOCHS))
compare(f"numpy peer, {os.sched_getaffinity(0).__len__()} threads (the default)",
        lambda: vborbit.position(ORBIT, EPOCHS, equinox="orbit"), lambda: position(*ELEMENTS, EPOCHS))
compare("vborbit ephem --format csv > /dev/null", lambda: vborbit.position(ORBIT, EPOCHS, equinox="orbit"),
        program_csv)
compare("vborbit ephem's CSV read by numpy.loadtxt", lambda: vborbit.position(ORBIT, EPOCHS, equinox="orbit"),
        program_csv_read)
