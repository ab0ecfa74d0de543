// A byte source over memory, for the tests and benchmarks that feed the line
// reader a report they hold.
#pragma once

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
