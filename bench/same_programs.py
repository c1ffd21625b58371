#!/usr/bin/env python3
"""Whether two builds of the programs (say main's and a change's) behave the
same: several hundred command lines of vbephem, vborbit and vbcatalog, each
run by both in a fresh folder, their standard output, standard error, exit
status and the files they leave compared byte for byte (each run's folder,
and each build's source tree, named alike) (PDF pictures only by
name: they carry their creation date). The catalogues are the bundled sample,
tables cut short, and, where ../shared/data/orb6 is beside the source tree,
the whole orbits file converted by the first build. Runs that depend on the
clock (now, the default epochs) are left out.

    python3 bench/same_programs.py [--json-values] [--vocabulary] OLD_BUILD NEW_BUILD

With --json-values, a standard output that is one JSON document in both
runs is compared as the values Python's json reads (members in their order,
every number as a double), not as bytes: the numbers' texts may differ.
With --vocabulary (which implies --json-values) the first build's vborbit
JSON and CSV are first turned into today's words (bench/vocabulary.py),
from a build that wrote them before vborbit named an orbit alike in every
subcommand.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

ARGS = [a for a in sys.argv[1:] if not a.startswith('--')]
VOCABULARY = '--vocabulary' in sys.argv[1:]
JSON_VALUES = VOCABULARY or '--json-values' in sys.argv[1:]
if VOCABULARY:
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import vocabulary
OLD, NEW = os.path.realpath(ARGS[0]), os.path.realpath(ARGS[1])
SRC = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
ORB6 = os.path.join(SRC, '..', 'shared', 'data', 'orb6', 'orb6orbits.txt')
HAVE_ORB6 = os.path.exists(ORB6)
DATA = tempfile.mkdtemp(prefix='same-programs')
if HAVE_ORB6:
    subprocess.run([os.path.join(OLD, 'vbcatalog'), ORB6, os.path.join(DATA, 'orb6.dbf')],
                   check=True, capture_output=True)


def source_of(build):
    """The source tree a build folder was configured from (its messages may name files there)."""
    with open(os.path.join(build, 'CMakeCache.txt'), encoding='utf-8') as cache:
        for line in cache:
            if line.startswith('vbephem_SOURCE_DIR:'):
                return line.split('=', 1)[1].strip().encode()
    return None


SOURCES = {OLD: source_of(OLD), NEW: source_of(NEW)}


def tables():
    return {'sample': os.path.join(OLD, 'dblstars.dbf'), 'orb6': os.path.join(DATA, 'orb6.dbf')}

def run(build, prog, args, table, files, env_extra=None):
    d = tempfile.mkdtemp(prefix='cmp')
    try:
        if table:
            shutil.copy(tables()[table], os.path.join(d, 'dblstars.dbf'))
        for name, content in files.items():
            with open(os.path.join(d, name), 'wb') as f:
                f.write(content)
        env = dict(os.environ)
        env.pop('VBORBIT_CATALOGUE', None)
        if env_extra: env.update(env_extra)
        args = [a.replace('@DIR', d) for a in args]
        p = subprocess.run([os.path.join(build, prog)] + args, cwd=d, capture_output=True, env=env, timeout=120)
        left = {}
        for root, _, names in os.walk(d):
            for n in names:
                path = os.path.join(root, n)
                if n.endswith('.pdf'):
                    left[os.path.relpath(path, d)] = 'pdf'  # carries its creation date
                else:
                    left[os.path.relpath(path, d)] = hashlib.md5(open(path, 'rb').read()).hexdigest()
        out = p.stdout.replace(d.encode(), b'@DIR')
        err = p.stderr.replace(d.encode(), b'@DIR')
        if SOURCES[build]:
            out, err = out.replace(SOURCES[build], b'@SRC'), err.replace(SOURCES[build], b'@SRC')
        return (p.returncode, out, err, left)
    finally:
        shutil.rmtree(d)

cut = open(os.path.join(OLD, 'dblstars.dbf'), 'rb').read()
measures = open(os.path.join(SRC, 'data/sirius-measures.csv'), 'rb').read()
# The orbit the first build fits to the measures, as its JSON, for ephem --orbit.
shutil.copy(os.path.join(SRC, 'data/sirius-measures.csv'), os.path.join(DATA, 'm.csv'))
FIT_JSON = subprocess.run([os.path.join(OLD, 'vborbit'), 'fit', 'm.csv', '--format', 'json'], cwd=DATA,
                          capture_output=True, check=True).stdout
bad_measures = b'epoch,theta,rho,note\n2000.5,100,5,a\nx,1,2,b\n2001,200,"7,q\n2002,10,-1,z\n#c\n2003.25,45,6.5,"q ""x"""\n'
orb6 = open(ORB6, 'rb').read() if HAVE_ORB6 else b''
sample_csv = open(os.path.join(SRC, 'data/sample-orbits.csv'), 'rb').read()

