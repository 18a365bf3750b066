#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus under fuzz/corpus/ (run from anywhere; python3 only)."""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
examples = here.parent / "examples"


def write(folder, name, data):
    path = here / "corpus" / folder / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def tail_seed(text, width=80, screen=False):
    return bytes([width << 1 | screen]) + text


tails = {
    "warp_view": b"DEMO -WARP 5 -VIEW",
    "view_warp": b"demo -view -warp 12",
    "too_high": b"DEMO -WARP 33",
    "negative": b"DEMO -WARP -5",
    "help": b"/?",
    "empty": b"",
    "hex_level": b"X.LMP -WARP &H1F",
    "half_level": b"DEMO -WARP 1.5",
    "exponent": b"DEMO -WARP 2E1",
    "type_mark": b"DEMO -WARP 4%",
    "controls": b"\x01\x1b[31m\x7f\x80\xff\xc3\xa9 -WARP 7",
}
for name, text in tails.items():
    write("command_tail", name, tail_seed(text))
write("command_tail", "screen_narrow", tail_seed(tails["warp_view"], width=20, screen=True))
write("command_tail", "screen_controls", tail_seed(tails["controls"], width=40, screen=True))


def run_seed(held, warp=False, view=False, mode=0, level=b"", number=0, width=80, fail=None,
             footer=0, word=0):
    flags = warp | view << 1 | mode << 4 | (fail is not None) << 6
    settings = bytes([flags, width, fail or 0]) + struct.pack("<Q", number)
    return settings + bytes([len(level) | footer << 2 | word << 4]) + level + held


one_player = bytes([109, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0])
for sample in ("FD1DEMO1.LMP", "FD2DEMO2.LMP"):
    demo = (examples / sample).read_bytes()
    write("whole_run", sample.lower(), run_seed(demo))
    write("whole_run", "warp_" + sample.lower(), run_seed(demo, warp=True, level=b"7"))
write("whole_run", "view", run_seed(one_player + bytes(8) + b"\x80", view=True))
# Lengths up to 8 MiB (mode 2): the largest file, of zeros after the header and no end marker,
# and a marker early that 4 MiB of zeros follow (the engines stop at it).
largest = 8 << 20
write("whole_run", "large", run_seed(one_player, mode=2, number=largest - len(one_player)))
write("whole_run", "early_marker", run_seed(one_player + bytes(8) + b"\x80", mode=2, number=4 << 20))
write("whole_run", "footer", run_seed(one_player, mode=3, number=1000, warp=True, level=b"3"))
# Footers with a command line (mode 3): a PWAD whose CMDLINE says "-complevel 007", Woof's text
# footer with "-complevel vanilla", and text with no final line feed.
write("whole_run", "footer_cmdline", run_seed(one_player, mode=3, number=700, footer=1, word=5))
write("whole_run", "text_footer", run_seed(one_player, mode=3, number=700, footer=2, word=0))
write("whole_run", "text_no_line_end", run_seed(one_player, mode=3, number=9, footer=3, word=3))


def last_tic(footer_size):
    """The number (mode 3) that puts a footer of footer_size bytes, its marker counted, last."""
    return (largest - len(one_player) - footer_size) // 4


# The footer at the far end of the largest file: a PWAD whose CMDLINE says "-complevel boom"
# (1 + 12 + 15 + 16 bytes); the empty PWAD (13 bytes) after an early marker, which ends the
# records first; and a text footer that 100 zeros follow (bits 32-47 of the number).
write("whole_run", "footer_far", run_seed(one_player, mode=3, number=last_tic(44), footer=1, word=1))
write("whole_run", "footer_after_marker",
      run_seed(one_player + bytes(8) + b"\x80" + b"junk", mode=3, number=last_tic(13)))
write("whole_run", "text_then_zeros", run_seed(one_player, mode=3, number=100 << 32 | 700, footer=2))
# Other headers: Doom 1.2, longtics, a DSDA prefix (whose stored marker the footer mode sets) and a
# UMAPINFO prefix, each around a Doom 1.9 header.
write("whole_run", "doom_1_2", run_seed(bytes([2, 1, 1, 1, 0, 0, 0]) + bytes(8) + b"\x80"))
longtics = bytes([111, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0])
write("whole_run", "longtics", run_seed(longtics + bytes(10), mode=3, number=2, footer=2, word=7))
dsda = bytes([255, 0x1D]) + b"DSDA" + bytes([0xE6, 2]) + struct.pack(">II", 0, 500) + bytes([0])
write("whole_run", "dsda", run_seed(dsda + one_player, mode=3, number=500, footer=1, word=5))
umapinfo = bytes([255]) + b"PR+UM\0\x01\x01\0\x08UMAPINFOMAP01\0\0\0"
write("whole_run", "umapinfo",
      run_seed(umapinfo + one_player + bytes(8) + b"\x80", warp=True, level=b"5"))
