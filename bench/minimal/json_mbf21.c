/* The floor for `--json` on an MBF21 demo (version byte 221) with a PWAD footer and no FEATURES
 * signature to check: the same reading and figures as stats_mbf21.c (mbf21_input.h), printed as
 * the one JSON object veldrix prints for the demo, on one line ending in LF. It reads this format
 * family only: any other demo makes it fail.
 *   json_mbf21 --json NAME.LMP */
#define OUTPUT_CAPACITY 16384

/* gcc, inlining put_bytes into callers of its own, warns of a copy past the end that the
 * length's clamp rules out. */
#pragma GCC diagnostic ignored "-Wstringop-overflow"

#include "mbf21_input.h"
#include "output.h"

static const char hex_digits[] = "0123456789abcdef";

static void put_escape(unsigned code) {
  const char text[] = {'\\', 'u', '0', '0', hex_digits[code >> 4 & 0xF], hex_digits[code & 0xF]};
  put_bytes(text, sizeof text);
}

/* The length of the UTF-8 sequence at bytes (its code point to code), 0 when there is none. */
static size_t utf8_length(const uint8_t* bytes, size_t size, uint32_t* code) {
  const uint8_t lead = bytes[0];
  size_t length;
  uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, *code = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, *code = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, *code = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  /* The size check must come before the loop, so that a sequence cut off by the end of the text is
     refused without reading past it. */
  if (size < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    /* Each continuation byte must have the form 10xxxxxx and adds six bits. C3 A9 starts as 3 and
       becomes 3 << 6 | 0x29, which is 0xE9. */
    if ((bytes[i] & 0xC0u) != 0x80u) return 0;
    *code = *code << 6 | (bytes[i] & 0x3Fu);
  }
  /* The minimum refuses overlong forms such as E0 80 80, which the lead byte alone lets through.
     Surrogates and values above 0x10FFFF are no valid UTF-8 either. */
  if (*code < minimum || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return 0;
  return length;
}

/* A JSON string: printable ASCII as it is, the short escapes, \u00XX for the other controls and
 * for bytes that are no UTF-8, UTF-8 as it is but for the C1 controls. */
static void put_string(const uint8_t* bytes, size_t size) {
  put("\"");
  size_t i = 0;
  while (i < size) {
    /* A run of bytes needing no escape is copied in one call. The run may be empty, and then the
       byte at i is handled below at once. */
    size_t plain = i;
    while (plain < size && bytes[plain] >= 0x20 && bytes[plain] < 0x7F && bytes[plain] != '"' &&
           bytes[plain] != '\\') {
      ++plain;
    }
    put_bytes((const char*)bytes + i, plain - i);
    i = plain;
    if (i == size) break;
    const uint8_t byte = bytes[i];
    const char* short_escape = byte == '"'    ? "\\\""
                               : byte == '\\' ? "\\\\"
                               : byte == '\b' ? "\\b"
                               : byte == '\f' ? "\\f"
                               : byte == '\n' ? "\\n"
                               : byte == '\r' ? "\\r"
                               : byte == '\t' ? "\\t"
                                              : NULL;
    uint32_t code = 0;
    size_t length;
    /* The order of these cases matters: quotes, backslashes and the named controls are taken
       first, then the remaining ASCII controls, and utf8_length sees only bytes from 0x80 up. */
    if (short_escape != NULL) {
      put(short_escape);
      ++i;
    } else if (byte < 0x20 || byte == 0x7F ||
               (length = utf8_length(bytes + i, size - i, &code)) == 0) {
      put_escape(byte);
      ++i;
    } else if (code < 0xA0) {
      put_escape(code);
      i += length;
    } else {
      put_bytes((const char*)bytes + i, length);
      i += length;
    }
  }
  put("\"");
}

static void put_text(const char* text) {
  put_string((const uint8_t*)text, strlen(text));
}

/* The key goes out unescaped, so it must hold no quote, backslash or control character. */
static void put_key(const char* key) {
  put("\"");
  put(key);
  put("\":");
}

static void put_unsigned(uint64_t value) {
  char text[24];
  put_bytes(text, (size_t)digits_of(value, text));
}

/* The comma is written unconditionally, so another member must follow. The same holds for the
   other member writers here that end in a comma; an object's last member has to be written another
   way. */
static void put_count(const char* key, uint64_t value) {
  put_key(key);
  put_unsigned(value);
  put(",");
}

static void put_truth(const char* key, int value) {
  put_key(key);
  put(value ? "true," : "false,");
}

/* A fraction as its hundredths read back: the shortest digits, at least one after the point. */
static void put_fraction(double value) {
  const int64_t h = hundredths(value);
  /* Negating after the conversion to unsigned is defined for every int64_t, even the lowest, whose
     positive counterpart does not fit. */
  const uint64_t size = h < 0 ? 0 - (uint64_t)h : (uint64_t)h;
  if (h < 0) put("-");
  put_unsigned(size / 100);
  /* The last digit is dropped when it is 0, but the first decimal stays: 150 hundredths print as
     1.5, 200 as 2.0, and 5 as 0.05. */
  char decimals[3] = {'.', (char)('0' + size / 10 % 10), (char)('0' + size % 10)};
  put_bytes(decimals, size % 10 != 0 ? 3 : 2);
}

/* Value is read only when present is nonzero; otherwise the member is null, which keeps "no
   figure" apart from a figure of 0. */
static void put_optional_fraction(const char* key, int present, double value) {
  put_key(key);
  if (present) {
    put_fraction(value);
  } else {
    put("null");
  }
  put(",");
}

/* The percentage is cut, not rounded: 2 of 3 moving tics give 66. With no moving tics there is
   nothing to divide by, and the member is null. */
static void put_percent(const char* key, const struct player_figures* f, uint64_t count) {
  put_key(key);
  if (f->moving_tics == 0) {
    put("null");
  } else {
    put_unsigned(count * 100 / f->moving_tics);
  }
  put(",");
}

static void put_presses(const char* key, const struct presses* p) {
  put_key(key);
  put("{\"presses\":");
  put_unsigned(p->presses);
  put(",\"one_tic\":");
  put_unsigned(p->one_tic);
  put("},");
}

/* The values counted, as strings, to their counts; then after (a comma, or the closing brace). */
static void put_table(const char* key, const uint64_t* table, int size, const char* after) {
  put_key(key);
  put("{");
  int first = 1;
  for (int value = 0; value < size; ++value) {
    /* Zero counts are left out, so the comma depends on whether an entry was already written and
       not on the index. Counts of 3 at 25 and 7 at 50 give {"25":3,"50":7}, and an empty table
       gives {}. */
    if (table[value] == 0) continue;
    if (!first) put(",");
    first = 0;
    put("\"");
    put_unsigned((uint64_t)value);
    put("\":");
    put_unsigned(table[value]);
  }
  put("}");
  put(after);
}

static void put_player(const struct player_figures* f) {
  double average = 0, deviation = 0;
  /* Both functions write their result only on success, so their return values decide between
     number and null. A single turning tic has an average but no deviation, which needs two. */
  const int has_average = turn_average(f, &average), has_deviation = turn_deviation(f, &deviation);
  put("{");
  put_count("player", (uint64_t)f->player);
  put_count("tics", f->tics);
  put_count("moving_tics", f->moving_tics);
  put_count("sr40", f->sr40);
  put_count("sr45", f->sr45);
  put_count("sr50", f->sr50);
  put_percent("sr40_percent", f, f->sr40);
  put_percent("sr45_percent", f, f->sr45);
  put_percent("sr50_percent", f, f->sr50);
  put_truth("turbo", f->turbo);
  put_truth("stroller", f->stroller);
  put_count("sr50_turns", f->sr50_on_turns);
  put_presses("use", &f->use);
  put_presses("fire", &f->fire);
  put_presses("weapon", &f->weapon);
  put_optional_fraction("turn_average", has_average, average);
  put_optional_fraction("turn_deviation", has_deviation, deviation);
  put_table("one_tic_turns", f->one_tic_turns, MAGNITUDES, ",");
  put_table("sudden_turn_starts", f->sudden_starts, MAGNITUDES, ",");
  put_table("sudden_turn_ends", f->sudden_ends, MAGNITUDES, ",");
  put_table("bad_straferun", f->bad_straferun, MAGNITUDES, ",");
  put_key("bad_straferun_cost");
  put_fraction(f->bad_straferun_cost);
  put(",");
  put_count("pauses", f->pauses);
  put_table("saves", f->saves, SLOTS, ",");
  put_count("loads", f->loads);
  put_count("restarts", f->restarts);
  put_count("joins", f->joins);
  put("\"actions\":null,");
  put_table("run", f->run, MAGNITUDES, ",");
  put_table("strafe", f->strafe, MAGNITUDES, ",");
  /* The closing brace takes the place of the comma here, so this table must stay the last member
     of the player's object. */
  put_table("turn", f->turn, MAGNITUDES, "}");
}

/* The command line's words, parted by blanks outside double quotes. */
#define MAXIMUM_WORDS 256
static struct text words[MAXIMUM_WORDS];
static size_t word_count;

/* Words are appended to the shared list as offsets into line, which must stay unchanged while they
   are used. Words beyond the 256th are dropped. Testing for blanks alone is enough because
   shown_text has already turned control bytes into blanks. */
static void split_words(const uint8_t* line, size_t size) {
  size_t at = 0;
  while (at < size && word_count < MAXIMUM_WORDS) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const size_t start = at;
    int quoted = 0;
    /* A quote toggles the state and stays part of the word, so "my wad.wad" in quotes is one word.
       An unclosed quote carries the word to the end of the line. */
    for (; at < size && (quoted || line[at] != ' '); ++at) {
      if (line[at] == '"') quoted = !quoted;
    }
    words[word_count++] = (struct text){start, at - start, 1};
  }
}

