// Running smartctl on a device, its standard output on a pipe.
#pragma once

#include <sys/types.h>

struct child {
  pid_t pid;
  int fd; // read end of the pipe from the child's standard output
};

// Starts argv[0], smartctl, found on PATH, with the arguments argv, which
// end in a null, its standard output on a pipe, LC_ALL=C in its environment
// and SIGPIPE at its default action. From then on, SIGHUP, SIGINT,
// SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2 and SIGALRM, where they were not
// ignored at the start, are passed on to smartctl, whose pipe is closed and
// which is waited for; then they end this process as they would have.
// Returns 0, or an errno with *call naming what failed: a call that lacked
// resources, or null when smartctl itself could not be run.
int spawn(const char *const argv[], child *c, const char **call);

// Closes c's pipe, waits for the child to end and returns its wait status.
int reap(child *c);
