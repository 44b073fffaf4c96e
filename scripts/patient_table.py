#!/usr/bin/env python3
"""The patient table (Classes/common/patients.toml): reads it, checks it and
writes it out as C++ for the game.

    patient_table.py --cpp TABLE OUT_DIR   writes OUT_DIR/patients_table.h and .cpp
    patient_table.py --check TABLE         reads and checks TABLE, prints the patients

The picture generator and the tests import it and call load(): the rows come
back whole (a row `like` another already merged), each checked against
SCHEMA, so every reader sees the same values the game is built with.
"""
import os
import sys
import tomllib

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(os.path.dirname(HERE), 'Classes', 'common', 'patients.toml')


class TableError(ValueError):
    pass


# Kinds of value: 'str', 'str?' (may be empty: no picture), 'int', 'float',
# 'bool', 'point', ('list', kind, count or None), ('struct', FIELDS),
# ('named', [names], kind) for a table written as name = value that the
# game keeps as an array in that order. Field order is the C++ struct's.
LAYOUT = [
    ('fractures', ('list', 'point', 2)),
    ('fractureSides', ('list', 'int', 2)),
    ('wounds', ('list', 'point', 6)),
    ('splinters', ('list', 'point', 8)),
]
MARKERS = ['heartbeat', 'shock1', 'shock2', 'bloodPressure', 'drip', 'fever', 'injection', 'medicine',
           'plaster1', 'plaster2']
EXAM = [
    ('pictures', 'str'),
    ('bodyImage', 'str'),
    ('bodyNumber', 'int'),
    ('body', 'point'),
    ('face', 'point'),
    ('leftEye', 'point'),
    ('rightEye', 'point'),
    ('eyeAnchor', 'point'),
    ('blinkFrames', ('list', 'int', None)),
    ('eyeFollow', ('list', 'point', 2)),
    ('xrayViewer', 'point'),
    ('inertTopButtons', 'bool'),
    ('eyeSpots', ('list', 'point', 8)),
    ('castSlots', ('list', 'point', 4)),
    ('splinterFlight', 'float'),
    ('dripTubeImage', 'str'),
    ('dripTubeIn', 'point'),
    ('dripTubeWaiting', 'point'),
    ('dripInPlace', 'point'),
    ('thermometerRest', 'point'),
    ('injectionFinishX', 'float'),
    ('markers', ('named', MARKERS, 'point')),
    ('layouts', ('list', ('struct', LAYOUT), 3)),
]
DENTIST = [
    ('body', 'str'),
    ('openEye', 'str'),
    ('openEyeAt', 'point'),
    ('redPatchLeftAt', 'point'),
    ('redPatchRightAt', 'point'),
    ('eyeball', 'str'),
    ('eyeballLeftAt', 'point'),
    ('eyeballRightAt', 'point'),
    ('blink', 'str'),
    ('blinkAt', 'point'),
    ('hair', 'str?'),
    ('hairAt', 'point'),
    ('blinkFrames', ('list', 'str', 2)),
    ('cryFrames', ('list', 'str', 2)),
    ('cryDelay', 'float'),
    ('followAnchorLeft', 'point'),
    ('followAnchorRight', 'point'),
    ('dropsLashes', 'str'),
]
SCHEMA = [
    ('number', 'int'),
    ('examRoom', 'str'),
    ('selectionCard', 'str'),
    ('selectionCardAt', 'point'),
    ('homeCharacter', 'str'),
    ('goodJob', 'str'),
    ('bloodPressureArm', 'str'),
    ('exam', ('struct', EXAM)),
    ('dentist', ('struct', DENTIST)),
]
MERGED = {'exam', 'dentist', 'markers'}  # tables a `like` row merges key by key


def _merge(base, over):
    out = dict(base)
    for k, v in over.items():
        out[k] = _merge(base[k], v) if k in MERGED and isinstance(v, dict) and k in base else v
    return out


def _number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def _check(value, kind, where):
    def fail(what):
        raise TableError('%s: %s, got %r' % (where, what, value))

    if kind == 'str':
        if not isinstance(value, str) or not value:
            fail('expected a picture or scene name')
    elif kind == 'str?':
        if not isinstance(value, str):
            fail('expected a name, or "" for none')
    elif kind == 'int':
        if not isinstance(value, int) or isinstance(value, bool):
            fail('expected a whole number')
    elif kind == 'float':
        if not _number(value):
            fail('expected a number')
    elif kind == 'bool':
        if not isinstance(value, bool):
            fail('expected true or false')
    elif kind == 'point':
        if not (isinstance(value, list) and len(value) == 2 and all(_number(c) for c in value)):
            fail('expected a point [x, y]')
    elif kind[0] == 'list':
        _, item, count = kind
        if not isinstance(value, list) or (count is not None and len(value) != count) or not value:
            fail('expected a list of %s' % (count if count is not None else 'one or more'))
        for i, v in enumerate(value):
            _check(v, item, '%s[%d]' % (where, i))
    elif kind[0] == 'struct':
        if not isinstance(value, dict):
            fail('expected a table')
        names = [n for n, _ in kind[1]]
        extra = sorted(set(value) - set(names))
        if extra:
            raise TableError('%s: unknown key %s' % (where, ', '.join(extra)))
        for name, k in kind[1]:
            if name not in value:
                raise TableError('%s: %s is missing' % (where, name))
            _check(value[name], k, '%s.%s' % (where, name))
    elif kind[0] == 'named':
        _check(value, ('struct', [(n, kind[2]) for n in kind[1]]), where)
    else:
        raise AssertionError(kind)


