/* The floor for a report on a Doom 1.9 demo: the system calls such a report needs (open and close
 * the file, open it again, read the 13 header bytes, ask for the length, close, write the report)
 * and the same bytes as veldrix prints, for a demo named in capitals with its extension.
 *   report_vanilla NAME.LMP */
#include "demo_file.h"
#include "doom19_header.h"
#include "usage_screen.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const char* name = argv[1];

  uint8_t header[13] = {0};
  int64_t file_length = 0;
  if (read_demo_start(name, header, sizeof header, &file_length) != (ssize_t)sizeof header)
    return 1;
  struct report r;
  if (!read_doom19_header(header, name, file_length, &r)) return 1;
  put_report(&r);
  put_trailer();
  return write_output(STDOUT_FILENO);
}
