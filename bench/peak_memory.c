/* The peak resident set of a command, for machines without GNU time: runs it with output and
 * errors on /dev/null and prints its maximum resident set size in KiB (getrusage's ru_maxrss,
 * through wait4), then its exit status.
 *
 *   peak_memory PROGRAM [ARGS...]      prints "KIB STATUS" */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: peak_memory PROGRAM [ARGS...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    perror("peak_memory: fork");
    return 2;
  }
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0) {
    perror("peak_memory: wait4");
    return 2;
  }
  printf("%ld %d\n", usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return 0;
}
