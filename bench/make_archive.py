#!/usr/bin/env python3
"""Makes a folder of realistic demos, as an archive holds them, from the repository's real ones.

    make_archive.py VELDRIX COUNT FOLDER

Each demo takes the header of a source (the samples, the fixtures of tests/formats,
tests/stats and tests/reading), whole tics' records cut from the sources of the same record
layout and joined to a length drawn from a log-normal spread (median 1,200 tics, a few of tens of
thousands), the end marker and the source's footer; some are cut short anywhere in their records,
and the sources whose records cannot be told apart (cut or damaged ones) are copied as they are.
The demos stand 1,000 to a folder under FOLDER/demos, and FOLDER/list names them all from FOLDER,
one a line, in the order veldrix reads them. VELDRIX (its --json and --tics) says where each
source's records stand.
The same COUNT always makes the same bytes.
"""
import json
import math
import pathlib
import random
import subprocess
import sys

MARKER = 0x80
LONGTICS = ("Longtics", "PrBoom-plus", "MBF21")  # the formats of 5-byte records
PER_FOLDER = 1000


def sources(repo):
    names = sorted((repo / "examples").glob("*.LMP"))
    for folder in ("tests/formats/fixtures", "tests/stats/fixtures", "tests/reading/fixtures"):
        names += sorted((repo / folder).glob("*.LMP"))
    return names


def action_length(data, at):
    """The length of a DSDA action byte and the data its bits bring."""
    bits = data[at]
    return 1 + (1 if bits & 0x02 else 0) + (1 if bits & 0x04 else 0) + (2 if bits & 0x20 else 0)


def walk(data, start, players, size, actions):
    """The offsets of the whole tics from start on, and where the marker stands (or None)."""
    tics = []
    at = start
    while True:
        tic_start = at
        for _ in range(players):
            if at < len(data) and data[at] == MARKER:
                return tics, at
            if at + size + (1 if actions else 0) > len(data):
                return tics, None
            at += size
            if actions:
                if at + action_length(data, at) > len(data):
                    return tics, None
                at += action_length(data, at)
        tics.append((tic_start, at))


def shown_records(veldrix, name):
    """Forward, side and turn of the file's records, as veldrix's --tics shows them."""
    run = subprocess.run([veldrix, "--tics", str(name)], capture_output=True, text=True)
    records = []
    for line in run.stdout.splitlines():
        fields = line.split()
        records.append((int(fields[2]), int(fields[3]), int(fields[4])))
    return records


def signed(byte):
    return byte - 256 if byte > 127 else byte


def layout_of(data, facts, shown):
    """Where the records start and how they are laid out: the layout whose tic count and marker
    agree with what veldrix says of the file, and whose records are those it shows; None when no
    layout does."""
    players = len(facts.get("players") or [])
    tics = facts.get("tics")
    if not players or not tics or not facts.get("end_marker") or not shown:
        return None
    form = facts.get("format") or {}
    # A file of records of no input reads as well in either length, from another start: the
    # length is the format's.
    size = 5 if form.get("name") in LONGTICS else 4
    actions = form.get("prefix") == "DSDA"
    for start in range(0, min(len(data), 1200)):
        if not actions and data[start + tics * players * size:][:1] != bytes([MARKER]):
            continue
        at, first = start, []
        for _ in shown:
            if at + size + (1 if actions else 0) > len(data):
                break
            turn = (int.from_bytes(data[at + 2:at + 4], "little", signed=True)
                    if size == 5 else signed(data[at + 2]))
            first.append((signed(data[at]), signed(data[at + 1]), turn))
            at += size + (action_length(data, at + size) if actions else 0)
        if first != shown:
            continue
        records, marker = walk(data, start, players, size, actions)
        if len(records) == tics and marker is not None:
            return {"start": start, "players": players, "size": size, "actions": actions,
                    "tics": records, "marker": marker}
    return None


def main():
    veldrix, count, folder = sys.argv[1], int(sys.argv[2]), pathlib.Path(sys.argv[3])
    repo = pathlib.Path(__file__).resolve().parent.parent
    names = sources(repo)
    run = subprocess.run([veldrix, "--json", *map(str, names)], capture_output=True, text=True)
    facts = [json.loads(line) for line in run.stdout.splitlines()]
    assert len(facts) == len(names), "one object a source"

    parsed, whole = [], []
    for name, fact in zip(names, facts):
        data = name.read_bytes()
        layout = layout_of(data, fact, shown_records(veldrix, name))
        if layout is None:
            whole.append(data)
        else:
            layout["data"] = data
            layout["human"] = name.parent.name == "examples"
            parsed.append(layout)
    groups = {}
    for source in parsed:
        groups.setdefault((source["players"], source["size"], source["actions"]), []).append(source)
    humans = [s for s in parsed if s["human"]]

    rng = random.Random(count)
    (folder / "demos").mkdir(parents=True, exist_ok=True)
    listed = []
    for i in range(count):
        sub = folder / "demos" / f"d{i // PER_FOLDER:04d}"
        if i % PER_FOLDER == 0:
            sub.mkdir(exist_ok=True)
        path = sub / f"{i:06d}.LMP"
        listed.append(str(path.relative_to(folder)))
        if rng.random() < 0.02:
            path.write_bytes(rng.choice(whole))
            continue
        # Half the demos are people's play, the rest the engines' recordings of every format.
        base = rng.choice(humans) if rng.random() < 0.5 else rng.choice(parsed)
        group = groups[(base["players"], base["size"], base["actions"])]
        length = min(100000, max(35, int(math.exp(rng.gauss(math.log(1200), 1.05)))))
        body = bytearray()
        tics = 0
        while tics < length:
            source = rng.choice(group)
            first = rng.randrange(len(source["tics"]))
            last = min(len(source["tics"]), first + length - tics)
            body += source["data"][source["tics"][first][0]:source["tics"][last - 1][1]]
            tics += last - first
        data = base["data"]
        demo = data[:base["start"]] + bytes(body) + data[base["marker"]:]
        if rng.random() < 0.03:
            demo = demo[:base["start"] + rng.randrange(len(body) + 1)]
        path.write_bytes(demo)
    (folder / "list").write_text("".join(name + "\n" for name in listed))


if __name__ == "__main__":
    main()
