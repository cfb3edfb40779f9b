#!/usr/bin/env python3
"""Fails when code outside control/ writes a control value.

The control values are the process-wide variables declared in
model/params_*.h. Only the control reader (control/) sets them; every other
folder reads them. The scan looks for assignments, compound assignments and
increments of those names (their elements and fields included), for scoped
changes and swaps of them, and for references or addresses taken to them
without const.
Usage: control_writes.py REPO_ROOT
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
SOURCE_DIRS = ["common", "model", "grid", "io", "solver", "flow", "surface",
               "bed", "sediment", "quality", "export", "engined2"]
# model/ files that belong to the reading: the defaults of every value.
ALLOWED = {"model/params_pending.cpp"}

decl = re.compile(r"^inline\s+(?!constexpr)(?!const\b)[\w:]+\s*&?\s+(.*);")
names = set()
for header in sorted((root / "model").glob("params*.h")):
    for line in header.read_text().splitlines():
        m = decl.match(line)
        if not m:
            continue
        body = re.sub(r"\{[^}]*\}", "", m.group(1))
        for part in body.split(","):
            n = re.match(r"\s*&?\s*([A-Za-z_]\w*)", part)
            if n:
                names.add(n.group(1))

name_alt = "|".join(sorted(names, key=len, reverse=True))
# NAME, then any [index] or .field, then a writing operator.
write = re.compile(r"(?<![\w.>:])(?:quelm::)?(" + name_alt + r")\b((?:\s*\[[^\]]*\]|\s*\.\s*\w+)*)\s*"
                   r"(=(?!=)|\+=|-=|\*=|/=|\+\+|--)")
pre = re.compile(r"(\+\+|--)\s*(?:quelm::)?(" + name_alt + r")\b")
scoped = re.compile(r"\b(?:Scoped\w*\s*<[^;]*>\s*\w+|std::swap|std::exchange)\s*[({]\s*(?:quelm::)?(" + name_alt + r")\b")
address = re.compile(r"(?<![\w&)\]])&\s*(?:quelm::)?(" + name_alt + r")\b")
ref = re.compile(r"(?<!const )\b[\w:]+\s*[&*]\s*\w+\s*=\s*&?\s*(?:quelm::)?(" + name_alt + r")\b\s*[;\[]")

def strip(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r'"(?:\\.|[^"\\])*"', '""', text)

found = []
for d in SOURCE_DIRS:
    for path in sorted((root / d).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        rel = path.relative_to(root).as_posix()
        if rel in ALLOWED or re.match(r"model/params", rel):
            continue
        for no, line in enumerate(strip(path.read_text()).splitlines(), 1):
            if names.isdisjoint(re.findall(r"\w+", line)):
                continue
            hits = [m.group(1) for m in write.finditer(line)]
            hits += [m.group(2) for m in pre.finditer(line)]
            hits += [m.group(1) for m in ref.finditer(line)]
            hits += [m.group(1) for m in scoped.finditer(line)]
            if "const" not in line:
                hits += [m.group(1) for m in address.finditer(line)]
            # A local of the same name shadows the control value.
            for h in hits:
                if re.search(r"\b(int|double|char|bool|auto|float|long)\s+" + h + r"\b", line):
                    continue
                found.append(f"{rel}:{no}: {h}: {line.strip()}")

for f in found:
    print(f)
print(f"{len(names)} control values; {len(found)} writes outside control/", file=sys.stderr)
sys.exit(1 if found else 0)
