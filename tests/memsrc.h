// A byte source over memory, for the tests and benchmarks that feed the line
// reader a report they hold.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>

struct memsrc {
  const char *p;
  std::size_t n;
};

// Hands out the bytes of the memsrc at ctx, consuming them.
inline long memread(void *ctx, char *buf, std::size_t n) {
  auto *m = static_cast<memsrc *>(ctx);
  if (n > m->n)
    n = m->n;
  std::memcpy(buf, m->p, n);
  m->p += n;
  m->n -= n;
  return static_cast<long>(n);
}

// The bytes of a memsrc, then a read that fails with err.
struct failsrc {
  memsrc m;
  int err;
};

inline long failread(void *ctx, char *buf, std::size_t n) {
  auto *f = static_cast<failsrc *>(ctx);
  if (f->m.n == 0) {
    errno = f->err;
    return -1;
  }
  return memread(&f->m, buf, n);
}
