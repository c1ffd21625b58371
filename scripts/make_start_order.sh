#!/usr/bin/env bash
# Lists what vborbit touches as it starts, for the linker to lay it out
# together (vborbit/start_order.txt, read by vborbit/CMakeLists.txt): the
# symbols of every function run and of every variable and table read or
# written in vborbit find and ephem of one star (as the command line names
# it alone, then with an option), a query that finds nothing and --version,
# run after run in the order each first reaches them. The functions come
# from the program run natively an instruction at a time (ptrace), as it
# runs on this processor; the variables from valgrind's trace of its loads
# and stores. After them come the AVX2, EVEX and AVX-512 variants of the C
# library's string functions named, so that those another processor takes
# as the program starts lie together too, if not with the rest. Run it again
# on a build when the start of find or ephem changes:
#
#   scripts/make_start_order.sh [BUILD_DIR] > vborbit/start_order.txt
#
# Needs valgrind (Debian: valgrind), python3 and a build of vborbit; takes
# about two minutes.
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Installed, so that vborbit finds its sample catalogue as an installed
# one does, from a folder that holds no catalogue.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
vborbit=$work/prefix/bin/vborbit
mkdir "$work/runs"
cd "$work/runs"

cat >runs <<'EOF'
find|70 Oph
ephem|70 Oph
ephem|70 Oph|ADS 5423
find|NOSUCH 1
--version
find|70 Oph|--format|csv
ephem|70 Oph|--from|2020|--to|2030|--format|csv
EOF
k=0
while IFS='|' read -r -a args; do
  valgrind --tool=lackey --trace-mem=yes --log-file="trace.$k" "$vborbit" "${args[@]}" >/dev/null 2>&1 </dev/null || true
  k=$((k + 1))
done <runs
nm -n -S --defined-only "$vborbit" >symbols

VBORBIT=$vborbit /usr/bin/python3 - <<'EOF'
import bisect
import ctypes
import os
import re

# The binary's symbols by address: [start, end, name], an unsized one
# reaching to the next symbol.
starts, rows = [], []
for line in open('symbols'):
    parts = line.split()
    if len(parts) not in (3, 4):
        continue
    address, size = int(parts[0], 16), int(parts[1], 16) if len(parts) == 4 else 0
    starts.append(address)
    rows.append([address, address + size, parts[-1], parts[-2]])
for k, row in enumerate(rows):
    if row[1] == row[0]:
        row[1] = rows[k + 1][0] if k + 1 < len(rows) else row[0] + 1

def symbol_at(address):
    k = bisect.bisect_right(starts, address) - 1
    return rows[k] if k >= 0 and address < rows[k][1] else None

# The C library's string functions by family: their variants for the
# processors of today (not the SSE ones, nor those of transactional memory).
variant = re.compile(r'^(__(?:mem|str|stp|wmem|wcs|raw)[a-z0-9]*(?:_chk)?)_(?:sse2|ssse3|sse4_1|sse4_2|sse42|avx|avx2|evex|avx512)')
modern = re.compile(r'_(?:avx|avx2|evex|evex512|avx512)(?:_|$)')
families = {}
for _, _, name, _ in rows:
    m = variant.match(name)
    if m and modern.search(name) and '_rtm' not in name:
        families.setdefault(m.group(1), []).append(name)

# A local name that several objects give large tables of (the arctangents'
# table of each variant of the mathematical functions) is left out: it
# would bring them all where the one the processor takes stays where it is.
sizes = {}
for start, end, name, kind in rows:
    if kind in 'dbr':
        sizes.setdefault(name, []).append(end - start)
crowded = {name for name, s in sizes.items() if len(s) > 1 and sum(s) > 16384}

order, seen, variants = [], set(), []
def take(name):
    if name in seen or name.startswith('.') or name in crowded:
        return
    seen.add(name)
    order.append(name)
    m = variant.match(name)
    variants.extend(families.get(m.group(1), []) if m else [])

# The program run an instruction at a time; every function it enters.
libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.restype = ctypes.c_long
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
TRACEME, PEEKUSER, SINGLESTEP = 0, 3, 9
RIP = 16 * 8  # the place of rip in struct user_regs_struct on x86-64
def run_natively(args):
    pid = os.fork()
    if pid == 0:
        libc.ptrace(TRACEME, 0, None, None)
        null = os.open(os.devnull, os.O_RDWR)
        for descriptor in (0, 1, 2):
            os.dup2(null, descriptor)
        os.execv(os.environ['VBORBIT'], ['vborbit'] + args)
    os.waitpid(pid, 0)  # stopped at the exec
    current = None
    while True:
        rip = libc.ptrace(PEEKUSER, pid, RIP, None) & 0xFFFFFFFFFFFFFFFF
        if current is None or not current[0] <= rip < current[1]:
            current = symbol_at(rip)
            if current is not None:
                take(current[2])
        libc.ptrace(SINGLESTEP, pid, None, None)
        _, status = os.waitpid(pid, 0)
        if os.WIFEXITED(status) or os.WIFSIGNALED(status):
            return

# Lackey writes " L|S|M ADDRESS,SIZE" for a load, a store or both.
access = re.compile(r'^ [LSM] ([0-9a-fA-F]+),')
for k, line in enumerate(open('runs')):
    run_natively(line.rstrip('\n').split('|'))
    last = None
    for line in open('trace.%d' % k):
        m = access.match(line)
        if m:
            symbol = symbol_at(int(m.group(1), 16))
            if symbol is not None and symbol is not last:
                take(symbol[2])
                last = symbol
for name in variants:
    take(name)
print('\n'.join(order))
EOF
