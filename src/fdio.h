// Reading and writing file descriptors whole, through signals.
#pragma once

#include <cstddef>

// A byte source for lnrd over the file descriptor *(int *)ctx: read(2),
// retried when a signal interrupts it.
long fdread(void *ctx, char *buf, std::size_t n);

// A file descriptor whose lines may end in CR LF, as a terminal's do, and
// the byte it has read ahead to see whether a CR ends a line, or -1.
struct crlfsrc {
  int fd;
  int ahead;
};

// A byte source for lnrd over the crlfsrc *ctx, set up with its fd and
// ahead -1: what fdread gives, with each CR that stands right before an LF
// left out, however the reads split them.
long crlfread(void *ctx, char *buf, std::size_t n);

// Writes the n bytes at buf to fd, going on after partial writes and
// interrupting signals, as cat does. Returns 0, or the errno of the write
// that failed.
int fdwrite(int fd, const char *buf, std::size_t n);
