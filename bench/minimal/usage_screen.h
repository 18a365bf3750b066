/* The usage screen and the trailer that closes a report. VELDRIX_VERSION_TEXT ("VELDRIX v" and
 * the version) comes from the compiler's command line: bench/run.sh takes it from the veldrix
 * binary's --version. */
#pragma once

#include "output.h"

#ifndef VELDRIX_VERSION_TEXT
#error "compile with -DVELDRIX_VERSION_TEXT='\"VELDRIX vN\"' (bench/run.sh does)"
#endif

static inline void put_credit_line(void) {
  put_line(VELDRIX_VERSION_TEXT ", by the VELDRIX developers");
}

static inline void put_usage_screen(void) {
  put_line("Syntax: VELDRIX [FILENAME] [Options]");
  put_line("You do not need to add the extenstion .LMP");
  end_line();
  put_line("Available Options are:");
  put_line("-WARP [Level #] - Changes the Level number in the LMP");
  put_line("-VIEW           - Changes the player from which the LMP is viewed");
  end_line();
  put_line("Or, before the names of any number of LMPs and folders of them:");
  put_line("--stats         - Reports on each LMP and what its players' input shows");
  put_line("--tics          - Lists every tic of each LMP, one line a player");
  put_line("--json          - Describes each LMP as a JSON object, one line each");
  put_line("--jobs N        - Reads N LMPs at once (all the cores, if not given)");
  put_line("--play          - Plays each LMP in dsda-doom and tells what it saw");
  end_line();
  put_line("Read the text file for more information.");
  put_line(" == ");
  put_credit_line();
}

static inline void put_trailer(void) {
  put_line(" == ");
  put_credit_line();
  put_line("Use /? for a list of Command-Line options");
}