cases = []
def add(prog, args, table='sample', files=None, env=None):
    if table == 'orb6' and not HAVE_ORB6:
        return
    cases.append((prog, args, table, files or {}, env))

# vbephem
for a in [[], ['ADS5423'], ['ADS5423', '2020', '2030', '1'], ['ads?'], ['-h'], ['--help'], ['?'], ['1'], ['2', '1990', '2000', '2'],
          ['65537'], ['65536'], ['0'], ['$1A'], ['500'], ['ADS1234'], ['ADS12345'], ['alpha_Cen'], ['Sirius'], ['-H'], ['-h', '2040'],
          ['10', '2000', '0.5', '1', '30', '40', '50'], ['10', '2000', '0.5', '1', '30', '40', '50', '2000', '2010', '1'],
          ['10', '2000', '0.5', '1', '30', '40', '50', '2010', '2000', '1'], ['10', '2000', '0.5', '1', '30', '40', '50', '2000', '2000', '0'],
          ['10', 'x', '0.5', '1', '30', '40', '50', '2000', '2010', '1'], ['10', '2000', '1.5', '1', '30', '40', '50', '2000', '2010', '1'],
          ['0', '2000', '0.5', '1', '30', '40', '50', '2000', '2010', '1'], ['ADS5423', '2000', '2000.6', '0.2'], ['ADS5423', '2000', '2001', '1e-20'],
          ['x' * 300], ['ADS5423', '2010', '2000'], ['ADS5423', '2000', '2030', '-1'], ['STF'], [''], ['3'], ['4'], ['5'], ['6'], ['7']]:
    add('vbephem', a)
    add('vbephem', a, table=None)
add('vbephem', ['ADS5423'], table='orb6')
add('vbephem', ['STF2272AB'], table='orb6')
for n in ['1', '100', '2000', '2077', '2078']:
    add('vbephem', [n, '1990', '2030', '0.5'], table='orb6')
for keep in [0, 10, 31, 40, 100, 300, 500, 700, len(cut) - 1]:
    add('vbephem', ['ADS5423'], table=None, files={'dblstars.dbf': cut[:keep]})
    add('vbephem', ['2'], table=None, files={'dblstars.dbf': cut[:keep]})
    add('vborbit', ['find', 'sirius', '--catalogue', 'dblstars.dbf'], table=None, files={'dblstars.dbf': cut[:keep]})
    add('vborbit', ['ephem', '--record', '3', '--catalogue', 'dblstars.dbf'], table=None, files={'dblstars.dbf': cut[:keep]})

