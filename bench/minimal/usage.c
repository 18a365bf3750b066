/* The floor for the usage screen asked for (no argument, or /?): print it, with one system call.
 *   usage [/?] */
#include "usage_screen.h"

int main(void) {
  put_usage_screen();
  return write_output(STDOUT_FILENO);
}
