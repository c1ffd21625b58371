#!/usr/bin/env python3
"""scripts/check_layout.py takes the floors of the house from the build's
own list (VBEPHEM_FLOORS in the top CMakeLists.txt): on a small tree of two
rooms it finds the include that runs up, and none once the list puts the
rooms the other way round.

    python3 tests/layout_floors_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

script = os.path.join(sys.argv[1], 'scripts', 'check_layout.py')


def check(floors):
    with tempfile.TemporaryDirectory() as top:
        with open(os.path.join(top, 'CMakeLists.txt'), 'w') as f:
            f.write('project(x)\nset(VBEPHEM_FLOORS\n' + ''.join('  "%s"\n' % floor for floor in floors) + ')\n')
        for room, text in [('low', '#include "high/b.h"\n'), ('high', '#include "text/c.h"\n'), ('text', '')]:
            os.mkdir(os.path.join(top, room))
            with open(os.path.join(top, room, 'a.h'), 'w') as f:
                f.write(text)
        done = subprocess.run([sys.executable, script, top], capture_output=True, text=True)
        return done.returncode, done.stdout


cases = [
    (['text', 'low', 'high'], (1, 'low/a.h (floor 1) includes high/ (floor 2)\n')),
    (['text', 'high', 'low'], (0, '')),
]
failed = False
for floors, expected in cases:
    got = check(floors)
    if got != expected:
        print('floors', floors, 'gave', got, 'not', expected)
        failed = True
# Two rooms on one floor include nothing of each other.
got = check(['text', 'low high'])
if got != (1, 'low/a.h (floor 1) includes high/ (floor 1)\n'):
    print('rooms beside each other gave', got)
    failed = True
sys.exit(1 if failed else 0)
