/* Median wall time of two commands, run in turn (A, B, A, B, ...) so that both see the same state
 * of the machine. Each run starts the program with posix_spawn, input, output and errors on
 * /dev/null, and ends when waitpid returns; the clock is CLOCK_MONOTONIC. With --fresh, SOURCE is
 * copied over DEST before every run, outside the timed part, so a command that rewrites DEST
 * always starts from the same file.
 *
 *   wall_timer RUNS [--fresh SOURCE DEST] PROGRAM_A [ARGS...] -- PROGRAM_B [ARGS...]
 *
 * prints "MEDIAN_A MEDIAN_B" in microseconds, with one decimal. */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static const char* fresh_source;
static const char* fresh_destination;

/* Copies the fresh source over the destination, when there is one. */
static void renew_destination(void) {
  if (fresh_source == NULL) return;
  static char bytes[1 << 16];
  const int from = open(fresh_source, O_RDONLY);
  const int to = open(fresh_destination, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (from < 0 || to < 0) {
    fprintf(stderr, "wall_timer: cannot copy %s to %s\n", fresh_source, fresh_destination);
    exit(1);
  }
  ssize_t got;
  while ((got = read(from, bytes, sizeof bytes)) > 0) {
    if (write(to, bytes, (size_t)got) != got) {
      fprintf(stderr, "wall_timer: cannot write %s\n", fresh_destination);
      exit(1);
    }
  }
  close(from);
  close(to);
}

static double now_microseconds(void) {
  struct timespec clock;
  clock_gettime(CLOCK_MONOTONIC, &clock);
  return (double)clock.tv_sec * 1e6 + (double)clock.tv_nsec / 1e3;
}

static double time_one_run(char** command, const posix_spawn_file_actions_t* quiet) {
  renew_destination();
  const double start = now_microseconds();
  pid_t child;
  if (posix_spawn(&child, command[0], quiet, NULL, command, environ) != 0) {
    fprintf(stderr, "wall_timer: cannot start %s\n", command[0]);
    exit(1);
  }
  int status;
  while (waitpid(child, &status, 0) < 0) {
  }
  return now_microseconds() - start;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* values, int count) {
  qsort(values, (size_t)count, sizeof *values, by_value);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr,
            "usage: wall_timer RUNS [--fresh SOURCE DEST] PROGRAM_A [ARGS...] -- PROGRAM_B "
            "[ARGS...]\n");
    return 1;
  }
  const int runs = atoi(argv[1]);
  char** first = argv + 2;
  if (strcmp(*first, "--fresh") == 0 && argc >= 7) {
    fresh_source = first[1];
    fresh_destination = first[2];
    first += 3;
  }
  char** second = NULL;
  for (char** word = first; *word != NULL; ++word) {
    if (strcmp(*word, "--") == 0) {
      *word = NULL;
      second = word + 1;
      break;
    }
  }
  if (runs < 1 || second == NULL || *second == NULL || *first == NULL) {
    fprintf(stderr, "wall_timer: RUNS must be positive and both commands given\n");
    return 1;
  }

  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

  double* times_first = malloc(sizeof(double) * (size_t)runs);
  double* times_second = malloc(sizeof(double) * (size_t)runs);
  if (times_first == NULL || times_second == NULL) return 1;
  time_one_run(first, &quiet); /* warm the page cache for both */
  time_one_run(second, &quiet);
  for (int run = 0; run < runs; ++run) {
    times_first[run] = time_one_run(first, &quiet);
    times_second[run] = time_one_run(second, &quiet);
  }
  printf("%.1f %.1f\n", median(times_first, runs), median(times_second, runs));
  return 0;
}
