#!/usr/bin/env python3
"""The man page's sample object is what its command prints: the page, as groff renders it, holds
an example "$ veldrix --json NAME" followed by the object spread over lines up to an empty line.
The command is run in a folder holding a copy of the fixture it names, and the one line it prints
must be the object shown, key for key and in the same order.

  man_example_check.py VELDRIX PAGE FIXTURES
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def ordered(text):
    """The value with every object as its list of pairs, so that order counts."""
    return json.loads(text, object_pairs_hook=list)


veldrix, page, fixtures = pathlib.Path(sys.argv[1]).resolve(), sys.argv[2], pathlib.Path(sys.argv[3])
rendered = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", page], capture_output=True,
                          check=True, text=True).stdout.splitlines()
prompt = "$ veldrix --json "
starts = [i for i, line in enumerate(rendered) if line.lstrip().startswith(prompt)
          and "|" not in line and rendered[i + 1].strip() == "{"]
if len(starts) != 1:
    fail(f"expected one example '{prompt}NAME' followed by an object in {page}, found {len(starts)}")
start = starts[0]
end = rendered.index("", start)
name = rendered[start].strip()[len(prompt):]
sample = "\n".join(rendered[start + 1:end])

with tempfile.TemporaryDirectory() as folder:
    for fixture in fixtures.glob("*.LMP"):
        shutil.copy(fixture, folder)
    run = subprocess.run([veldrix, "--json", name], cwd=folder, capture_output=True, check=False)
output = run.stdout.decode("utf-8")
if run.returncode != 0 or output.count("\n") != 1:
    fail(f"veldrix --json {name} ended with {run.returncode} and printed {output!r}")
try:
    shown = ordered(sample)
except json.JSONDecodeError as error:
    fail(f"the man page's sample object is no JSON: {error}")
if ordered(output) != shown:
    print("page:  ", json.dumps(shown))
    print("output:", json.dumps(ordered(output)))
    fail("the man page's sample object is not what its command prints")
print(f"the man page's sample object is what veldrix --json {name} prints")
