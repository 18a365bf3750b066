/* The floor for a demo file that does not exist: one attempt to open NAME.LMP, then the diagnostic
 * on standard error and the trap line, an empty line and the usage screen on standard output, as
 * veldrix writes them, and exit status 1.
 *   missing_file NAME      (NAME in capitals) */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "usage_screen.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char name[256];
  if (snprintf(name, sizeof name, "%s.LMP", argv[1]) >= (int)sizeof name) return 2;
  const int fd = open(name, O_RDONLY);
  if (fd >= 0) return 2; /* the file is there: this program has nothing to show */

  char diagnostic[512];
  const int length =
      snprintf(diagnostic, sizeof diagnostic, "veldrix: %s: %s\n", name, strerror(errno));
  if (length < 0 || write(STDERR_FILENO, diagnostic, (size_t)length) != length) return 2;
  put("Error: Could Not Open File: ");
  put_line(name);
  end_line();
  put_usage_screen();
  write_output(STDOUT_FILENO);
  return 1;
}
