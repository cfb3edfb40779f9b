"""The option sweep (bench/option-sweep.py) as a package:

  cases       the cases, and a case's folder built with a varied line
  values      which values of which data sets run on which case
  running     running a row (one process or a chain) and its figures
  verdicts    how a run ended, and whether that passes
  files       reading what a run wrote
  references  the checks against what a run should hold from outside it
  table       the table in docs/validation.md
"""
import os
import sys

# The helpers below are imported from the source tree: leave no byte code
# beside them.
sys.dont_write_bytecode = True
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The bed-balance tests' bedres reader and the elastic block's fields, the
# water of a grid (its cells, unstruc, and its corners, koordina.t), and the
# chain comparison, whose result_file finds the result a process wrote under
# any of its names.
for _place in (("tests", "bed"), ("tests", "surface"), ("tests", "support")):
    if os.path.join(ROOT, *_place) not in sys.path:
        sys.path.insert(0, os.path.join(ROOT, *_place))
import script_module  # noqa: E402

compare_split = script_module.compare_split(ROOT)
