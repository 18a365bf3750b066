#!/usr/bin/env python3
"""Variant demos for the reading test: where the engines stop playing a demo's records.

    python3 make_variants.py           write the committed variants into fixtures/
    python3 make_variants.py --cuts D  write the cut headers into folder D as well

Every variant is made from a committed demo (tests/formats/fixtures, tests/stats/fixtures and the
samples in examples/) by a few byte edits, so this file is the record of how each was made. The
cut headers (a demo cut at every byte of its header, about a thousand files) are not committed:
the test makes them with cut_headers() when it runs. play_variants.py has the engines play all of
them and writes fixtures/engine_tics.tsv, which the test holds the tool to.

Each variant also says what the tool must make of it, beside the engines' tic count:
  tics          the whole tics before the first marker at a record's start, or before the file
                ends: what the engines play, and what the tool must say it plays;
  stop_warning  records go on past the first marker and no footer follows it, so the report warns
                that the engines stop there;
  end_marker    whether a marker stands at the start of a record after the header (None: unsaid);
  cut_header    the file ends inside its header;
  footer        the footer's words as the engine splits its command line (None: no footer);
  warp12        what -WARP 12 on a copy must do: "refused" (a Doom IWAD), "accepted", or None.
"""

import argparse
import os
import struct
import sys
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
FORMATS = ROOT / "tests" / "formats" / "fixtures"
STATS = ROOT / "tests" / "stats" / "fixtures"
SAMPLES = ROOT / "examples"
FIXTURES = HERE / "fixtures"

MARKER = 0x80


@dataclass(frozen=True)
class Footer:
    """What the footer's command line holds, word by word as dsda-doom splits it."""

    kind: str = "pwad"
    port: str = "dsda-doom 0.25.6"
    iwad: str | None = None
    files: tuple = ()
    deh: tuple = ()
    complevel: str | None = None  # the word after -complevel, as the footer's complevel
    format_complevel: object = None  # the format's complevel the footer leaves (None or a number)


@dataclass(frozen=True)
class Variant:
    name: str  # the file name, NAME.LMP
    iwad: str
    data: bytes
    players: int
    tics: int  # the whole tics before the first marker, or before the file ends
    stop_warning: bool = False
    end_marker: bool | None = True
    cut_header: bool = False
    footer: Footer | None = None
    warp12: str | None = None
    note: str = field(default="", compare=False)


def read(folder, name):
    return (folder / name).read_bytes()


def patched(data, edits):
    """data with each (offset, byte) of edits written over it."""
    out = bytearray(data)
    for offset, byte in edits:
        out[offset] = byte
    return bytes(out)


def dsda_footer(command_line, port="dsda-doom 0.25.6"):
    """A PWAD footer as dsda-doom lays it out (its data, then its directory), holding PORTNAME and
    CMDLINE; the offsets count from the P of PWAD."""
    data = b"\n"
    entries = []
    for name, text in ((b"PORTNAME", port.encode()), (b"CMDLINE", command_line.encode())):
        entries.append(struct.pack("<II", 12 + len(data), len(text)) + name.ljust(8, b"\0"))
        data += text + b"\n"
    return b"PWAD" + struct.pack("<II", len(entries), 12 + len(data)) + data + b"".join(entries)


def after_marker(data, marker):
    """Everything from the marker byte at offset marker to the end: the marker and its footer."""
    assert data[marker] == MARKER, marker
    return data[marker:]


def doom19_base():
    """FD2DEMO2's 109 header and first 300 tics (one player, 4-byte records, real input), the turn
    byte of tic 3 set to 0x80 (a marker byte that stands inside a record, so no marker), then a
    marker and CL9's dsda-doom footer."""
    sample = read(SAMPLES, "FD2DEMO2.LMP")
    records = bytearray(sample[13 : 13 + 300 * 4])
    records[2 * 4 + 2] = MARKER
    return sample[:13] + bytes(records) + after_marker(read(FORMATS, "CL9.LMP"), 485)


