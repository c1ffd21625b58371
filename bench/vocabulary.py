"""vborbit's JSON and CSV as they were written before they named an orbit
alike in every subcommand, turned into the words of today: the whole change
of vocabulary, each rename and move, written down as code, so that
bench/same_programs.py --vocabulary can hold an older build's output against
a newer one's and find nothing else changed.

    renamed(subcommand, format, old_bytes) -> the bytes in today's words
"""
import json

# The seven elements, as every JSON document and CSV file names them now,
# and as the fit named them before.
ELEMENTS = ['period_y', 'periastron_epoch', 'eccentricity', 'semiaxis_arcsec', 'inclination_deg', 'node_deg',
            'periastron_longitude_deg']
FIT_ELEMENTS_BEFORE = ['period', 'periastron_time', 'eccentricity', 'semiaxis', 'inclination', 'node',
                       'periastron_longitude']
# The units of the elements in the fit's CSV: T0's was "year".
UNITS = ['y', 'y', '', 'arcsec', 'deg', 'deg', 'deg']

# The computed place and O - C of each measure (resid and fit), and in the
# summaries, named with their units.
RESIDUALS = {'theta_calc': 'theta_calc_deg', 'rho_calc': 'rho_calc_arcsec', 'o_c_theta': 'o_c_theta_deg',
             'o_c_rho': 'o_c_rho_arcsec', 'o_c_distance': 'o_c_distance_arcsec'}
# The catalogue's NAME is a star's designation, as find's text and CSV
# named it already (a star's "star" object, a plan's pair, the plan's CSV).
DESIGNATION = {'name': 'designation'}
# The fit's CSV quantities with their units.
FIT_QUANTITIES = dict(zip(FIT_ELEMENTS_BEFORE, ELEMENTS), rms_theta='rms_theta_deg', rms_rho='rms_rho_arcsec')
# The members of the fit's JSON in today's order.
FIT_ORDER = ['format', 'measures_file', 'count', 'span_y', 'periods_searched_y', 'elements', 'element_errors', 'order',
             'covariance', 'correlation', 'chi2', 'freedom', 'reduced_chi2', 'errors_scaled', 'rms',
             'period_beyond_span', 'loss', 'loss_sum', 'nodes', 'left_out', 'node_ambiguity', 'start', 'flips',
             'outliers', 'clip', 'handled', 'warnings', 'columns', 'residuals', 'summary', 'summary_unflagged']


def _renamed_keys(value, names):
    """value with the keys of every object renamed by names, at any depth."""
    if isinstance(value, dict):
        return {names.get(k, k): _renamed_keys(v, names) for k, v in value.items()}
    if isinstance(value, list):
        return [_renamed_keys(v, names) for v in value]
    return value


def _star(star):
    return {('designation' if k == 'name' else k): v for k, v in star.items()}


def _document(subcommand, doc):
    new = {'format': 'vborbit-%s/2' % subcommand}
    if subcommand == 'fit':
        doc = dict(doc)
        old = doc.pop('elements')
        doc['elements'] = {n: old[o]['value'] for o, n in zip(FIT_ELEMENTS_BEFORE, ELEMENTS)}
        doc['element_errors'] = {n: old[o]['error'] for o, n in zip(FIT_ELEMENTS_BEFORE, ELEMENTS)}
        doc['order'] = ELEMENTS
        doc['measures_file'] = doc.pop('measures')
        doc['residuals'] = _renamed_keys(doc['residuals'], RESIDUALS)
        for s in ('summary', 'summary_unflagged'):
            doc[s] = _renamed_keys(doc[s], RESIDUALS)
        new.update((k, doc[k]) for k in FIT_ORDER[1:] if k in doc)
        return new
    for k, v in doc.items():
        if k == 'star':
            new[k] = _star(v)
        elif k == 'orbits':
            new[k] = [_star(o) for o in v]
        elif k == 'stars':
            new[k] = [dict(a, star=_star(a['star'])) for a in v]
        elif k == 'measures' and isinstance(v, list):
            new['residuals'] = _renamed_keys(v, RESIDUALS)
        elif k == 'measures':
            new['measures_file'] = v
        elif k == 'errors' and isinstance(v, str):
            new['sigma_note'] = v
        elif k in ('summary', 'summary_unflagged'):
            new[k] = _renamed_keys(v, RESIDUALS)
        elif k == 'pairs':
            new[k] = _renamed_keys(v, DESIGNATION)
        else:
            new[k] = v
    return new


def _csv(subcommand, text):
    """A line at a time, so that every other byte stays as written: the
    computed columns at the end of a header of residuals, a plan's name
    column, a fit's quantities."""
    before = ',' + ','.join(RESIDUALS) + ',flag'
    after = ',' + ','.join(RESIDUALS.values()) + ',flag'
    lines = text.split('\n')
    for n, line in enumerate(lines):
        if line.endswith(before):
            lines[n] = line[:-len(before)] + after
        elif subcommand == 'plan' and n == 0:
            lines[n] = ','.join(DESIGNATION.get(c, c) for c in line.split(','))
        elif subcommand == 'fit' and line.split(',', 1)[0] in FIT_QUANTITIES:
            name, rest = line.split(',', 1)
            lines[n] = FIT_QUANTITIES[name] + ',' + rest
            if name == 'periastron_time':
                lines[n] = lines[n][:-len('year')] + 'y'
    return '\n'.join(lines)


def renamed(subcommand, form, old):
    """The old build's standard output of a vborbit subcommand in the form
    (text, csv, json) in today's words; text is unchanged."""
    if form == 'json' and old.strip():
        try:
            doc = json.loads(old)
        except ValueError:
            return old
        return (json.dumps(_document(subcommand, doc), ensure_ascii=False) + '\n').encode()
    if form == 'csv' and old.strip():
        return _csv(subcommand, old.decode()).encode()
    return old
