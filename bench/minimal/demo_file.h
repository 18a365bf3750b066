/* The reading of a demo file that a report needs: the file is opened once to see that it is
 * there and closed, then opened again, its first bytes read and its length asked for. */
#pragma once

#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

/* Reads up to size bytes from the start of the file into bytes; the count read, or -1. The file's
 * length goes to file_length. */
static inline ssize_t read_demo_start(const char* name, uint8_t* bytes, size_t size,
                                      int64_t* file_length) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return -1;
  close(fd);
  struct stat status;
  fd = open(name, O_RDONLY);
  if (fd < 0) return -1;
  const ssize_t got = read(fd, bytes, size);
  const int stat_result = fstat(fd, &status);
  close(fd);
  if (got < 0 || stat_result != 0) return -1;
  *file_length = (int64_t)status.st_size;
  return got;
}
