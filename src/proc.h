// Running smartctl on a device, its standard output on a pipe.
#pragma once

#include <sys/types.h>

struct child {
  pid_t pid;
  int fd; // read end of the pipe from the child's standard output
};

// Starts argv[0], smartctl, found on PATH as execvp finds it but never run
// through /bin/sh, with the arguments argv, which end in a null, its
// standard output on a pipe, LC_ALL=C in its environment, SIGPIPE at its
// default action, no descriptor but the three standard ones, and SIGTERM
// sent to it by the kernel when this process dies, however it dies. From
// then on, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2 and SIGALRM,
// where they were not ignored at the start, are passed on to smartctl,
// whose pipe is closed and which is waited for; then they end this process
// as they would have. SIGPIPE is held back until reap. Returns 0, or an
// errno with *call naming what failed: a call of this process's, or one
// that lacked resources, or null when smartctl itself could not be run.
int spawn(const char *const argv[], child *c, const char **call);

// Closes c's pipe, waits for the child to end and returns its wait status;
// then lets a SIGPIPE that came meanwhile end this process, as it ends a
// filter whose reader has gone, unless SIGPIPE was blocked at the start.
int reap(child *c);

// Asks the child c to end at once, with SIGTERM, before it is reaped: what
// it would still say has no one to read it.
void stop(child *c);
