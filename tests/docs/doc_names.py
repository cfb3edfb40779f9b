#!/usr/bin/env python3
"""Checks that every data set and every file that docs/guide.md and
docs/reference.md name is one the program knows.

Data sets: each "F 33", "G 24", "Q 1060" ... of the two texts must be a data
set that the reference lists in its section "Data sets of the control
file" (the test control_reference_lists_every_data_set checks that list
against the control reader); the letters whose number is an index (B, H,
I, L, M, N, S, T) take any number.

Files: the names in backticks in the file tables of the reference and every
name in backticks with a file extension in either text must be made of
pieces that stand in the string literals of the program's sources: the
stem, and the ending (".vtk", ".mpi" of the block-mode names, "_n" of the
per-block names ...). Placeholders N, B, NNNNN and 0000 stand for numbers.

usage: doc_names.py SOURCE_DIR
"""
import os
import re
import sys

DOCS = ("docs/guide.md", "docs/reference.md")
PROGRAM_DIRS = ("bed", "common", "control", "coupling", "engined2", "export", "flow", "grid", "io", "model",
                "quality", "results", "sediment", "solver", "surface")
INDEX_LETTERS = set("BHILMNST")
# The endings that make a name in backticks a file name.
ENDINGS = r"\.(vtk|dat|t|new|bed|spe|sim|csh|diverged|mpi[0-9N]+|[0-9]{3,5}|NNNNN)$"
# Numbers the reference names as examples of data sets that do not exist.
NAMED_AS_REFUSED = {"F 999", "G 8", "K 7", "P 17", "W 3"}
# Files of other programs that the texts name beside the program's own.
OTHER_PROGRAMS = {"alpha.water", "fvSolution", "controlDict", "polyMesh"}


def program_literals(source):
    text = []
    for d in PROGRAM_DIRS:
        for root, _, files in os.walk(os.path.join(source, d)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    text.append(open(os.path.join(root, name), errors="replace").read())
    return re.findall(r'"((?:[^"\\\n]|\\.)*)"', "\n".join(text))


def data_sets(text):
    # Code spans and table cells hold the data sets; a capital and a number
    # elsewhere in the prose is a data set too, as the reader would take it.
    return set(m.group(1) + " " + m.group(2)
               for m in re.finditer(r"(?<![A-Za-z0-9_./-])([BFGHIKLMNPQSTW]) (-?\d+)(?![\d.])", text))


def file_names(text, whole_tables):
    names = set()
    for span in re.findall(r"`([^`\s]+)`", text):
        base = span.split("/")[-1]
        if not base or span.startswith(("scripts/", "tests/", "examples/", "bench/", "docs/", "fuzz/", "$")):
            continue
        if re.fullmatch(r"[A-Za-z0-9_]+(\.[A-Za-z0-9_]+)+", base) and re.search(ENDINGS, base):
            names.add(base)
    for table in whole_tables:
        for line in table:
            first = line.split("|")[1] if line.count("|") > 2 else ""
            for span in re.findall(r"`([^`\s]+)`", first):
                names.add(span.split("/")[-1])
    return names


def tables_of(text, headings):
    out = []
    for heading in headings:
        at = text.find("\n## " + heading)
        if at < 0:
            sys.exit(f"no section {heading} in docs/reference.md")
        end = text.find("\n## ", at + 4)
        out.append([l for l in text[at:end if end > 0 else None].split("\n") if l.startswith("| ")][2:])
    return out


def literal_patterns(literals):
    """Each string literal as a pattern: a printf conversion (%d, %05d, %s)
    stands for any run of characters."""
    patterns = []
    for lit in set(literals):
        # File-name formats begin with their fixed stem; messages hold blanks.
        if "%" not in lit or re.match(r"[A-Za-z0-9_]{3,}", lit) is None or re.search(r"\s", lit):
            continue
        parts = re.split(r"%[-0-9.]*[dslfgc]", lit.replace("%%", "%"))
        patterns.append(re.compile(".+".join(re.escape(p) for p in parts) + r"\Z"))
    return patterns


def known_name(name, literals, patterns):
    """Whether the program writes or reads a file of this documented name:
    the name is a literal, fits a literal's format, or is a stem and an
    ending that are literals, with ".mpiN" between them in block mode."""
    name = name.replace("NNNNN", "00000").replace("_nB", "_n1")
    name = re.sub(r"\.mpiN\b", ".mpi1", name)
    name = re.sub(r"_mpiN_", "_mpi1_", name)
    if name in literals or any(p.match(name) for p in patterns):
        return True
    # A numbered family: a prefix, the running number and an ending.
    m = re.fullmatch(r"(.+?)(\d{4,6})(\.[a-z]+)?", name)
    if m:
        prefix, ending = m.group(1), m.group(3) or ""
        if (prefix in literals or any(p.match(prefix) for p in patterns)) and (not ending or ending in literals):
            return True
    m = re.fullmatch(r"([^.]+?)(?:\.mpi\d+)?(\.[^.]+)?", name)
    if not m:
        return False
    stem, ending = m.group(1), m.group(2) or ""
    stem_known = stem in literals or any(p.match(stem) for p in patterns)
    return stem_known and (not ending or ending in literals or re.fullmatch(r"\.\d{3,5}", ending) is not None)


def listed_data_sets(reference):
    """The data sets of the first column of the tables of the reference's
    section "Data sets of the control file", as the reader check takes them."""
    listed, in_section = set(), False
    for line in reference.split("\n"):
        if line.startswith("## "):
            in_section = "Data sets of the control file" in line
        if not in_section or not line.startswith("| "):
            continue
        for part in line[2:line.find("|", 2)].split(","):
            m = re.match(r"\s*([A-Z])(\s+(-?\d+))?\b", part)
            if m:
                listed.add(m.group(1) + (" " + m.group(3) if m.group(3) else ""))
    return listed


def main():
    source = sys.argv[1]
    known = listed_data_sets(open(os.path.join(source, "docs/reference.md")).read())
    literals = set(program_literals(source))
    patterns = literal_patterns(literals)
    faults = []
    reference = open(os.path.join(source, "docs/reference.md")).read()
    tables = tables_of(reference, ("Side files read by a run", "Files written by a run"))
    for doc in DOCS:
        text = open(os.path.join(source, doc)).read()
        for ds in sorted(data_sets(text)):
            letter = ds.split()[0]
            if letter in INDEX_LETTERS or ds in known or ds in NAMED_AS_REFUSED:
                continue
            faults.append(f"{doc} names data set {ds}, which the reference does not list")
        for name in sorted(file_names(text, tables if doc.endswith("reference.md") else [])):
            if name in OTHER_PROGRAMS:
                continue
            if not known_name(name, literals, patterns):
                faults.append(f"{doc} names the file {name}, which the program neither writes nor reads")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} names the program does not know")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
