#!/usr/bin/python3
"""Builds every asset of the game into one flat folder.

    /usr/bin/python3 assets/generate.py OUT_DIR

Draws the pictures listed in art/pictures.tsv (in parallel), then lets
sound_assets.py (sounds, particle descriptions, fonts) add its files, then
writes OUT_DIR/manifest.tsv: one line per asset, sorted by name.

The output is byte-for-byte the same on every run: painters take no time or
unseeded randomness, and nothing depends on the order workers finish in.
"""
import multiprocessing
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches the build would see as changes

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, 'art')
TABLE = os.path.join(ART, 'pictures.tsv')
MANIFEST = 'manifest.tsv'
KINDS = ('sound', 'particles', 'font', 'picture')
sys.path.insert(0, ART)
sys.path.insert(0, HERE)

from qcart import registry  # noqa: E402


def _init_worker():
    registry.load_all()


def _draw(job):
    row, out_dir = job
    try:
        registry.render(row, os.path.join(out_dir, row[0]))
        return row[0], None
    except Exception as exc:  # reported by the parent with the picture's name
        return row[0], '%s: %s' % (type(exc).__name__, exc)


def jobs_count():
    env = os.environ.get('QC_ASSET_JOBS')
    if env and env.isdigit() and int(env) > 0:
        return int(env)
    return max(1, min(os.cpu_count() or 1, 8))


def draw_pictures(out_dir, rows):
    jobs = [(row, out_dir) for row in rows]
    n = jobs_count()
    if n == 1:
        _init_worker()
        results = [_draw(j) for j in jobs]
    else:
        ctx = multiprocessing.get_context('fork')
        with ctx.Pool(n, initializer=_init_worker) as pool:
            results = pool.map(_draw, jobs, chunksize=4)
    errors = [(name, err) for name, err in results if err]
    for name, err in errors:
        print('generate: failed to draw %s: %s' % (name, err), file=sys.stderr)
    return not errors


def other_assets(out_dir):
    """Assets from the sound side (sounds, particle files, fonts), if present."""
    path = os.path.join(HERE, 'sound_assets.py')
    if not os.path.exists(path):
        return []
    import sound_assets
    return parse_entries(sound_assets.generate(out_dir) or [])


def parse_entries(entries):
    """The sound side's list of dicts -> (name, kind, width, height) rows."""
    out = []
    for e in entries:
        name = str(e['name'])
        if not name or '/' in name or os.sep in name or name.startswith('.') or '\t' in name or '\n' in name:
            raise ValueError('bad asset file name %r' % name)
        kind = str(e.get('kind', ''))
        if kind not in KINDS:
            raise ValueError('bad asset kind %r for %s' % (kind, name))
        out.append((name, kind, float(e.get('width', 0) or 0), float(e.get('height', 0) or 0)))
    return out


def fmt(v):
    return ('%d' % v) if float(v).is_integer() else ('%g' % v)


def previous_manifest(out_dir):
    path = os.path.join(out_dir, MANIFEST)
    names = set()
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            next(f, None)
            for line in f:
                if line.strip():
                    names.add(line.split('\t', 1)[0])
    return names


def write_manifest(out_dir, entries):
    lines = ['name\tkind\twidth_points\theight_points\n']
    for name, kind, w, h in sorted(entries):
        lines.append('%s\t%s\t%s\t%s\n' % (name, kind, fmt(w), fmt(h)))
    tmp = os.path.join(out_dir, MANIFEST + '.part')
    with open(tmp, 'w', encoding='utf-8', newline='\n') as f:
        f.writelines(lines)
    os.replace(tmp, os.path.join(out_dir, MANIFEST))


def main(argv):
    if len(argv) != 2:
        print('usage: generate.py OUT_DIR', file=sys.stderr)
        return 2
    out_dir = os.path.abspath(argv[1])
    os.makedirs(out_dir, exist_ok=True)
    rows = registry.read_table(TABLE)
    old = previous_manifest(out_dir)
    if not draw_pictures(out_dir, rows):
        return 1
    entries = {row[0]: (row[0], 'picture', float(row[1]), float(row[2])) for row in rows}
    try:
        others = other_assets(out_dir)
    except Exception as exc:  # the sound side's failure must fail the build, with its reason
        print('generate: sound_assets failed: %s: %s' % (type(exc).__name__, exc), file=sys.stderr)
        return 1
    for e in others:
        if e[0] in entries:
            print('generate: %s is made twice; keeping the one from sound_assets' % e[0], file=sys.stderr)
        entries[e[0]] = e
    # Files this driver made on an earlier run but no longer makes would
    # otherwise linger and be loaded by name; nothing else is touched.
    for stale in sorted(old - set(entries)):
        p = os.path.join(out_dir, stale)
        if os.path.isfile(p):
            os.remove(p)
    write_manifest(out_dir, list(entries.values()))
    print('generate: %d assets in %s' % (len(entries), out_dir))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
