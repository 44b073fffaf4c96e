"""The patient table (Classes/common/patients.toml), as the game is built with
it: where each patient stands and which pictures it wears. The painters take
their points from here, so a picture is drawn where the game places it.
QC_PATIENT_TABLE names another table (the build passes the one it uses)."""
import os
import sys

_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(_ROOT, 'scripts'))
import patient_table  # noqa: E402

ROWS = patient_table.load(os.environ.get('QC_PATIENT_TABLE') or patient_table.TABLE)
BY_NUMBER = {r['number']: r for r in ROWS}
MARKER_ORDER = patient_table.MARKERS


def exam(p):
    return BY_NUMBER[p]['exam']


def dentist(p):
    return BY_NUMBER[p]['dentist']


def pt(v):
    return tuple(v)
