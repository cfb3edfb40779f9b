#!/usr/bin/env python3
"""Fails when code outside control/ and model/ compares an option with a number.

The options are the integer and letter control values (the records of
model/control_values.h)
and the run values of model/run_values.h started from them. Their codes
have names (model/option_codes.h, model/params_named.h): physics compares an
option with those names or asks their predicates, so that a code's meaning
is written once. The scan looks for NAME (with any [index]) beside ==, !=,
<, >, <= or >= and a number literal, on either side. Real-valued controls
are quantities, not codes, and are not scanned; nor are the values whose
numbers are counts, indexes or intervals, which their names say (NOT_CODES).
Usage: option_numbers.py REPO_ROOT
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
# Every source folder but control/ and model/, which keep the numbers.
CHECKED_DIRS = ["bed", "common", "coupling", "engined2", "export", "flow", "grid", "io", "quality", "results",
                "sediment", "solver", "surface"]
HEADERS = sorted((root / "model").glob("params*.h")) + [root / "model/run_values.h"]
RECORDS = root / "model/control_values.h"

# Values whose numbers are not codes: counts (the No... names), limits, and
# iteration intervals, compared with numbers as amounts.
COUNT_NAME = re.compile(r"^(No[A-Z]\w*|Max[A-Z]\w*|\w*Interval|\w*Intervals|\w*Iter)$")
NOT_CODES = {
    "PlotLevel",   # P 3: a grid level counted from the bed
    "iPres",       # the reference column's i and j
    "jPres",
    "SurfaceRefCell",    # G 6: reference cell numbers, 0 for none
    "SurfaceRefCell2",
    "SurfaceRefGroup1",  # G 6, F 250: reference discharge-group numbers, 0 for none
    "SurfaceRefGroup2",
    "NestI1",            # F 130: the first i line of the nested block, 0 for none
    "cellno",            # F 218: the cell of the bugtrap report, 0 for none
}

# Run values (inline int X), the named values (inline constexpr const int& X
# = ...) and the control values, one member a line in the records of
# model/control_values.h (int X extent = initialiser;).
decls = [
    re.compile(r"^inline\s+(?!constexpr)(?!const\b)(int|char|bool)\s*&?\s+(.*);"),
    re.compile(r"^inline\s+constexpr\s+const\s+(int|char|bool)\s*&\s+(.*);"),
]
member = re.compile(r"^  (int|char|bool)\s+(\w+.*?);")
names = set()
for header in HEADERS + [RECORDS]:
    for line in header.read_text().splitlines():
        m = next((d.match(line) for d in (decls + [member] if header == RECORDS else decls) if d.match(line)),
                 None)
        if not m:
            continue
        body = re.sub(r"\{[^}]*\}", "", m.group(2))
        body = re.sub(r"=[^,]*", "", body)
        for part in body.split(","):
            n = re.match(r"\s*&?\s*([A-Za-z_]\w*?)_?(?:\[|\s|$)", part)
            if n and not COUNT_NAME.match(n.group(1)) and n.group(1) not in NOT_CODES:
                names.add(n.group(1))

name_alt = "|".join(sorted(names, key=len, reverse=True))
number = r"-?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?"
op = r"(?:==|!=|<=|>=|<(?!<)|>(?!>))"
index = r"(?:\s*\[[^\]]*\])*"
# NAME[...] op NUMBER, where the number is not the start of a longer sum.
after = re.compile(r"(?<![\w.>:])(?:quelm::)?(?:[A-Z]Sets\.)?(" + name_alt + r")\b" + index + r"\s*" + op + r"\s*" + number +
                   r"\b(?!\s*[*/+\-]\s*\w)")
# NUMBER op NAME, where the name is not the start of a longer expression.
before = re.compile(r"(?<![\w.)\]])" + number + r"\s*" + op + r"\s*(?:quelm::)?(?:[A-Z]Sets\.)?(" + name_alt + r")\b(?!\s*[\[(*/+\-])")


def strip(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"'(?:\\.|[^'\\\n])'", "' '", text)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


found = []
for d in CHECKED_DIRS:
    for path in sorted((root / d).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        rel = path.relative_to(root).as_posix()
        for no, line in enumerate(strip(path.read_text()).splitlines(), 1):
            if names.isdisjoint(re.findall(r"\w+", line)):
                continue
            for m in list(after.finditer(line)) + list(before.finditer(line)):
                found.append(f"{rel}:{no}: {m.group(1)}: {line.strip()}")

for f in found:
    print(f)
print(f"{len(names)} option values; {len(found)} comparisons with a number in {', '.join(CHECKED_DIRS)}",
      file=sys.stderr)
sys.exit(1 if found else 0)
