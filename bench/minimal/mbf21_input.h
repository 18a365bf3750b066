/* The second form's work on an MBF21 demo (version byte 221, 5-byte longtics records) with a PWAD
 * footer after its end marker and no FEATURES signature, as the --stats and --json programs need
 * it: the file read whole (open and close, open again, read, ask for the length, close), the
 * header's values, the records up to the end marker, the footer's directory, PORTNAME and CMDLINE
 * texts, and every player's input figures. Other formats (short records, a DSDA prefix, a text
 * footer, a signature to check) are not read: such a demo makes the program fail. */
#pragma once

#include <stdint.h>
#include <string.h>

#include "demo_file.h"

#define DEMO_CAPACITY 65536
#define MAGNITUDES 129 /* |value| of a signed byte: 0 to 128 */
#define SLOTS 8
#define LUMPS_SHOWN 64

static uint8_t file[DEMO_CAPACITY];
static size_t file_size;

struct presses {
  uint64_t presses, one_tic;
};

struct player_figures {
  int player;
  uint64_t tics, moving_tics, sr40, sr45, sr50, sr50_on_turns;
  int turbo, stroller;
  struct presses use, fire, weapon;
  uint64_t one_tic_turns[MAGNITUDES], sudden_starts[MAGNITUDES], sudden_ends[MAGNITUDES];
  uint64_t bad_straferun[MAGNITUDES];
  double bad_straferun_cost;
  uint64_t pauses, saves[SLOTS], loads, restarts, joins;
  uint64_t run[MAGNITUDES], strafe[MAGNITUDES], turn[MAGNITUDES];
};

struct text {
  size_t at, size;
  int present;
};

struct mbf21_demo {
  int skill, episode, mission, deathmatch, viewer, respawn, fast, no_monsters;
  int players, slot_of[4];
  size_t tics_start, record, marker;
  uint64_t tics;
  struct text port, command;
  size_t lump_count;
  struct text lump_names[LUMPS_SHOWN];
  int mlook;
  uint8_t command_line[4096]; /* CMDLINE as shown: control bytes as blanks */
  size_t line_size;
  const uint8_t* complevel; /* its -complevel word (NULL: none), of complevel_size bytes */
  size_t complevel_size;
  struct player_figures figures[4];
};

static inline uint32_t little_endian_32(size_t at) {
  return (uint32_t)file[at] | (uint32_t)file[at + 1] << 8 | (uint32_t)file[at + 2] << 16 |
         (uint32_t)file[at + 3] << 24;
}

/* The square root the processor gives (correctly rounded, as the C library's), without the C
 * library's errno path, which would need the maths library linked. */
static inline double square_root(double value) {
  double root;
  __asm__("sqrtsd %1, %0" : "=x"(root) : "x"(value));
  return root;
}

static inline int magnitude(int value) {
  return value < 0 ? -value : value;
}

/* A footer lump's text: its length without the trailing bytes that show as blanks. */
static inline size_t footer_text_size(size_t at, size_t size) {
  while (size > 0 && (file[at + size - 1] <= 32 || file[at + size - 1] == 127)) --size;
  return size;
}

/* The record fields of one player's tic; outside the demo a tic is turn 0 and no button. */
struct tic {
  int forward, side, turn, buttons;
};

static inline struct tic tic_at(const struct mbf21_demo* d, int slot, int64_t index) {
  if (index < 0 || (uint64_t)index >= d->tics) return (struct tic){0, 0, 0, 0};
  const uint8_t* r = file + d->tics_start + (size_t)index * d->record + 5 * (size_t)slot;
  return (struct tic){(int8_t)r[0], (int8_t)r[1], (int8_t)r[3], r[4]};
}

static inline int is_sr50(struct tic t) {
  return magnitude(t.forward) == 50 && magnitude(t.side) == 50;
}

/* Fire (0x01), use (0x02) or weapon change (0x04) on a tic that is not special. */
static inline int button(struct tic t, int bit) {
  return (t.buttons & 0x80) == 0 && (t.buttons & bit) != 0;
}

static inline void count_press(struct presses* p, struct tic before, struct tic now,
                               struct tic after, int bit) {
  if (!button(now, bit) || button(before, bit)) return;
  ++p->presses;
  if (!button(after, bit)) ++p->one_tic;
}

