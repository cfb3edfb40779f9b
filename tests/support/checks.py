"""The pass and fail lines of the end-to-end scripts: each check prints one
line with its value and limit, and the failures decide the exit status."""

failures = 0


def check(ok, what, value, limit):
    global failures
    print(f"{'ok  ' if ok else 'FAIL'} {what}: {value} (limit {limit})")
    if not ok:
        failures += 1


def status():
    """The exit status of a script: 1 after any failed check, else 0."""
    return 1 if failures else 0
