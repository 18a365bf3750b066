/* The floor that veldrix's start-up cost is measured against: a static C program that makes only
 * the system calls a report needs (open and close the file, open it again, read the 13 header
 * bytes, ask for the length, close, write the report) and prints the same report bytes for a
 * plain demo. It checks nothing that a report on a good demo does not need. */
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char out[1024];
static size_t used;

static void put(const char* text) {
  size_t length = strlen(text);
  if (used + length > sizeof out) length = sizeof out - used;
  memcpy(out + used, text, length);
  used += length;
}

/* A number as the report shows it: the sign position, the digits. */
static void put_number_text(int64_t value) {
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
  text[at] = '\0';
  put(text);
}

static void put_number(int64_t value) {
  put_number_text(value);
  put(" ");
}

static void end_line(void) {
  put("\r\n");
}

static void put_line(const char* label, const char* value) {
  put(label);
  put(value);
  end_line();
}

static void put_number_line(const char* label, int64_t value) {
  put(label);
  put_number(value);
  end_line();
}

/* A number, a dash and the name that goes with it. */
static void put_named_line(const char* label, int64_t number, const char* name) {
  put(label);
  put_number(number);
  put_line("- ", name);
}

static int64_t divide_half_even(int64_t numerator, int64_t denominator) {
  int64_t quotient = numerator / denominator;
  int64_t remainder = numerator % denominator;
  if (remainder < 0) {
    quotient -= 1;
    remainder += denominator;
  }
  if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0)) {
    quotient += 1;
  }
  return quotient;
}

static const char* entry(const char* const* table, int64_t size, int64_t index) {
  return index >= 0 && index < size ? table[index] : "Unknown";
}

static const char* yes_no(uint8_t value) {
  return value > 0 ? "Yes" : "No";
}

int main(int argc, char** argv) {
  static const char* const skills[] = {"I'm Too Young To Die.", "Hey, Not Too Rough.",
                                       "Hurt Me Plenty.", "Ultra-Violence.", "Nightmare!"};
  static const char* const colours[] = {"Green", "Indigo", "Brown", "Red"};
  if (argc != 2) return 1;
  const char* name = argv[1];

  int fd = open(name, O_RDONLY);
  if (fd < 0) return 1;
  close(fd);

  uint8_t header[13] = {0};
  struct stat status;
  fd = open(name, O_RDONLY);
  if (fd < 0 || read(fd, header, sizeof header) < 0 || fstat(fd, &status) != 0) return 1;
  close(fd);

  int64_t players = 0;
  for (int slot = 9; slot < 13; ++slot) players += header[slot] == 1;
  if (players == 0) return 1;
  const int64_t tics = divide_half_even((int64_t)status.st_size - 14, 4 * players);
  const int64_t seconds = divide_half_even(tics, 35);
  int64_t minutes = seconds / 60;
  if (seconds % 60 < 0) minutes -= 1;
  const int64_t rest = seconds - 60 * minutes;
  const char seconds_field[] = {':', (char)('0' + rest / 10), (char)('0' + rest % 10), '\0'};
  const uint8_t episode = header[2], mission = header[3];

  put("File Name   : ");
  put(name);
  put(",   Version      :");
  put_number_text(header[0]);
  end_line();
  put_line("Game        : ", episode > 1 ? "Doom" : mission > 9 ? "Doom 2" : "Doom, or Doom 2");
  put_number_line("Episode     :", episode);
  put_number_line("Mission     :", mission);
  put_named_line("Skill Level :", header[1] + 1, entry(skills, 5, header[1]));
  put_line("-NoMonsters : ", yes_no(header[7]));
  put_line("-Respawn    : ", yes_no(header[5]));
  put_line("-Fast       : ", yes_no(header[6]));
  put_number_line("# of Players:", players);
  put_named_line("Perspective :", header[8] + 1, entry(colours, 4, header[8]));
  put("Duration    :");
  put_number(tics);
  put("(Game Tics),");
  put_number_text(minutes);
  put(seconds_field);
  put(" (Minutes)");
  end_line();
  put_line(" == ", "");
  put_line("VELDRIX v1.12, by the VELDRIX developers", "");
  put_line("Use /? for a list of Command-Line options", "");

  return write(STDOUT_FILENO, out, used) == (ssize_t)used ? 0 : 1;
}
