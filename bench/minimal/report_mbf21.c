/* The floor for a report on an MBF21 demo (version byte 221) with a dsda-doom footer: open and
 * close the file, open it again, read it up to 16 KiB, ask for the length, close, then find the end
 * marker at a tic boundary and the PWAD after it, and print the report with the format line and
 * the footer's PORTNAME and CMDLINE, the same bytes as veldrix.
 *   report_mbf21 NAME.LMP */
#include <stdlib.h>

#include "demo_file.h"
#include "report_lines.h"
#include "usage_screen.h"

static uint8_t file[16384];
static size_t file_size;

static uint32_t little_endian_32(size_t at) {
  return (uint32_t)file[at] | (uint32_t)file[at + 1] << 8 | (uint32_t)file[at + 2] << 16 |
         (uint32_t)file[at + 3] << 24;
}

/* A footer lump's text on one report line: control bytes as blanks, trailing blanks left off. */
static void put_lump_line(const char* label, size_t at, size_t size) {
  char text[256];
  size_t length = 0;
  for (size_t i = 0; i < size && length < sizeof text - 1; ++i) {
    const uint8_t c = file[at + i];
    text[length++] = c < 32 || c == 127 ? ' ' : (char)c;
  }
  while (length > 0 && text[length - 1] == ' ') --length;
  text[length] = '\0';
  put(label);
  put_line(text);
}

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const char* name = argv[1];

  int64_t file_length = 0;
  const ssize_t got = read_demo_start(name, file, sizeof file, &file_length);
  if (got < 0) return 1;
  file_size = (size_t)got;

  /* The MBF21 header: N comp flags at 32, the player slots after them, the tics at 65 + N. */
  if (file_size < 33 || file[0] != 221) return 1;
  const size_t flags = file[32], slots = 33 + flags, tics_start = 65 + flags;
  if (file_size < tics_start) return 1;
  int players = 0;
  for (size_t slot = slots; slot < slots + 4; ++slot) players += file[slot] == 1;
  if (players == 0) return 1;

  const size_t record = 5 * (size_t)players;
  size_t marker = tics_start;
  while (marker < file_size && file[marker] != 0x80) marker += record;
  if (marker >= file_size) return 1;

  size_t pwad = marker + 1;
  while (pwad + 12 <= file_size && memcmp(file + pwad, "PWAD", 4) != 0) ++pwad;
  if (pwad + 12 > file_size) return 1;
  const size_t lumps = little_endian_32(pwad + 4), directory = pwad + little_endian_32(pwad + 8);
  size_t port_at = 0, port_size = 0, command_at = 0, command_size = 0;
  for (size_t lump = 0; lump < lumps && directory + 16 * (lump + 1) <= file_size; ++lump) {
    const size_t entry = directory + 16 * lump;
    const size_t at = pwad + little_endian_32(entry), size = little_endian_32(entry + 4);
    if (at + size > file_size) return 1;
    if (memcmp(file + entry + 8, "PORTNAME", 8) == 0) port_at = at, port_size = size;
    if (memcmp(file + entry + 8, "CMDLINE\0", 8) == 0) command_at = at, command_size = size;
  }

  int complevel = 21;
  for (size_t i = command_at; i + 11 < command_at + command_size; ++i) {
    if (memcmp(file + i, "-complevel ", 11) == 0) complevel = atoi((const char*)file + i + 11);
  }

  const struct report r = {
      .file_name = name,
      .version = file[0],
      .episode = file[8],
      .mission = file[9],
      .new_mission = -1,
      .skill = file[7],
      .no_monsters = file[17],
      .respawn = file[15],
      .fast = file[16],
      .players = players,
      .viewer = file[11],
      .tics = (int64_t)((marker - tics_start) / record),
  };
  put_report(&r);
  put("Format      : MBF21, complevel");
  put_number_text(complevel);
  end_line();
  if (port_size > 0) put_lump_line("Recorded by : ", port_at, port_size);
  if (command_size > 0) put_lump_line("Command line: ", command_at, command_size);
  put_trailer();
  return write_output(STDOUT_FILENO);
}
