// Reading and writing file descriptors whole, through signals.
#pragma once

#include <cstddef>

// A byte source for lnrd over the file descriptor *(int *)ctx: read(2),
// retried when a signal interrupts it.
long fdread(void *ctx, char *buf, std::size_t n);

// Writes the n bytes at buf to fd, going on after partial writes and
// interrupting signals, as cat does. Returns 0, or the errno of the write
// that failed.
int fdwrite(int fd, const char *buf, std::size_t n);