static int word_is(const uint8_t* line, const struct text* word, const char* text) {
  return word->size == strlen(text) && memcmp(line + word->at, text, word->size) == 0;
}

/* An option's argument is an existing word that does not start with a minus sign. Every stored
   word has at least one byte, so its first byte can be read. */
static int is_argument(const uint8_t* line, size_t index) {
  return index < word_count && line[words[index].at] != '-';
}

/* Quotes are taken out here, at printing, since the stored word still has them. At most 1024 bytes
   are kept. */
static void put_word(const uint8_t* line, const struct text* word, int without_quotes) {
  uint8_t text[1024];
  size_t length = 0;
  for (size_t i = 0; i < word->size && length < sizeof text; ++i) {
    const uint8_t c = line[word->at + i];
    if (!without_quotes || c != '"') text[length++] = c;
  }
  put_string(text, length);
}

static void put_words_array(const char* key, const uint8_t* line, const struct text* list,
                            size_t count) {
  put_key(key);
  put("[");
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) put(",");
    put_word(line, &list[i], 1);
  }
  put("],");
}

/* Each word lands in at most one of these lists, so none can outgrow MAXIMUM_WORDS. */
static struct text files[MAXIMUM_WORDS], deh[MAXIMUM_WORDS], options[MAXIMUM_WORDS];