def marker_variants():
    """A marker at the start of a record, where later records follow: the engines stop there."""
    base = doom19_base()
    out = [
        Variant("M300.LMP", "freedoom2.wad", base, 1, 300, footer=Footer(iwad="freedoom2.wad"),
                note="the 109 base: 300 tics, its marker and a dsda-doom footer"),
    ]
    for tics in (0, 1, 5, 150):
        marked = patched(base, [(13 + 4 * tics, MARKER)])
        out.append(Variant(f"M{tics}.LMP", "freedoom2.wad", marked, 1, tics, stop_warning=True,
                           note=f"the 109 base with a marker after {tics} tics"))
    cl9 = read(FORMATS, "CL9.LMP")
    out.append(Variant("CL9AT10.LMP", "freedoom2.wad", patched(cl9, [(149, MARKER)]), 1, 10,
                       stop_warning=True,
                       note="CL9 (202) with a marker after 10 tics, before its own"))
    # TURBO is a 202 demo of 159 tics: a second player present makes tics of 8 bytes, so its
    # marker falls at the start of player 2's record in tic 80.
    turbo = read(STATS, "TURBO.LMP")
    assert (745 - 109) % 8 == 4
    out.append(Variant("TWOPLAY.LMP", "freedoom2.wad", patched(turbo, [(78, 1)]), 2, 79,
                       footer=Footer(iwad="freedoom2.wad", complevel=None, format_complevel=9),
                       note="TURBO (202) with player 2 present: the marker cuts tic 80"))
    # MP13: 109, players in slots 0 and 2, 60 tics of 8 bytes. A marker at the record of slot 2
    # in tic 11 cuts that tic.
    mp13 = read(FORMATS, "MP13.LMP")
    out.append(Variant("MP13AT10.LMP", "freedoom2.wad", patched(mp13, [(13 + 10 * 8 + 4, MARKER)]),
                       2, 10, stop_warning=True,
                       note="MP13 (slots 0 and 2) with a marker at slot 2's record of tic 11"))
    # LONGTICS: 111, 5-byte records. A marker byte 8 bytes into the records is the turn's high
    # byte of tic 2 (no marker); one at 7 × 5 is a record start.
    longtics = read(FORMATS, "LONGTICS.LMP")
    out.append(Variant("LONGAT7.LMP", "freedoom2.wad",
                       patched(longtics, [(13 + 8, MARKER), (13 + 7 * 5, MARKER)]), 1, 7,
                       stop_warning=True,
                       note="LONGTICS (111) with 0x80 inside tic 2 and a marker after 7 tics"))
    # WVANFAST: Woof 10.5.1's 109 demo of 108 tics, its text footer after the marker at 445.
    woof = read(FORMATS, "WVANFAST.LMP")
    cut = woof[: 13 + 40 * 4] + after_marker(woof, 445)
    text = Footer(kind="text", port="Woof 10.5.1", iwad="freedoom1.wad", complevel="vanilla",
                  format_complevel="vanilla")
    out.append(Variant("WVANTEXT.LMP", "freedoom1.wad", cut, 1, 40, footer=text,
                       note="WVANFAST cut to 40 tics, then its marker and its text footer"))
    out.append(Variant("WVANLATE.LMP", "freedoom1.wad", patched(woof, [(13 + 40 * 4, MARKER)]), 1,
                       40, stop_warning=True,
                       note="WVANFAST with a marker after 40 tics: records, not text, follow it"))
    return out


def cut_record_variants():
    """A demo cut inside a record whose last byte is 0x80: no marker, the engines play the whole
    tics before the cut."""
    sample = read(SAMPLES, "FD1DEMO1.LMP")
    cut = sample[: 13 + 100 * 4 + 3]
    return [Variant("CUTREC.LMP", "freedoom1.wad", cut[:-1] + bytes([MARKER]), 1, 100,
                    end_marker=False,
                    note="FD1DEMO1 cut 3 bytes into tic 101, the last (the turn byte) 0x80")]


