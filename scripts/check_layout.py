#!/usr/bin/env python3
"""Checks that every #include "room/file.h" in the source runs down the house:
a room includes its own files and those of the rooms on lower floors, never
one beside it or above it, and no room below the programs includes a
program's folder. The floors are the build's own, the list VBEPHEM_FLOORS of
the top CMakeLists.txt (a floor a quoted text of its rooms, from the ground
up). Prints each include that does not, and ends with status 1 when there is
one.

    python3 scripts/check_layout.py [SOURCE_DIR]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/[^"]+"', re.M)
FLOORS_LIST = re.compile(r'^set\(VBEPHEM_FLOORS\s+(.*?)\)', re.M | re.S)


def floors_of(top):
    """The floor of each room, from the ground up, as the build declares them."""
    with open(os.path.join(top, 'CMakeLists.txt'), encoding='utf-8') as f:
        declared = FLOORS_LIST.search(f.read())
    if not declared:
        sys.exit('the top CMakeLists.txt declares no VBEPHEM_FLOORS')
    floors = {}
    for floor, rooms in enumerate(re.findall(r'"([^"]*)"', declared.group(1))):
        for room in rooms.split():
            floors[room] = floor
    return floors


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    floors = floors_of(top)
    wrong = []
    for room, floor in floors.items():
        folder = os.path.join(top, room)
        for name in sorted(os.listdir(folder)):
            if not name.endswith(('.h', '.cpp')):
                continue
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                for included in INCLUDE.findall(f.read()):
                    if included == room:
                        continue
                    if included not in floors:
                        wrong.append(f'{room}/{name} includes {included}/, which is no room of the house')
                    elif floors[included] >= floor:
                        wrong.append(f'{room}/{name} (floor {floor}) includes {included}/ (floor {floors[included]})')
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
