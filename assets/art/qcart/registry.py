"""Painter registry: pictures.tsv names a painter and its arguments per file."""
import importlib

from .core import Pic

PAINTERS = {}
MODULES = ('monsters', 'exam', 'dentist', 'screens', 'studio', 'ui', 'bleed')


def painter(key):
    def deco(fn):
        if key in PAINTERS:
            raise ValueError('painter %s registered twice' % key)
        PAINTERS[key] = fn
        return fn
    return deco


def load_all():
    for m in MODULES:
        importlib.import_module('qcart.' + m)


def parse_args(text):
    """'p=1 expr=sad' -> {'p': 1, 'expr': 'sad'}; numbers become ints/floats."""
    out = {}
    for tok in text.split():
        k, _, v = tok.partition('=')
        try:
            out[k] = int(v)
        except ValueError:
            try:
                out[k] = float(v)
            except ValueError:
                out[k] = v
    return out


def draw(row):
    """Draws one picture row (name, w, h, painter, args) into a new Pic."""
    name, w, h, key, args = row
    fn = PAINTERS.get(key)
    if fn is None:
        raise KeyError('no painter %r for %s' % (key, name))
    pic = Pic(w, h)
    pic.ctx.save()
    fn(pic.ctx, pic.w, pic.h, name=name, **parse_args(args))
    pic.ctx.restore()
    return pic


def render(row, path):
    """Draws one picture row into path."""
    draw(row).save(path)


def read_table(path):
    rows = []
    with open(path, encoding='utf-8') as f:
        for ln, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            parts = line.split('\t')
            if parts[0] == 'name':
                continue
            if len(parts) < 4:
                raise ValueError('%s:%d: expected name, width, height, painter[, args]' % (path, ln))
            name, w, h, key = parts[:4]
            args = parts[4] if len(parts) > 4 else ''
            rows.append((name, int(w), int(h), key, args))
    return rows
