#!/usr/bin/env python3
"""The README's sample object is what its command prints: the ```sh block before the README's
first ```json block holds one command, a run of build/default/veldrix, which is run from the top
of the source tree with the binary under test; the one line it prints must be the object shown,
key for key and in the same order (the README spreads it over several lines).

  readme_example_check.py VELDRIX SOURCE_DIR
"""
import json
import pathlib
import shlex
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def ordered(text):
    """The value with every object as its list of pairs, so that order counts."""
    return json.loads(text, object_pairs_hook=list)


veldrix, source = sys.argv[1], pathlib.Path(sys.argv[2])
lines = (source / "README.md").read_text(encoding="utf-8").splitlines()
try:
    start = lines.index("```json")
    end = lines.index("```", start + 1)
    command_at = max(i for i in range(start) if lines[i] == "```sh")
except ValueError:
    fail("no ```json block after a ```sh block in the README")
command = shlex.split(lines[command_at + 1])
if command[0] != "build/default/veldrix":
    fail(f"the command before the sample object is no run of build/default/veldrix: {command}")
run = subprocess.run([veldrix, *command[1:]], cwd=source, capture_output=True, check=False)
output = run.stdout.decode("utf-8")
if run.returncode != 0 or output.count("\n") != 1:
    fail(f"{' '.join(command)} ended with {run.returncode} and printed {output!r}")
if ordered(output) != ordered("\n".join(lines[start + 1:end])):
    print("README:", json.dumps(ordered("\n".join(lines[start + 1:end]))))
    print("output:", json.dumps(ordered(output)))
    fail("the README's sample object is not what its command prints")
print("the README's sample object is what its command prints")
