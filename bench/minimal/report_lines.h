/* The eleven report lines from a header's values, as a minimal program prints them. */
#pragma once

#include <stdint.h>

#include "output.h"

/* The file name is held as a pointer only, so its text must outlive the printing of the report. */
struct report {
  const char* file_name;
  int version; /* the version byte */
  int episode, mission;
  int new_mission; /* after -WARP, else -1 */
  int skill;       /* the skill byte, 0 for the first level */
  int no_monsters, respawn, fast;
  int players;
  int viewer; /* the viewing player's slot */
  int64_t tics;
};

/* Rounds numerator / denominator to the nearest whole number, a half to the even one. */
static inline int64_t divide_half_even(int64_t numerator, int64_t denominator) {
  int64_t quotient = numerator / denominator;
  int64_t remainder = numerator % denominator;
  /* C division cuts toward zero, so a negative remainder is moved into 0 to denominator - 1; this
     needs a positive denominator. For -7 / 4, -1 remainder -3 becomes -2 remainder 1, and the
     result is -2. */
  if (remainder < 0) {
    quotient -= 1;
    remainder += denominator;
  }
  /* Doubling the remainder compares it with one half without fractions: 5 / 2 stays 2, while 7 / 2
     goes from 3 to 4. */
  if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0)) {
    quotient += 1;
  }
  return quotient;
}

/* The size passed must match the table; an index outside it gives "Unknown" instead of a read past
   the end. */
static inline const char* table_entry(const char* const* table, int size, int index) {
  return index >= 0 && index < size ? table[index] : "Unknown";
}

static inline void put_yes_no_line(const char* label, int value) {
  put(label);
  put_line(value > 0 ? "Yes" : "No");
}

/* The lines are only added to the output buffer; the caller still has to call write_output. Labels
   before a number end without a blank because the number brings its own blank or minus sign. */
static inline void put_report(const struct report* r) {
  static const char* const skills[] = {"I'm Too Young To Die.", "Hey, Not Too Rough.",
                                       "Hurt Me Plenty.", "Ultra-Violence.", "Nightmare!"};
  static const char* const colours[] = {"Green", "Indigo", "Brown", "Red"};
  put("File Name   : ");
  put(r->file_name);
  put(",   Version      :");
  put_number_text(r->version);
  end_line();
  put("Game        : ");
  put_line(r->episode > 1 ? "Doom" : r->mission > 9 ? "Doom 2" : "Doom, or Doom 2");
  put("Episode     :");
  put_number(r->episode);
  end_line();
  put("Mission     :");
  put_number(r->mission);
  if (r->new_mission >= 0) {
    put("-->");
    put_number(r->new_mission);
  }
  end_line();
  put("Skill Level :");
  put_number(r->skill + 1);
  put("- ");
  put_line(table_entry(skills, 5, r->skill));
  put_yes_no_line("-NoMonsters : ", r->no_monsters);
  put_yes_no_line("-Respawn    : ", r->respawn);
  put_yes_no_line("-Fast       : ", r->fast);
  put("# of Players:");
  put_number(r->players);
  end_line();
  put("Perspective :");
  put_number(r->viewer + 1);
  put("- ");
  put_line(table_entry(colours, 4, r->viewer));

  /* Rounding comes before the split into minutes, so the seconds never show as 60: 2099 tics round
     to 60 seconds and print as 1:00. */
  const int64_t seconds = divide_half_even(r->tics, 35);
  const int64_t minutes = seconds / 60, rest = seconds % 60;
  const char seconds_field[] = {':', (char)('0' + rest / 10), (char)('0' + rest % 10), '\0'};
  put("Duration    :");
  put_number(r->tics);
  put("(Game Tics),");
  put_number_text(minutes);
  put(seconds_field);
  put_line(" (Minutes)");
}