static void add_tic(const struct mbf21_demo* d, int slot, int64_t i, struct player_figures* f) {
  const struct tic before = tic_at(d, slot, i - 1), now = tic_at(d, slot, i),
                   after = tic_at(d, slot, i + 1);
  const int forward = magnitude(now.forward), side = magnitude(now.side),
            turn = magnitude(now.turn);
  ++f->tics;
  if (forward != 0 || side != 0) ++f->moving_tics;
  if (forward == 50 && side == 40) ++f->sr40;
  if (forward == 50 && side > 40 && side < 50) ++f->sr45;
  if (forward == 50 && side == 50) {
    ++f->sr50;
    if (now.turn != 0 && now.turn != -128) ++f->sr50_on_turns;
  }
  if (forward > 50 || side > 50) f->turbo = 1;
  if (side != 0 || forward > 25) f->stroller = 0;
  if (forward != 0) ++f->run[forward];
  if (side != 0) ++f->strafe[side];
  if (turn != 0) ++f->turn[turn];

  count_press(&f->fire, before, now, after, 0x01);
  count_press(&f->use, before, now, after, 0x02);
  count_press(&f->weapon, before, now, after, 0x04);
  if (now.buttons & 0x80) {
    switch (now.buttons & 3) {
      case 0:
        ++f->loads;
        break;
      case 1:
        ++f->pauses;
        break;
      case 2:
        ++f->saves[(now.buttons & 0x1C) >> 2];
        break;
      default:
        ++f->restarts;
        break;
    }
  } else if ((now.buttons & 0x40) && !(now.buttons & 0x04)) {
    ++f->joins;
  }

  if (turn > 9) {
    if (i >= 2 && before.turn == 0 && after.turn == 0) ++f->one_tic_turns[turn];
    if (i >= 3 && before.turn == 0 && after.turn != 0) ++f->sudden_starts[turn];
    if (i >= 3 && before.turn != 0 && after.turn == 0) ++f->sudden_ends[turn];
  }

  if (forward == 50 && side != 0 && side != 40 && side != 50) {
    int near = 0;
    for (int64_t j = i - 3; j <= i + 3 && !near; ++j) near = is_sr50(tic_at(d, slot, j));
    if (near) {
      ++f->bad_straferun[side];
      f->bad_straferun_cost += 1 - square_root((double)(2500 + side * side)) / 70.71;
    }
  }
}

/* A footer text with its control bytes as blanks; its length. */
static size_t shown_text(const struct text* text, uint8_t* shown, size_t capacity) {
  size_t length = 0;
  for (size_t i = 0; i < text->size && length < capacity; ++i) {
    const uint8_t c = file[text->at + i];
    shown[length++] = c < 32 || c == 127 ? ' ' : c;
  }
  return length;
}

/* The complevel the word after the first "-complevel" (words parted by blanks) gives: digits
 * without their leading zeros, or a level's name; NULL when there is none. */
static const uint8_t* footer_complevel(const uint8_t* line, size_t size, size_t* length) {
  static const char* const named[] = {"vanilla", "boom", "mbf", "mbf21"};
  size_t at = 0;
  int next = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && line[end] != ' ') ++end;
    const uint8_t* word = line + at;
    const size_t word_size = end - at;
    at = end + 1;
    if (word_size == 0) continue;
    if (next) {
      size_t digits = 0;
      while (digits < word_size && word[digits] >= '0' && word[digits] <= '9') ++digits;
      if (digits == word_size) {
        size_t zeros = 0;
        while (zeros + 1 < word_size && word[zeros] == '0') ++zeros;
        *length = word_size - zeros;
        return word + zeros;
      }
      for (int n = 0; n < 4; ++n) {
        if (word_size == strlen(named[n]) && memcmp(word, named[n], word_size) == 0) {
          *length = word_size;
          return word;
        }
      }
      return NULL;
    }
    if (word_size == 10 && memcmp(word, "-complevel", 10) == 0) next = 1;
  }
  return NULL;
}

