"""The worked examples of the docs, run as written there: the shell block
after the line of a page that names the test, run in a directory with Q the
source tree and E the program."""
import os
import re
import subprocess
import sys


def doc_block(source, page, name):
    """The shell block of docs/PAGE after the line that names the test NAME."""
    text = open(os.path.join(source, "docs", page)).read()
    m = re.search(re.escape(name) + r".*?\n```sh\n(.*?)\n```", text, re.S)
    if not m:
        sys.exit(f"no block of {name} in docs/{page}")
    return m.group(1)


def run_doc_block(block, work, source, engine):
    """Runs the block in `work` under bash -euo pipefail, prints what it said
    and returns its exit status."""
    run = subprocess.run(["bash", "-euo", "pipefail", "-c", block], cwd=work, env=dict(os.environ, Q=source, E=engine),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(run.stdout)
    return run.returncode