# vborbit
for a in [['--help'], ['--version'], [], ['nosuch'], ['find', '--help'], ['ephem', '--help'], ['resid', '--help'], ['plot', '--help'],
          ['find', '70 oph'], ['find', 'sirius'], ['find', 'ADS 5423'], ['find', 'stf'], ['find', '--record', '2'], ['find', '--record', '0'],
          ['find', '--record', '0x2'], ['find', 'x', '--record', '2'], ['find'], ['find', 'nothing here'],
          ['ephem', 'ADS 5423', '--from', '2026', '--to', '2036', '--step', '0.5', '--format', 'csv'],
          ['ephem', 'ADS 5423', '--from', '2026', '--to', '2036', '--step', '0.5'],
          ['ephem', 'ADS 5423', '--from', '2026', '--to', '2036', '--step', '0.5', '--format', 'json'],
          ['ephem', 'ADS 5423', '--at', '2026-03-20T22:30', '--at', '2027.5', '--equinox', 'date'],
          ['ephem', 'ADS 5423', '--at', '2026-03-20T22:30+01:00'], ['ephem', 'ADS 5423', '--at', '20260320'],
          ['ephem', 'ADS 5423', '--from', '2026', '--to', '2020'], ['ephem', 'ADS 5423', '--step', '0'], ['ephem', 'ADS 5423', '--step', 'inf'],
          ['ephem', 'ADS 5423', '--from', '0', '--to', '2000000', '--step', '1'], ['ephem', 'ADS 5423', '--at', '2026', '--from', '2020'],
          ['ephem', '--record', '1', '--from', '2000', '--to', '2001', '--step', '0.1', '--format', 'json', '--equinox', 'date'],
          ['ephem', 'ADS 5423', '--format', 'xml'], ['ephem', 'ADS 5423', '--equinox', 'b1950'],
          ['resid', 'ADS5423', 'm.csv'], ['resid', 'ADS5423', 'm.csv', '--format', 'csv'], ['resid', 'ADS5423', 'm.csv', '--format', 'json'],
          ['resid', 'ADS5423', 'm.csv', '--equinox', 'orbit'], ['resid', 'ADS5423', 'bad.csv'], ['resid', 'ADS5423', 'bad.csv', '--format', 'json'],
          ['resid', 'm.csv'], ['resid', '--record', '1', 'm.csv'], ['resid', 'ADS5423'], ['resid', 'ADS5423', 'missing.csv'],
          ['plot', 'ADS5423', '--mark', '2027', '--from', '1990', '--to', '2040'], ['plot', 'ADS5423', '-o', 'x.png', '--size', '300', '--mark', '2027', '--from', '1995', '--to', '2045'],
          ['plot', 'ADS5423', '--measures', 'm.csv', '--mark', '2027', '--from', '1995', '--to', '2045', '-o', 'm.svg'],
          ['plot', 'ADS5423', '--measures', 'm.csv', '--equinox', 'orbit', '--mark', '2030', '--from', '1995', '--to', '2045'],
          ['plot', 'ADS5423', '--measures', 'bad.csv', '--mark', '2027'], ['plot', 'ADS5423', '-o', 'x.gif'], ['plot', 'ADS5423', '--size', '10'],
          ['plot', 'ADS5423', '--from', '2030', '--to', '2020'], ['plot', '--record', '2', '--mark', '2020', '--from', '2000', '--to', '2010'],
          ['plot', 'ADS5423', '-o', 'x.pdf', '--mark', '2020', '--from', '2000', '--to', '2050'], ['plot', 'alpha cen', '--mark', '2021', '--from', '2000', '--to', '2080'],
          ['find', 'sirius', '--catalogue', 'nowhere.dbf'], ['find', 'sirius', '--catalogue', '.'],
          ['find', 'sirius', '--catalogue', 'm.csv']]:
    add('vborbit', a, files={'m.csv': measures, 'bad.csv': bad_measures})
add('vborbit', ['find', 'sirius'], table=None, env={'VBORBIT_CATALOGUE': '/nonexistent'})
for q in ['STF 2272', 'stf2272AB', '00063+5826AB', 'STF 3062', 'STF 1196AB', 'xi UMa', 'HD 48915', 'HIP 32349', 'alpha', 'BU', 'ADS 1', '14396-6050']:
    add('vborbit', ['find', q], table='orb6')
    add('vborbit', ['ephem', q, '--from', '1990', '--to', '2030', '--step', '0.25', '--equinox', 'date', '--format', 'csv'], table='orb6')
    add('vborbit', ['ephem', q, '--from', '1990', '--to', '2030', '--step', '2.5', '--format', 'json'], table='orb6')
for r in range(1, 2078, 37):
    add('vborbit', ['ephem', '--record', str(r), '--from', '1900', '--to', '2100', '--step', '0.5', '--equinox', 'date'], table='orb6')
    add('vborbit', ['ephem', '--record', str(r), '--from', '1900', '--to', '2100', '--step', '0.5', '--format', 'csv'], table='orb6')
    add('vborbit', ['resid', '--record', str(r), 'm.csv', '--format', 'json'], table='orb6', files={'m.csv': measures})
    add('vborbit', ['plot', '--record', str(r), '--mark', '2020', '--from', '1990', '--to', '2030', '--measures', 'm.csv', '-o', 'p.svg'],
        table='orb6', files={'m.csv': measures})

