#!/usr/bin/env python3
"""The control defaults stand in two places: the initialisers of the
control values (the records of model/control_values.h), which hold before the control file is
read, and the setDefaults functions of the control reader, which put back
before every read those the value table does not hold. This check reads both and fails on every scalar
parameter whose two values differ. It also checks the bands of
control/control_new.cpp, which leave a data set out of "control.new" while
its values stay near their defaults: each band must hold the default.

Usage: defaults_agree.py SOURCE_DIR
"""
import glob
import os
import re
import sys

NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"
SCALAR_TYPES = ("int", "double", "char", "bool", "long")


def value_of(text):
    """The value of a literal initialiser, or None when it is not one."""
    text = text.strip()
    m = re.fullmatch(r"'(\\?.)'", text)
    if m:
        return ord(m.group(1)[-1]) if not m.group(1).startswith("\\") else {"\\0": 0}.get(m.group(1))
    if re.fullmatch(NUMBER, text):
        return float(text)
    if text in ("true", "false"):
        return 1.0 if text == "true" else 0.0
    return None


def header_defaults(source):
    """name -> value of every scalar parameter with a literal initialiser.

    The control values stand one member a line in the records of
    model/control_values.h as "type name extent = initialiser;"; the
    parameter headers hold the remaining constants."""
    defaults = {}
    for path in [os.path.join(source, "model", "control_values.h")]:
        for line in open(path, encoding="utf-8"):
            m = re.fullmatch(r"  (\w+) (\w+)((?:\[[^\]]*\])*)(?: = (.*))?;", line.split("//")[0].rstrip())
            if not m or m.group(1) not in SCALAR_TYPES or m.group(3):
                continue
            v = value_of(m.group(4)) if m.group(4) else 0.0
            if v is not None:
                defaults[m.group(2)] = v
    for path in glob.glob(os.path.join(source, "model", "params_*.h")):
        for line in open(path, encoding="utf-8"):
            code = line.split("//")[0].strip()
            m = re.match(r"(?:static )?inline (?:constexpr )?(\w+) (.+);$", code)
            if not m or m.group(1) not in SCALAR_TYPES:
                continue
            for part in m.group(2).split(","):
                name, _, init = part.partition("=")
                # The stored value carries a trailing underscore.
                name = name.strip().removesuffix("_")
                if not re.fullmatch(r"[A-Za-z_]\w*", name):
                    continue
                v = value_of(init) if init else 0.0
                if v is not None:
                    defaults[name] = v
    return defaults


def function_bodies(text, pattern):
    """Bodies of the functions whose name matches `pattern`."""
    for m in re.finditer(r"^void (" + pattern + r")\(\) \{", text, re.M):
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
        yield m.group(1), text[m.end():i - 1]


def reader_defaults(source):
    """name -> (value, function) of the literal assignments in setDefaults*.

    A later assignment of the same name replaces an earlier one, as it does
    when the functions run in the order setControlDefaults calls them."""
    order = ["setRunStateDefaults", "setDefaultsF1to159", "setDefaultsF160to337", "setDefaultsG", "setDefaultsK",
             "setDefaultsP", "setDefaultsW", "setDefaultsQSNIMHL", "setDefaultsB", "setDefaultsPending",
             "setControlDefaults"]
    found = {}
    for path in glob.glob(os.path.join(source, "control", "*.cpp")):
        text = open(path, encoding="utf-8").read()
        for func, body in function_bodies(text, r"setDefaults\w*|setRunStateDefaults|setControlDefaults"):
            assigned = []
            for stmt in body.split(";"):
                stmt = re.sub(r"//[^\n]*", "", stmt).strip()
                if stmt.startswith(("for", "if", "std::", "return")) or "(" in stmt:
                    continue
                parts = [p.strip() for p in stmt.split("=")]
                if len(parts) < 2:
                    continue
                v = value_of(parts[-1])
                if v is None:
                    continue
                for name in parts[:-1]:
                    name = re.sub(r"^(?:\w+::)?[A-Z]Sets\.", "", name)
                    if re.fullmatch(r"[A-Za-z_]\w*", name):
                        assigned.append((name, v))
            found[func] = assigned
    values = {}
    for func in order + sorted(set(found) - set(order)):
        for name, v in found.get(func, []):
            values[name] = (v, func)
    return values


def band_checks(source, defaults):
    """Failures of the outside(X, lo, hi) and X != v tests of control.new."""
    failures = []
    text = open(os.path.join(source, "control", "control_new.cpp"), encoding="utf-8").read()
    for m in re.finditer(r"outside\((?:[A-Z]Sets\.)?(\w+), (" + NUMBER + r"), (" + NUMBER + r")\)", text):
        name, lo, hi = m.group(1), float(m.group(2)), float(m.group(3))
        if name in defaults and not lo <= defaults[name] <= hi and name not in KNOWN_OUTSIDE_BAND:
            failures.append(f"control.new band {lo}..{hi} of {name} does not hold its default {defaults[name]}")
    return failures


# Bands that do not hold the default on purpose: the line is always written.
# ShieldsCritical defaults to -0.047 (the Shields curve); the F 11 line keeps
# its band around the fixed value 0.047.
KNOWN_OUTSIDE_BAND = {"ShieldsCritical"}


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    header = header_defaults(source)
    reader = reader_defaults(source)
    failures = []
    compared = 0
    for name, (v, func) in sorted(reader.items()):
        if name not in header:
            continue
        compared += 1
        if abs(header[name] - v) > 1e-12 * max(1.0, abs(v)):
            failures.append(f"{name}: header initialiser {header[name]} but {func} sets {v}")
    failures += band_checks(source, header)
    # Most defaults come from the value table now (checked against the
    # initialisers by value_table_defaults_match_headers); the setDefaults
    # functions keep a few dozen. Too few names means the parsing went wrong.
    if len(header) < 300 or compared < 15:
        failures.append(f"{len(header)} initialisers read, {compared} parameters found in both places: "
                        "the parsing has gone wrong")
    for f in failures:
        print("FAIL", f)
    print(f"{compared} defaults compared, {len(failures)} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