/* The footer's object: its texts, the command line's words, its lumps. */
static void put_footer(const struct mbf21_demo* d) {
  const uint8_t* line = d->command_line;
  const size_t line_size = d->line_size;
  split_words(line, line_size);
  const struct text* iwad = NULL;
  size_t file_count = 0, deh_count = 0, option_count = 0;
  for (size_t i = 0; i < word_count; ++i) {
    const struct text* word = &words[i];
    /* The first -iwad with an argument wins, and ++i consumes that argument. A later -iwad, or one
       without an argument, falls through to the options, and so does the later one's argument. */
    if (word_is(line, word, "-iwad") && is_argument(line, i + 1) && iwad == NULL) {
      iwad = &words[++i];
    } else if (word_is(line, word, "-file") || word_is(line, word, "-deh")) {
      const int is_file = word_is(line, word, "-file");
      /* The list runs up to the next word starting with a minus sign, and a repeated option adds
         to the same list. For -file a.wad b.wad -skill 4, files gets two words and options gets
         -skill and 4. */
      while (is_argument(line, i + 1)) {
        if (is_file) {
          files[file_count++] = words[++i];
        } else {
          deh[deh_count++] = words[++i];
        }
      }
    } else {
      options[option_count++] = *word;
    }
  }

  put("\"footer\":{\"kind\":\"pwad\",");
  put_key("port");
  if (d->port.present) {
    uint8_t port[1024];
    put_string(port, shown_text(&d->port, port, sizeof port));
  } else {
    put("null");
  }
  put(",");
  put_key("command_line");
  /* Presence is tested, not length: an empty CMDLINE lump prints as an empty string, a missing one
     as null. */
  if (d->command.present) {
    put_string(line, line_size);
  } else {
    put("null");
  }
  put(",");
  put_key("iwad");
  if (iwad != NULL) {
    put_word(line, iwad, 1);
  } else {
    put("null");
  }
  put(",");
  put_words_array("files", line, files, file_count);
  put_words_array("deh", line, deh, deh_count);
  put_key("complevel");
  if (d->complevel != NULL) {
    put_string(d->complevel, d->complevel_size);
  } else {
    put("null");
  }
  put(",");
  put_words_array("options", line, options, option_count);
  put_key("lumps");
  put("[");
  for (size_t lump = 0; lump < d->lump_count; ++lump) {
    if (lump > 0) put(",");
    put_string(file + d->lump_names[lump].at, d->lump_names[lump].size);
  }
  put("]},");
}