# vborbit fit, ephem of a fitted orbit and plan (a night given: no clock)
few = b'epoch,theta,rho\n2000,10,1\n2001,20,1\n2002,30,1\n'
for a in [['fit', 'm.csv'], ['fit', 'm.csv', '--format', 'csv'], ['fit', 'm.csv', '--format', 'json'],
          ['fit', 'm.csv', '--loss', 'huber', '--format', 'json'], ['fit', 'm.csv', '--loss', 'cauchy'],
          ['fit', 'm.csv', '--flips', 'leave-out', '--outliers', 'keep', '--format', 'csv'],
          ['fit', 'm.csv', 'ADS5423'], ['fit', 'm.csv', 'ADS5423', '--format', 'json'],
          ['fit', 'm.csv', '--elements', '50,1994.5,0.59,7.5,136,45,149'], ['fit', 'm.csv', '--period', '40:60'],
          ['fit', 'm.csv', '--period', '1:2'], ['fit', 'few.csv'], ['fit', 'bad.csv'],
          ['fit', 'm.csv', 'ADS5423', '--catalogue-row', 'row.csv', '--plot', 'fit.svg'],
          ['fit', 'm.csv', '--catalogue-row', 'row.csv'],
          ['ephem', '--orbit', 'fit.json', '--at', '2026', '--at', '2030'],
          ['ephem', '--orbit', 'fit.json', '--from', '2000', '--to', '2010', '--errors', '--format', 'csv'],
          ['ephem', '--orbit', 'fit.json', '--from', '2000', '--to', '2010', '--errors', '--format', 'json'],
          ['ephem', '--orbit', 'fit.json', '--at', '2026', '--format', 'json'],
          ['ephem', '--orbit', 'm.csv', '--at', '2026'],
          ['ephem', '--record', '1', '--at', '2026', '--errors', '--format', 'json'],
          ['ephem', 'ADS 5423', '--at', '2026', '--errors'],
          ['plan', '--site', '49.91,14.78,500', '--night', '2026-12-25'],
          ['plan', '--site', '49.91,14.78,500', '--night', '2026-12-25', '--format', 'csv', '--sort', 'rho'],
          ['plan', '--site', '49.91,14.78,500', '--night', '2026-12-25', '--format', 'json', '--all-orbits'],
          ['plan', '--site', '-33.9,18.4', '--from', '2026-06-01T18:00', '--to', '2026-06-02T04:00', '--format', 'json'],
          ['plan', '--site', '49.91,14.78,500', '--night', '2026-06-21', '--stars', 'stars.txt', '--format', 'json'],
          ['plan', '--site', '49.91,14.78,500', '--night', '2026-06-21', '--twilight', 'nautical', '--stars', 'stars.txt',
           '--format', 'json']]:
    add('vborbit', a, files={'m.csv': measures, 'bad.csv': bad_measures, 'few.csv': few, 'fit.json': FIT_JSON,
                             'stars.txt': b'ADS 5423\nSTF 2272\nnothing\n'})
for a in [['plan', '--site', '49.91,14.78,500', '--night', '2026-12-25', '--format', 'json', '--rho', '0.5:'],
          ['plan', '--site', '49.91,14.78,500', '--night', '2026-12-25', '--format', 'csv', '--mag', '8']]:
    add('vborbit', a, table='orb6')

# vbcatalog
for a in [['--help'], ['-h'], [], ['--format'], ['--format', 'dbase', 'in.csv'], ['--format', 'dbf', 'in.csv'], ['--frobnicate', 'in.csv'],
          ['in.csv', 'a.dbf', 'b.dbf'], ['missing.csv'], ['--format', 'orb6', 'in.csv'], ['--format=csv', 'in.csv', 'x.dbf'], ['in.csv'],
          ['orb6.txt', 'o.dbf'], ['--', 'in.csv', 'y.dbf'], ['in.csv', 'in.csv'], ['.'], ['--format', 'csv', 'orb6.txt'], ['-', 'q.dbf'],
          ['--format', 'dbf', 'old.dbf', 'new.dbf'], ['in.csv', '--format', 'csv'], ['in.csv', '-x']]:
    add('vbcatalog', a, table=None, files={'in.csv': sample_csv, 'orb6.txt': orb6, 'old.dbf': cut})

def json_values(out):
    """The JSON document of a standard output as values, or None."""
    def pairs(members):
        return ('object', [(k, v) for k, v in members])
    try:
        return json.loads(out, object_pairs_hook=pairs, parse_int=float, parse_float=float)
    except ValueError:
        return None


def form_of(args):
    """The --format a vborbit command line asks for."""
    for k, a in enumerate(args):
        if a == '--format' and k + 1 < len(args):
            return args[k + 1]
        if a.startswith('--format='):
            return a.split('=', 1)[1]
    return 'text'


def same(a, b, prog, args):
    if VOCABULARY and prog == 'vborbit' and args and not args[0].startswith('-'):
        a = (a[0], vocabulary.renamed(args[0], form_of(args), a[1])) + a[2:]
    if a == b:
        return True
    if not JSON_VALUES or a[0] != b[0] or a[2:] != b[2:]:
        return False
    x, y = json_values(a[1]), json_values(b[1])
    return x is not None and x == y


def main():
    differ = 0
    for prog, args, table, files, env in cases:
        a = run(OLD, prog, args, table, files, env)
        b = run(NEW, prog, args, table, files, env)
        if not same(a, b, prog, args):
            differ += 1
            print('DIFFER:', prog, args, table)
            for k, (x, y) in enumerate(zip(a, b)):
                if x != y:
                    print('  part', k, repr(x)[:300], '\n   vs', repr(y)[:300])
    print(len(cases), 'command lines,', differ, 'with differing results',
          '' if HAVE_ORB6 else '(no orbits file: its cases left out)')
    shutil.rmtree(DATA)
    return 1 if differ else 0

sys.exit(main())
