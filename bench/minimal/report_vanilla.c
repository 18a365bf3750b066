/* The floor for a report on a Doom 1.9 demo: the system calls such a report needs (open and close
 * the file, open it again, read it, ask for the length, close, write the report), the search for
 * the first end marker at the start of a record, where the records end, and the same bytes as
 * veldrix prints, for a demo named in capitals with its extension.
 *   report_vanilla NAME.LMP */
#include <string.h>

#include "demo_file.h"
#include "doom19_header.h"
#include "usage_screen.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const char* name = argv[1];

  static uint8_t file[16384 + 347];
  int64_t file_length = 0;
  const ssize_t got = read_demo_start(name, file, sizeof file, &file_length);
  if (got < 13 || got != file_length) return 1;
  struct report r;
  if (!read_doom19_header(file, name, file_length, &r)) return 1;
  /* The records end at the first marker at a record's start; one that ends the file counts its
   * whole tics, as the length does. */
  const uint8_t* at = file + 13;
  const uint8_t* end = file + got;
  while ((at = memchr(at, 0x80, (size_t)(end - at))) != NULL && (at - file - 13) % 4 != 0) ++at;
  if (at == NULL || at + 1 != end) return 1;
  put_report(&r);
  put_trailer();
  return write_output(STDOUT_FILENO);
}
