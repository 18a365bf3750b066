/* The floor for `--stats` on an MBF21 demo (version byte 221) with a PWAD footer and no FEATURES
 * signature to check: read the file whole, walk its records to the end marker, read the footer's
 * directory and texts, work out every player's input figures (mbf21_input.h) and print the report
 * and the figures, the same bytes as veldrix, lines ending in CR LF. It reads this format family
 * only: any other demo makes it fail.
 *   stats_mbf21 --stats NAME.LMP */
#define OUTPUT_CAPACITY 16384

/* gcc, inlining put_bytes into callers of its own, warns of a copy past the end that the
 * length's clamp rules out. */
#pragma GCC diagnostic ignored "-Wstringop-overflow"

#include "mbf21_input.h"
#include "report_lines.h"
#include "usage_screen.h"

#define LABEL_WIDTH 12

/* "Label       :", the value to follow. */
static void put_label(const char* label) {
  static const char blanks[] = "            ";
  const size_t length = strlen(label);
  put_bytes(label, length);
  if (length < LABEL_WIDTH) put_bytes(blanks, LABEL_WIDTH - length);
  put(":");
}

static void put_count_line(const char* label, uint64_t count) {
  put_label(label);
  put_number_text((int64_t)count);
  end_line();
}

static void put_word_line(const char* label, const char* word) {
  put_label(label);
  put(" ");
  put_line(word);
}

/* A footer text as the report shows it: control bytes as blanks. */
static void put_footer_line(const char* label, const struct text* text) {
  uint8_t shown[1024];
  put(label);
  put_bytes((const char*)shown, shown_text(text, shown, sizeof shown));
  end_line();
}

static void put_percent_line(const char* label, const struct player_figures* f, uint64_t count) {
  put_label(label);
  if (f->moving_tics == 0) {
    put(" none");
  } else {
    put_number_text((int64_t)(count * 100 / f->moving_tics));
    put("%");
  }
  end_line();
}

static void put_presses_line(const char* label, const struct presses* p) {
  put_label(label);
  put_number_text((int64_t)p->presses);
  put(" presses,");
  put_number_text((int64_t)p->one_tic);
  put_line(" one-tic");
}

/* Two decimals after a blank or the minus sign ("0.00" never signed). */
static void put_decimal(double value) {
  const int64_t h = hundredths(value);
  const uint64_t size = h < 0 ? 0 - (uint64_t)h : (uint64_t)h;
  char text[32];
  size_t at = 0;
  text[at++] = h < 0 ? '-' : ' ';
  at += (size_t)digits_of(size / 100, text + at);
  text[at++] = '.';
  text[at++] = (char)('0' + size / 10 % 10);
  text[at++] = (char)('0' + size % 10);
  put_bytes(text, at);
}

static void put_decimal_line(const char* label, int present, double value) {
  put_label(label);
  if (present) {
    put_decimal(value);
  } else {
    put(" none");
  }
  end_line();
}

/* The total on the label line, then "value x count" for each value counted ("slot N x count"). */
static void put_table(const char* label, const uint64_t* table, int size, int slots) {
  put_count_line(label, table_total(table, size));
  for (int value = 0; value < size; ++value) {
    if (table[value] == 0) continue;
    put_label("");
    if (slots) {
      put(" slot");
    } else {
      put(value < 10 ? "  " : value < 100 ? " " : "");
    }
    put_number_text(value);
    put(" x");
    put_number_text((int64_t)table[value]);
    end_line();
  }
}

static void put_player(const struct player_figures* f) {
  static const char* const colours[] = {"Green", "Indigo", "Brown", "Red"};
  double average = 0, deviation = 0;
  const int has_average = turn_average(f, &average), has_deviation = turn_deviation(f, &deviation);
  end_line();
  put_label("Player");
  put_number_text(f->player + 1);
  put(" - ");
  put_line(colours[f->player]);
  put_count_line("Tics", f->tics);
  put_count_line("Moving tics", f->moving_tics);
  put_percent_line("SR40", f, f->sr40);
  put_percent_line("SR45", f, f->sr45);
  put_percent_line("SR50", f, f->sr50);
  put_word_line("Turbo", f->turbo ? "Yes" : "No");
  put_word_line("Stroller", f->stroller ? "Yes" : "No");
  put_count_line("SR50 turns", f->sr50_on_turns);
  put_presses_line("Use", &f->use);
  put_presses_line("Fire", &f->fire);
  put_presses_line("Weapon", &f->weapon);
  put_decimal_line("Turn average", has_average, average);
  put_decimal_line("Turn std dev", has_deviation, deviation);
  put_table("One-tic turn", f->one_tic_turns, MAGNITUDES, 0);
  put_table("Sudden start", f->sudden_starts, MAGNITUDES, 0);
  put_table("Sudden end", f->sudden_ends, MAGNITUDES, 0);
  put_table("Bad SR", f->bad_straferun, MAGNITUDES, 0);
  put_decimal_line("Bad SR cost", 1, f->bad_straferun_cost);
  put_count_line("Pauses", f->pauses);
  put_table("Saves", f->saves, SLOTS, 1);
  put_count_line("Loads", f->loads);
  put_count_line("Restarts", f->restarts);
  put_count_line("Joins", f->joins);
  put_table("Run", f->run, MAGNITUDES, 0);
  put_table("Strafe", f->strafe, MAGNITUDES, 0);
  put_table("Turn", f->turn, MAGNITUDES, 0);
}

static struct mbf21_demo demo;

int main(int argc, char** argv) {
  struct mbf21_demo* d = &demo;
  const char* name = read_demo_argument(argc, argv, "--stats", d);
  if (name == NULL) return 1;

  char shown_name[4096];
  size_t length = 0;
  for (; name[length] != '\0' && length < sizeof shown_name - 1; ++length) {
    const char c = name[length];
    shown_name[length] = c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
  }
  shown_name[length] = '\0';

  const struct report r = {
      .file_name = shown_name,
      .version = file[0],
      .episode = d->episode,
      .mission = d->mission,
      .new_mission = -1,
      .skill = d->skill,
      .no_monsters = d->no_monsters,
      .respawn = d->respawn,
      .fast = d->fast,
      .players = d->players,
      .viewer = d->viewer,
      .tics = (int64_t)d->tics,
  };
  put_report(&r);
  put("Format      : MBF21, complevel ");
  if (d->complevel != NULL) {
    put_bytes((const char*)d->complevel, d->complevel_size);
  } else {
    put("21");
  }
  end_line();
  if (d->port.present) put_footer_line("Recorded by : ", &d->port);
  if (d->command.present) put_footer_line("Command line: ", &d->command);
  end_line();
  put_word_line("Signature", "none");
  put_word_line("Mouselook", d->mlook ? "Yes (MLOOK lump)" : "No");
  for (int p = 0; p < d->players; ++p) put_player(&d->figures[p]);
  put_trailer();
  return write_output(STDOUT_FILENO);
}
