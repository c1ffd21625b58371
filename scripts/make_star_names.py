#!/usr/bin/env python3
"""Writes data/star-names.csv, the other names of stars by their Hipparcos
(HIP) numbers, from the star lists of Stellarium as Debian packages them
(stellarium-data):

    python3 scripts/make_star_names.py [/usr/share/stellarium] > data/star-names.csv

Each row is one name of a star: its HIP number, the HD numbers of its
components (blank-separated), and the name as vbcatalog stores it, in ASCII:
a Bayer designation with the Greek letter as its three-letter abbreviation
and its superscript as a digit ("alf1 Cen", from stars/default/name.fab), a
Flamsteed designation ("70 Oph", the same file), a proper name of the
western sky culture (skycultures/western/star_names.fab) with its accents
taken off ("Porrima"), or the Bright Star Catalogue's number of a component
("HR 6752"). The HD and HR numbers come from stars/default/cross-id.dat.
A proper name the sky culture gives to several stars is kept for the one
that most of its sources give it to (Alcor is HIP 65477 in seven sources,
HIP 65378, Mizar, in one), or for each where as many give it to each.
Rows go by HIP number, each star's designations before its proper names
and its HR numbers last, a name written twice kept once. The data are
Stellarium's, under the GNU GPL, version 2 or later (data/star-names.txt).
"""
import csv
import os
import re
import sys
import unicodedata

GREEK = {
    'α': 'alf', 'β': 'bet', 'γ': 'gam', 'δ': 'del', 'ε': 'eps', 'ζ': 'zet', 'η': 'eta', 'θ': 'tet',
    'ι': 'iot', 'κ': 'kap', 'λ': 'lam', 'μ': 'mu', 'ν': 'nu', 'ξ': 'ksi', 'ο': 'omi', 'π': 'pi',
    'ρ': 'rho', 'σ': 'sig', 'τ': 'tau', 'υ': 'ups', 'φ': 'phi', 'χ': 'chi', 'ψ': 'psi', 'ω': 'ome',
}
FAB_LINE = re.compile(r'^\s*(\d+)\|(.*)$')
PROPER = re.compile(r'_\("(.*)"\)\s*([\d,]*)')


def ascii_text(name):
    """The name without accents, its typographic apostrophes plain."""
    name = name.replace('\u2019', "'")
    return unicodedata.normalize('NFKD', name).encode('ascii', 'ignore').decode('ascii').strip()


def designation(text):
    """A name.fab entry ("γ1_And", "22_And", "p_Oph", "61_Cyg_A") as stored
    ("gam1 And", "61 Cyg A")."""
    star, _, rest = text.strip().partition('_')
    if star and star[0] in GREEK:
        star = GREEK[star[0]] + star[1:]
    return f'{star} {rest.replace("_", " ")}'


def fab_entries(path):
    with open(path, encoding='utf-8') as f:
        for line in f:
            m = FAB_LINE.match(line)
            if m:
                yield int(m.group(1)), m.group(2)


def cross_ids(path):
    """The HD and HR numbers of each HIP star's components, in the file's
    order: {hip: ([hd, ...], [hr, ...])}."""
    numbers = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.startswith('#'):
                continue
            fields = line.rstrip('\n').split('\t')
            if not fields[0].isdigit():
                continue
            hd, hr = numbers.setdefault(int(fields[0]), ([], []))
            for column, kept in ((3, hd), (4, hr)):
                if len(fields) > column and fields[column].strip().isdigit() and fields[column].strip() not in kept:
                    kept.append(fields[column].strip())
    return numbers


def proper_names(path):
    """(hip, name) of the sky culture's proper names, each name kept for
    the stars the most of its sources (the numbers after it) give it to."""
    entries = []
    for hip, text in fab_entries(path):
        m = PROPER.search(text)
        if m and ascii_text(m.group(1)):
            sources = len([s for s in m.group(2).split(',') if s])
            entries.append((hip, ascii_text(m.group(1)), sources))
    most = {}
    for _, name, sources in entries:
        most[name] = max(most.get(name, 0), sources)
    return [(hip, name) for hip, name, sources in entries if sources == most[name]]


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/stellarium'
    names = {}
    for hip, text in fab_entries(os.path.join(top, 'stars/default/name.fab')):
        names.setdefault(hip, []).append(designation(text))
    for hip, name in proper_names(os.path.join(top, 'skycultures/western/star_names.fab')):
        names.setdefault(hip, []).append(name)
    ids = cross_ids(os.path.join(top, 'stars/default/cross-id.dat'))
    for hip, (_, hr) in ids.items():
        names.setdefault(hip, []).extend('HR ' + n for n in hr)
    out = csv.writer(sys.stdout, lineterminator='\n')
    out.writerow(['hip', 'hd', 'name'])
    for hip in sorted(names):
        seen = []
        for name in names[hip]:
            if name not in seen:
                seen.append(name)
                out.writerow([hip, ' '.join(ids.get(hip, ([], []))[0]), name])


if __name__ == '__main__':
    main()
