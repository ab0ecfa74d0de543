// Runs the program named by its first argument with an empty argument
// vector, as no shell can.
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[]) {
  if (argc != 2) {
    std::fputs("usage: noargv PROGRAM\n", stderr);
    return 2;
  }
  char *none[] = {nullptr};
  execv(argv[1], none);
  std::perror("noargv: execv");
  return 127;
}
