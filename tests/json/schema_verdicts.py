#!/usr/bin/env python3
"""python3-jsonschema's verdict (draft 2020-12) on each line of a file, one a line: 1 when the
schema takes the line's value, 0 when it refuses it. Exits 77 without the jsonschema module.

  schema_verdicts.py SCHEMA LINES
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("SKIPPED: no jsonschema module (apt-get install python3-jsonschema)")
    sys.exit(77)

with open(sys.argv[1], encoding="utf-8") as file:
    validator = jsonschema.Draft202012Validator(json.load(file))
with open(sys.argv[2], encoding="utf-8") as file:
    for line in file:
        print(1 if validator.is_valid(json.loads(line)) else 0)
