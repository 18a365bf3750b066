#!/usr/bin/env python3
"""Every JSON object veldrix prints is valid against docs/veldrix-demo.schema.json, checked by a
real validator (python3-jsonschema, draft 2020-12): the objects of --json over every fixture and
sample demo named (folders stand for the demos below them) and a name that names nothing, and
every object the end-to-end tests print (their runner appends each line to VELDRIX_JSON_CAPTURE).
Every line must be UTF-8, end in a lone line feed and hold one object. The schema must be valid
itself and name the tool's version.

  schema_check.py --schema FILE --version VERSION --e2e E2E_TESTS [--e2e-filter F] VELDRIX PATH...

VELDRIX_UNDER_TEST, when set, is the command that runs veldrix (as for the end-to-end tests,
which get it too). Exits 77 (skipped) when the jsonschema module is missing.
"""
import argparse
import json
import os
import shlex
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("SKIPPED: no jsonschema module (apt-get install python3-jsonschema)")
    sys.exit(77)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def objects_of(output, source):
    """The objects of a run's standard output, one a line."""
    if output and not output.endswith(b"\n"):
        fail(f"{source}: the output does not end in a line feed")
    objects = []
    for number, line in enumerate(output.splitlines(keepends=False), 1):
        if line.endswith(b"\r"):
            fail(f"{source}, line {number}: a carriage return before the line feed")
        try:
            text = line.decode("utf-8")
            value = json.loads(text, parse_constant=lambda name: fail(f"{name} is no JSON"))
        except (UnicodeDecodeError, json.JSONDecodeError) as error:
            fail(f"{source}, line {number}: {error}: {line[:200]!r}")
        if not isinstance(value, dict):
            fail(f"{source}, line {number}: not an object")
        objects.append((f"{source}, line {number}", value))
    return objects


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--schema", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--e2e", required=True)
    parser.add_argument("--e2e-filter", default="*")
    parser.add_argument("veldrix")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()

    with open(args.schema, encoding="utf-8") as file:
        schema = json.load(file)
    jsonschema.Draft202012Validator.check_schema(schema)
    if schema.get("$id", "").rsplit(":", 1)[-1] != args.version:
        fail(f"the schema's $id {schema.get('$id')!r} does not end in the version {args.version}")
    if f"VELDRIX {args.version}" not in schema.get("description", ""):
        fail(f"the schema's description does not name VELDRIX {args.version}")
    validator = jsonschema.Draft202012Validator(schema)

    veldrix = shlex.split(os.environ.get("VELDRIX_UNDER_TEST") or "") or [args.veldrix]
    named = [*args.paths, "no such demo"]
    run = subprocess.run([*veldrix, "--json", *named], stdin=subprocess.DEVNULL,
                         capture_output=True, check=False)
    if run.returncode != 1:
        fail(f"veldrix --json over the fixtures and a missing name ended with {run.returncode}")
    objects = objects_of(run.stdout, "veldrix --json " + " ".join(named))
    if not any("error" in value for _, value in objects):
        fail("the missing name gave no failure object")

    with tempfile.TemporaryDirectory() as scratch:
        capture = os.path.join(scratch, "lines")
        open(capture, "wb").close()
        tests = subprocess.run([args.e2e, f"--gtest_filter={args.e2e_filter}"],
                               env={**os.environ, "VELDRIX_JSON_CAPTURE": capture},
                               stdin=subprocess.DEVNULL, capture_output=True, check=False)
        if tests.returncode != 0:
            sys.stdout.write(tests.stdout.decode("utf-8", "replace")[-4000:])
            fail("the end-to-end tests failed")
        with open(capture, "rb") as file:
            objects += objects_of(file.read(), "the end-to-end tests")

    invalid = 0
    for where, value in objects:
        for error in validator.iter_errors(value):
            invalid += 1
            path = "/".join(str(part) for part in error.absolute_path)
            print(f"{where} ({value.get('file')!r}), at /{path}: {error.message[:300]}")
    if invalid:
        fail(f"{invalid} errors in {len(objects)} objects")
    failures = sum(1 for _, value in objects if "error" in value)
    print(f"{len(objects)} objects valid against {args.schema} ({failures} of them failures)")


main()