def quoted_footer_variants():
    """FD1DEMO1's 109 header and first 100 tics, a marker and a dsda-doom footer whose command line
    quotes words with blanks in them. The words are the ones dsda-doom makes of them (it adds
    each -file and -deh it finds under that name); a complevel comes from the footer alone,
    since 109 implies none."""
    sample = read(SAMPLES, "FD1DEMO1.LMP")
    demo = sample[: 13 + 100 * 4] + bytes([MARKER])
    rows = [
        ("QFILE", '-iwad doom2.wad -file "old -complevel 2 maps.wad" -fast',
         Footer(iwad="doom2.wad", files=("old -complevel 2 maps.wad",)), "accepted"),
        ("QCOMPQ", '-iwad "freedoom1.wad" -complevel "4"',
         Footer(iwad="freedoom1.wad", complevel="4", format_complevel=4), None),
        ("QCOMPU", '-iwad "freedoom1.wad" -file "my maps.wad" plain.wad -complevel 4',
         Footer(iwad="freedoom1.wad", files=("my maps.wad", "plain.wad"), complevel="4",
                format_complevel=4), None),
        ("QDEH", '-iwad freedoom1.wad -deh "my fixes.deh" plain.deh -complevel 2',
         Footer(iwad="freedoom1.wad", deh=("my fixes.deh", "plain.deh"), complevel="2",
                format_complevel=2), None),
        ("QIWAD", '-iwad "C:\\My Games\\doom.wad"', Footer(iwad="C:\\My Games\\doom.wad"),
         "refused"),
        # A backslash before a quote keeps the quote in the word (the C runtime's rule, which
        # dsda-doom follows), so the quoted run goes on to the next quote.
        ("QBSLASH", '-iwad freedoom1.wad -file "a\\" b.wad" c.wad',
         Footer(iwad="freedoom1.wad", files=('a" b.wad', "c.wad")), None),
    ]
    return [Variant(f"{name}.LMP", "freedoom1.wad", demo + dsda_footer(command_line), 1, 100,
                    footer=footer, warp12=warp12, note=f"CMDLINE {command_line}")
            for name, command_line, footer, warp12 in rows]


def variants():
    """Every committed variant, in the order of the table."""
    return marker_variants() + cut_record_variants() + quoted_footer_variants()


# The demos whose headers are cut: (tag, folder, file, IWAD, header size). One per header family
# (the UMAPINFO prefix around a 214 header counts 27 + 109); the DSDA prefix is left out.
CUT_SOURCES = [
    ("D12", FORMATS, "DOOM12.LMP", "freedoom1.wad", 7),
    ("V19", FORMATS, "CL7RESP.LMP", "freedoom2.wad", 13),
    ("L111", FORMATS, "LONGTICS.LMP", "freedoom2.wad", 13),
    ("B200", FORMATS, "BOOM200.LMP", "freedoom2.wad", 301),
    ("B202", FORMATS, "CL9.LMP", "freedoom2.wad", 109),
    ("MBF", FORMATS, "CL11NET.LMP", "freedoom1.wad", 109),
    ("LXD", FORMATS, "LXDOOM.LMP", "freedoom2.wad", 108),
    ("P214", FORMATS, "CL17.LMP", "freedoom2.wad", 109),
    ("M21", FORMATS, "CL21NOMO.LMP", "freedoom2.wad", 90),
    ("UMI", FORMATS, "UMAPINFO.LMP", "freedoom2.wad", 136),
]


def cut_headers():
    """Each CUT_SOURCES demo cut after every byte of its header: 1 to header size - 1 bytes."""
    out = []
    for tag, folder, name, iwad, header in CUT_SOURCES:
        data = read(folder, name)
        for size in range(1, header):
            out.append(Variant(f"C{tag}_{size:03d}.LMP", iwad, data[:size], 1, 0, end_marker=None,
                               cut_header=True, note=f"{name} cut to {size} of {header} bytes"))
    return out


def write(folder, items):
    folder.mkdir(parents=True, exist_ok=True)
    for variant in items:
        (folder / variant.name).write_bytes(variant.data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cuts", metavar="FOLDER", help="also write the cut headers there")
    args = parser.parse_args()
    write(FIXTURES, variants())
    print(f"{len(variants())} variants in {os.path.relpath(FIXTURES)}")
    if args.cuts:
        write(Path(args.cuts), cut_headers())
        print(f"{len(cut_headers())} cut headers in {args.cuts}")


if __name__ == "__main__":
    sys.exit(main())