# A file cut inside its header with a player present, and an empty file.
write("whole_run", "header_cut", run_seed(one_player[:10]))
write("whole_run", "empty", run_seed(b""))
write("whole_run", "short", run_seed(bytes(5), view=True))
write("whole_run", "failing_write", run_seed(one_player, warp=True, level=b"9", fail=6))

# The statistics fuzzer takes the file itself: the samples and some of the engines' recordings.
fixtures = here.parent / "tests" / "stats" / "fixtures"
for sample in ("FD1DEMO1.LMP",):
    write("statistics", sample.lower(), (examples / sample).read_bytes())
for fixture in ("ACTIONS.LMP", "CROSS.LMP", "LONGTICS.LMP", "TURBO.LMP", "WOOF21.LMP"):
    write("statistics", fixture.lower(), (fixtures / fixture).read_bytes())

# The JSON fuzzer takes the file itself too: a demo of each family, the text footer, a footer
# naming PWADs and patches, and one whose texts are no UTF-8.
formats = here.parent / "tests" / "formats" / "fixtures"
for fixture in ("DOOM12.LMP", "CL17.LMP", "DSDA.LMP", "UMAPINFO.LMP", "WVANFAST.LMP", "MP13.LMP"):
    write("json", fixture.lower(), (formats / fixture).read_bytes())
write("json", "actions.lmp", (fixtures / "ACTIONS.LMP").read_bytes())


def pwad(lumps):
    data, directory = b"", b""
    for name, lump in lumps:
        directory += struct.pack("<II", 12 + len(data), len(lump)) + name.ljust(8, b"\0")
        data += lump
    return b"PWAD" + struct.pack("<II", len(lumps), 12 + len(data)) + data + directory


write("json", "files_and_patches", one_player + bytes(8) + b"\x80" + pwad([
    (b"PORTNAME", b"dsda-doom 0.25.6"),
    (b"CMDLINE", b'-iwad "C:\\My WADs\\doom2.wad" -file "a b.wad" c.wad -deh d.deh -complevel 009')]))
write("json", "not_utf8", one_player + bytes(8) + b"\x80" + pwad([
    (b"PORT\xe9", b"caf\xe9 \xc3\x28"), (b"CMDLINE", b"-file \xff\xfe.wad")]))
write("json", "unknown_format", bytes([150, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0]) + bytes(8) + b"\x80")


# The second form's fuzzer: flags (bit 0 --stats, 1 --tics, 2 a folder, 3 a missing name, 4 small
# letters, 5 a failing read), the file count less one, the failing read, then the files, each but
# the last after its 2-byte length.
def input_seed(files, stats=True, tics=False, folder=False, missing=False, small=False, fail=None,
               json=False):
    flags = (stats | tics << 1 | folder << 2 | missing << 3 | small << 4 | (fail is not None) << 5
             | json << 6)
    data = bytes([flags, len(files) - 1, fail or 0])
    for i, file in enumerate(files):
        data += (struct.pack("<H", len(file)) if i + 1 < len(files) else b"") + file
    return data


longturn = (fixtures / "LONGTURN.LMP").read_bytes()
actions = (fixtures / "ACTIONS.LMP").read_bytes()
turbo = (fixtures / "TURBO.LMP").read_bytes()
sample = (examples / "FD1DEMO1.LMP").read_bytes()
two_players = (formats / "MP13.LMP").read_bytes()
write("input_run", "stats_longturn", input_seed([longturn]))
write("input_run", "tics_longturn", input_seed([longturn], stats=False, tics=True))
write("input_run", "both_three", input_seed([longturn, actions, turbo], tics=True))
write("input_run", "folder_missing", input_seed([sample, two_players], folder=True, missing=True))
write("input_run", "tics_named", input_seed([two_players, sample], stats=False, tics=True,
                                            small=True, missing=True))
write("input_run", "failing_read", input_seed([longturn, sample], tics=True, fail=3))
write("input_run", "no_player", input_seed([one_player[:9] + bytes(4) + b"\x80", longturn]))
write("input_run", "failing_statistics_read", input_seed([longturn], fail=2))
write("input_run", "json_folder_missing",
      input_seed([actions, one_player[:9] + bytes(4) + b"\x80", two_players], folder=True,
                 missing=True, json=True))
write("input_run", "json_named", input_seed([longturn, sample], small=True, json=True))