def parse(text, source='patients.toml'):
    """The checked, merged rows of a table's text, patient 1 first."""
    try:
        doc = tomllib.loads(text)
    except tomllib.TOMLDecodeError as e:
        raise TableError('%s: %s' % (source, e)) from None
    rows = doc.get('patient')
    if not isinstance(rows, list) or not rows or set(doc) != {'patient'}:
        raise TableError('%s: expected [[patient]] rows and nothing else' % source)
    out = []
    for i, raw in enumerate(rows, 1):
        where = '%s: patient %d' % (source, i)
        row = dict(raw)
        like = row.pop('like', None)
        if like is not None:
            if not isinstance(like, int) or not 1 <= like < i:
                raise TableError('%s: like = %r names no earlier patient' % (where, like))
            row = _merge(out[like - 1], row)
        _check(row, ('struct', SCHEMA), where)
        if row['number'] != i:
            raise TableError('%s: number is %r; patients are numbered 1, 2, ... in order' % (where, row['number']))
        body = row['exam']['bodyNumber']
        if not 1 <= body <= i:
            raise TableError('%s: exam.bodyNumber %d is no patient so far' % (where, body))
        if any(s not in (0, 1) for l in row['exam']['layouts'] for s in l['fractureSides']):
            raise TableError('%s: a fracture side is 0 (left) or 1 (right)' % where)
        frames = row['exam']['blinkFrames']
        if any(f < 0 for f in frames):
            raise TableError('%s: exam.blinkFrames are picture numbers 0 and up' % where)
        out.append(row)
    rooms = [r['examRoom'] for r in out]
    for r in out:
        if rooms.count(r['examRoom']) > 1:
            raise TableError('%s: examRoom %s is used by more than one patient' % (source, r['examRoom']))
    return out


def load(path=TABLE):
    with open(path, encoding='utf-8') as f:
        return parse(f.read(), path)


# ---------------------------------------------------------------- C++

def _cpp_str(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def _cpp_num(v):
    if isinstance(v, int):
        return str(v)
    text = repr(float(v))
    return text + 'f'


def _cpp(value, kind, spans, span_name, indent=None):
    if kind == 'str':
        return _cpp_str(value)
    if kind == 'str?':
        return _cpp_str(value) if value else 'nullptr'
    if kind == 'bool':
        return 'true' if value else 'false'
    if kind in ('int', 'float'):
        return _cpp_num(value) if kind == 'float' else str(value)
    if kind == 'point':
        return '{%s, %s}' % (_cpp_num(value[0]), _cpp_num(value[1]))
    if kind[0] == 'list' and kind[2] is None:
        # A list of any length: an array of its own, seen through a span.
        spans.append('constexpr %s %s[] = {%s};' % ({'int': 'int'}[kind[1]], span_name,
                                                     ', '.join(str(v) for v in value)))
        return span_name
    if kind[0] == 'list':
        return '{{%s}}' % ', '.join(_cpp(v, kind[1], spans, span_name) for v in value)
    if kind[0] == 'named':
        return '{{%s}}' % ', '.join(_cpp(value[n], kind[2], spans, span_name) for n in kind[1])
    if kind[0] == 'struct':
        inner = None if indent is None else indent + '    '
        fields = ['.%s = %s' % (n, _cpp(value[n], k, spans, span_name + n[0].upper() + n[1:], inner))
                  for n, k in kind[1]]
        if indent is None:
            return '{%s}' % ', '.join(fields)
        # a row and its rooms' parts one field a line, so that a compiler's complaint names its line
        return '{\n' + ''.join('%s%s,\n' % (inner, f) for f in fields) + indent + '}'
    raise AssertionError(kind)


def cpp_sources(rows, table_name='patients.toml'):
    """(header, source) text of the generated table."""
    stamp = '// Written by scripts/patient_table.py from %s: change that, not this.\n' % table_name
    header = (stamp + '#pragma once\n\n'
              'inline constexpr int kPatientCount = %d;\n' % len(rows))
    spans, entries = [], []
    for r in rows:
        entries.append('    ' + _cpp(r, ('struct', SCHEMA), spans, 'kPatient%d' % r['number'], '    ') + ',')
    source = (stamp + '#include "common/Patients.h"\n\n'
              'namespace {\n' + '\n'.join(spans) + '\n}  // namespace\n\n'
              'constinit const Patient kPatientTable[kPatientCount] = {\n' + '\n'.join(entries) + '\n};\n')
    return header, source


def _write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == '--cpp':
            rows = load(argv[2])
            os.makedirs(argv[3], exist_ok=True)
            header, source = cpp_sources(rows, os.path.basename(argv[2]))
            _write_if_changed(os.path.join(argv[3], 'patients_table.h'), header)
            _write_if_changed(os.path.join(argv[3], 'patients_table.cpp'), source)
            return 0
        if len(argv) in (2, 3) and argv[1] == '--check':
            rows = load(argv[2] if len(argv) == 3 else TABLE)
            for r in rows:
                print('patient %d: %s' % (r['number'], r['examRoom']))
            return 0
    except (TableError, OSError) as e:
        print('patient_table: %s' % e, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