/* Reads the demo and works out every figure; 0 when the file is not a demo this reads. */
static int read_mbf21_demo(const char* name, struct mbf21_demo* d) {
  int64_t file_length = 0;
  const ssize_t got = read_demo_start(name, file, sizeof file, &file_length);
  if (got < 0 || got != file_length) return 0;
  file_size = (size_t)got;

  /* The header: N comp flags at 32, the player slots after them, the records at 65 + N. */
  if (file_size < 33 || file[0] != 221) return 0;
  const size_t flags = file[32], slots = 33 + flags;
  d->tics_start = 65 + flags;
  if (file_size < d->tics_start) return 0;
  d->players = 0;
  for (int slot = 0; slot < 4; ++slot) {
    if (file[slots + (size_t)slot] == 1) d->slot_of[d->players++] = slot;
  }
  if (d->players == 0) return 0;
  d->skill = file[7];
  d->episode = file[8];
  d->mission = file[9];
  d->deathmatch = file[10];
  d->viewer = file[11];
  d->respawn = file[15];
  d->fast = file[16];
  d->no_monsters = file[17];

  d->record = 5 * (size_t)d->players;
  size_t marker = d->tics_start;
  while (marker < file_size && file[marker] != 0x80) marker += d->record;
  if (marker >= file_size) return 0;
  d->marker = marker;
  d->tics = (marker - d->tics_start) / d->record;

  /* The PWAD right after the marker: its directory must fit the file. */
  const size_t wad = marker + 1;
  if (wad + 12 > file_size || memcmp(file + wad, "PWAD", 4) != 0) return 0;
  const size_t lumps = little_endian_32(wad + 4), directory = little_endian_32(wad + 8);
  if (directory < 12 || directory > file_size - wad || lumps > (file_size - wad - directory) / 16 ||
      lumps > LUMPS_SHOWN) {
    return 0;
  }
  d->lump_count = lumps;
  d->mlook = 0;
  d->port.present = d->command.present = 0;
  for (size_t lump = 0; lump < lumps; ++lump) {
    const size_t entry = wad + directory + 16 * lump;
    const size_t at = little_endian_32(entry), size = little_endian_32(entry + 4);
    if (at > file_size - wad || size > file_size - wad - at) return 0;
    const char* lump_name = (const char*)file + entry + 8;
    d->lump_names[lump] = (struct text){entry + 8, strnlen(lump_name, 8), 1};
    if (strncmp(lump_name, "FEATURES", 8) == 0) return 0; /* a signature: not checked here */
    if (strncmp(lump_name, "MLOOK", 8) == 0) d->mlook = 1;
    struct text* text = strncmp(lump_name, "PORTNAME", 8) == 0  ? &d->port
                        : strncmp(lump_name, "CMDLINE", 8) == 0 ? &d->command
                                                                : NULL;
    if (text != NULL && !text->present) {
      *text = (struct text){wad + at, footer_text_size(wad + at, size), 1};
    }
  }

  d->line_size =
      d->command.present ? shown_text(&d->command, d->command_line, sizeof d->command_line) : 0;
  d->complevel = footer_complevel(d->command_line, d->line_size, &d->complevel_size);

  for (int p = 0; p < d->players; ++p) {
    struct player_figures* f = &d->figures[p];
    memset(f, 0, sizeof *f);
    f->player = d->slot_of[p];
    f->stroller = 1;
    for (int64_t i = 0; (uint64_t)i < d->tics; ++i) add_tic(d, p, i, f);
  }
  return 1;
}

static inline uint64_t table_total(const uint64_t* table, int size) {
  uint64_t sum = 0;
  for (int value = 0; value < size; ++value) sum += table[value];
  return sum;
}

/* The mean of |turn| over the turning tics and its sample deviation; 0 when there is none. */
static inline int turn_average(const struct player_figures* f, double* average) {
  const uint64_t n = table_total(f->turn, MAGNITUDES);
  if (n == 0) return 0;
  uint64_t sum = 0;
  for (int turn = 1; turn < MAGNITUDES; ++turn) sum += (uint64_t)turn * f->turn[turn];
  *average = (double)sum / (double)n;
  return 1;
}

static inline int turn_deviation(const struct player_figures* f, double* deviation) {
  const uint64_t n = table_total(f->turn, MAGNITUDES);
  double mean = 0;
  if (n < 2 || !turn_average(f, &mean)) return 0;
  double squares = 0;
  for (int turn = 1; turn < MAGNITUDES; ++turn) {
    const double off = (double)turn - mean;
    squares += off * off * (double)f->turn[turn];
  }
  *deviation = square_root(squares / (double)(n - 1));
  return 1;
}

/* The value in whole hundredths, the nearest one, an exact half to the even one. The product
 * with 200 of a double is exact in the 64-bit mantissa of a long double. */
static inline int64_t hundredths(double value) {
  const long double twice = (long double)value * 200;
  int64_t h = (int64_t)(value * 100);
  for (;;) {
    const long double low = (long double)(2 * h - 1), high = (long double)(2 * h + 1);
    if (twice < low || (twice == low && h % 2 != 0)) {
      --h;
    } else if (twice > high || (twice == high && h % 2 != 0)) {
      ++h;
    } else {
      return h;
    }
  }
}

/* The digits of a whole number, no sign; their count. */
static inline int digits_of(uint64_t value, char text[24]) {
  char reversed[24];
  int count = 0;
  do {
    reversed[count++] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < count; ++i) text[i] = reversed[count - 1 - i];
  return count;
}

/* The demo named after the option (PROGRAM OPTION NAME), read; its name, or NULL when the
 * arguments are not those or the file is not a demo this reads. */
static inline const char* read_demo_argument(int argc, char** argv, const char* option,
                                             struct mbf21_demo* d) {
  if (argc != 3 || strcmp(argv[1], option) != 0) return NULL;
  return read_mbf21_demo(argv[2], d) ? argv[2] : NULL;
}
