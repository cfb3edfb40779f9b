"""How a run ended, and whether that passes: a normal end, a refusal at
reading that names the data set and says why, or a failure (a signal, a
stop during the run, the water account's stop, a hang)."""

import re


# The statuses of the README's table (1 and 0 are normal ends).
STATUSES = {1, 0, -1, -2, 2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -20, -30, -44, -45, -65, -77, -78}


class Signalled(int):
    """The status of a process that a signal ended: minus the signal's
    number, told apart from an exit status of the same value."""


# A log with one of these lines has begun computing: a stop after it is a
# stop during the run, not a refusal of what was read. (The fast flow
# solver writes no iteration line before a stop at its first outer
# iteration, whose message names it, nor the components' transport before
# its first step ends: a component that runs away names its time.)
COMPUTING = re.compile(r"^(Iter: \d+|Transient computation|Time: |Water account |\s*\*+ In morphology)"
                       r"|\bat outer iteration \d+|\bat time step \d+|\bat time [0-9.eE+-]+ s\b", re.M | re.I)


def computing_began(log):
    return bool(COMPUTING.search(log))


def first_lines(text, count=2, width=160):
    """The first `count` lines of `text` that hold anything, joined and
    shortened for the table."""
    lines = [r.strip() for r in text.split("\n") if r.strip()][:count]
    joined = " / ".join(lines).replace("|", "/")
    return joined[:width] + ("..." if len(joined) > width else "")


def names_data_set(text, line):
    """True when `text` names the data set of the varied line ("F 36",
    "M 1"), or one of the data sets of a combination."""
    return any(re.search(re.escape(" ".join(part.split()[:2])) + r"(?![0-9.])", text)
               for part in line.split("; ") if part.strip())


def check_ends(status, stdout, stderr, log, control, line):
    """(figure, failure or None, how it ended). Passes a normal end (status 1
    or letter X's 0) and a refusal at reading: a documented negative status
    before the log shows any computation, whose standard error names the
    varied data set and says why. Fails a death by signal, a hang, a stop
    after the computation began (a diverged flow, the water watchdog), a
    stop at reading that does not name the data set, and a status the
    README does not list."""
    if status is None:
        return "hang", "ran past the sweep's time limit (a hang, or too slow for its case)", "hang"
    if isinstance(status, Signalled):
        said = first_lines(stderr, 1)
        return (f"signal {-status}" + (f", \"{said}\"" if said else ""),
                f"killed by signal {-status}", "signal")
    if status not in STATUSES:
        return f"status {status}", f"status {status} is not in the README's table", f"status {status}"
    if status < 0:
        reason = first_lines(stderr)
        figure = f"status {status}, \"{reason}\""
        if not reason:
            return f"status {status}", "nothing on standard error", "stopped"
        if status == -30:
            return figure, "stopped by a signal (status -30)", "signal"
        if computing_began(log):
            return figure, f"stopped during the run with status {status}: {reason}", "stopped in the run"
        # A refusal names the data set and gives more than its name.
        if line and names_data_set(stderr, line) and len(stderr.split()) >= 5:
            return figure, None, "refused"
        return figure, f"stopped at reading with status {status} without naming {line or 'a data set'}", \
            "stopped at reading"
    if status == 0:
        return "status 0", None, "stopped by X"
    if "its water not kept" in stdout:
        return "water not kept", "the program's water account says the water was not kept", "water not kept"
    if "not converged" in log or "Not converged" in log:
        # A normal end short of convergence must say so on standard output.
        if "converge" not in stdout.lower():
            return "not converged", "not converged but standard output does not say so", "not converged"
        return "not converged", None, "not converged"
    if "Solution converged" not in log:
        return "status 1", None, "normal"
    # Converged: groups against F 237 and residuals against the limit.
    given = {int(g): float(q) for g, q in re.findall(r"^F 237 (\d+) (\S+)", control, re.M)}
    worst = 0.0
    for g, q_given, q_through in re.findall(
            r"^Discharge group (\d+) \([^)]*\): given (\S+) m3/s, through its \d+ faces (\S+) m3/s", log, re.M):
        g, q_given, q_through = int(g), float(q_given), float(q_through)
        reference = given.get(g, q_given)
        worst = max(worst, abs(abs(q_through) - reference) / reference, abs(q_given - reference) / reference)
    limit = re.findall(r"converged below (\S+)\)", log)
    # The line that ends the flow computation gives its last residuals (the
    # report lines are every tenth or hundredth iteration).
    resid = re.findall(r"^Flow computation ended at iteration \d+\..*largest (\S+)", log, re.M)
    figure = f"groups {100 * worst:.2f} %"
    if limit and resid:
        last = float(resid[-1])
        figure += f", residual {last:.3g}"
        # The log prints 3 figures: 1.00e-03 may stand for 0.000999.
        if last > 1.005 * float(limit[-1]):
            return figure, f"converged with residual {last:.3g} above {limit[-1]}", "converged"
    elif not resid:
        return figure, "converged but the log gives no last residuals", "converged"
    if worst > 0.01:
        return figure, "converged but a group misses its discharge by more than 1 %", "converged"
    return figure, None, "converged"