/* Static storage starts as zeros, so complevel_size is 0 when footer_complevel finds no level and
   leaves it unset. */
static struct mbf21_demo demo;

int main(int argc, char** argv) {
  struct mbf21_demo* d = &demo;
  const char* name = read_demo_argument(argc, argv, "--json", d);
  /* Nothing has been put in the buffer yet, so a refused demo yields no output, only exit status
     1. */
  if (name == NULL) return 1;

  put("{");
  put_key("file");
  put_text(name);
  put(",\"member\":null,");
  put_count("size", file_size);
  put("\"format\":{\"name\":\"MBF21\",\"version\":221,\"prefix\":null,\"complevel\":");
  const uint8_t* level = d->complevel;
  const size_t level_size = d->complevel_size;
  if (level == NULL) {
    put("21,\"complevel_source\":\"header\"},");
  } else {
    /* A level is either all digits or a name, so its first byte tells which. Digits can go out as
       a JSON number because footer_complevel has removed the leading zeros JSON forbids: 009
       prints as 9. More than 18 digits are printed as a string. */
    if (level[0] >= '0' && level[0] <= '9' && level_size <= 18) {
      put_bytes((const char*)level, level_size);
    } else {
      put_string(level, level_size);
    }
    put(",\"complevel_source\":\"footer\"},");
  }
  put_key("game");
  /* An episode above 1 points to Doom and a map above 9 to Doom 2; episode 1 with map 5 could be
     either. */
  put_text(d->episode > 1 ? "Doom" : d->mission > 9 ? "Doom 2" : "Doom, or Doom 2");
  put(",");
  put_count("episode", (uint64_t)d->episode);
  put_count("map", (uint64_t)d->mission);
  put("\"map_name\":null,");
  put_count("skill", (uint64_t)d->skill + 1);
  put_truth("deathmatch", d->deathmatch != 0);
  put_truth("respawn", d->respawn != 0);
  put_truth("fast", d->fast != 0);
  put_truth("nomonsters", d->no_monsters != 0);
  put_key("players");
  put("[");
  for (int p = 0; p < d->players; ++p) {
    if (p > 0) put(",");
    put_unsigned((uint64_t)d->slot_of[p]);
  }
  put("],");
  put_count("viewer", (uint64_t)d->viewer);
  put_count("tics", d->tics);
  put_key("seconds");
  /* A second has 35 tics, so 100 tics print as 2.86. */
  put_fraction((double)d->tics / 35);
  put(",");
  put_count("tics_played", d->tics);
  /* This is constant because read_mbf21_demo refuses a file whose records reach no end marker. */
  put_truth("end_marker", 1);
  put_footer(d);
  put("\"signature\":null,");
  put("\"mouselook\":{");
  put_truth("lump", d->mlook);
  put("\"look_actions\":false},");
  put("\"input\":[");
  for (int p = 0; p < d->players; ++p) {
    if (p > 0) put(",");
    put_player(&d->figures[p]);
  }
  put("],\"warnings\":[],\"playback\":null}\n");
  /* All the text leaves in this one write, and a short or failed write becomes exit status 1. */
  return write_output(STDOUT_FILENO);
}
