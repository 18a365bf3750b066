/* The floor for -WARP on a Doom 1.9 demo: open the file for reading and writing, lock it, read the
 * 13 header bytes, write the new map byte, ask for the length, close, and print what veldrix
 * prints: the command line, then the report with the old and the new map.
 *   warp NAME -WARP LEVEL      (the file is NAME.LMP; NAME in capitals) */
#define _GNU_SOURCE /* F_OFD_SETLKW */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "doom19_header.h"
#include "usage_screen.h"

int main(int argc, char** argv) {
  if (argc != 4) return 1;
  char name[256];
  if (snprintf(name, sizeof name, "%s.LMP", argv[1]) >= (int)sizeof name) return 1;
  const int level = atoi(argv[3]);

  const int fd = open(name, O_RDWR);
  struct flock whole = {.l_type = F_WRLCK, .l_whence = SEEK_SET};
  uint8_t header[13] = {0};
  struct stat status;
  if (fd < 0 || fcntl(fd, F_OFD_SETLKW, &whole) != 0 ||
      read(fd, header, sizeof header) != (ssize_t)sizeof header || fstat(fd, &status) != 0)
    return 1;
  struct report r;
  if (!read_doom19_header(header, name, (int64_t)status.st_size, &r)) return 1;
  r.new_mission = level;
  const uint8_t new_map = (uint8_t)level;
  if (r.mission != level && pwrite(fd, &new_map, 1, 3) != 1) return 1;
  close(fd);

  put(argv[1]);
  put(" ");
  put(argv[2]);
  put(" ");
  put_line(argv[3]);
  put_report(&r);
  put_trailer();
  return write_output(STDOUT_FILENO);
}
