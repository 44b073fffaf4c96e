"""Drawing library for every picture of Quibbleton Clinic.

Painters register themselves by name (see registry.painter); pictures.tsv
names the painter and its arguments for each file.
"""
