/* The output of a minimal program: built in one buffer and written with one system call at the
 * end, as veldrix writes its own. Lines end in CR LF. */
#pragma once

#include <stdint.h>
#include <string.h>
#include <unistd.h>

#ifndef OUTPUT_CAPACITY
#define OUTPUT_CAPACITY 2048
#endif

static char output[OUTPUT_CAPACITY];
static size_t output_used;

static inline void put_bytes(const char* bytes, size_t length) {
  if (output_used + length > sizeof output) length = sizeof output - output_used;
  memcpy(output + output_used, bytes, length);
  output_used += length;
}

static inline void put(const char* text) {
  put_bytes(text, strlen(text));
}

static inline void end_line(void) {
  put("\r\n");
}

static inline void put_line(const char* text) {
  put(text);
  end_line();
}

/* A number as the report shows it: a blank or the minus sign, then the digits. */
static inline void put_number_text(int64_t value) {
  char digits[24];
  int count = 0;
  uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
  do {
    digits[count++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char text[26];
  int at = 0;
  text[at++] = value < 0 ? '-' : ' ';
  while (count > 0) text[at++] = digits[--count];
  put_bytes(text, (size_t)at);
}

/* A number followed by the blank every report number has after it. */
static inline void put_number(int64_t value) {
  put_number_text(value);
  put(" ");
}

/* Writes the whole output on the descriptor; 0 when every byte went out. */
static inline int write_output(int descriptor) {
  return write(descriptor, output, output_used) == (ssize_t)output_used ? 0 : 1;
}
