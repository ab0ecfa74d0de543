#include "fdio.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

long fdread(void *ctx, char *buf, std::size_t n) {
  int fd = *static_cast<int *>(ctx);
  for (;;) {
    ssize_t got = read(fd, buf, n);
    if (got >= 0 || errno != EINTR)
      return static_cast<long>(got);
  }
}

namespace {

// Drops each CR of the n bytes at buf that an LF follows there; returns the
// bytes left.
std::size_t dropcr(char *buf, std::size_t n) {
  char *cr = static_cast<char *>(std::memchr(buf, '\r', n));
  if (cr == nullptr)
    return n;
  char *w = cr, *end = buf + n;
  for (const char *p = cr; p < end; p++)
    if (*p != '\r' || p + 1 == end || p[1] != '\n')
      *w++ = *p;
  return static_cast<std::size_t>(w - buf);
}

} // namespace

long crlfread(void *ctx, char *buf, std::size_t n) {
  auto *s = static_cast<crlfsrc *>(ctx);
  if (n == 0)
    return 0;
  std::size_t len = 0;
  if (s->ahead >= 0) {
    buf[len++] = static_cast<char>(s->ahead);
    s->ahead = -1;
  }
  if (len < n) {
    long got = fdread(&s->fd, buf + len, n - len);
    if (got < 0 && len == 0)
      return got;
    len += got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  len = dropcr(buf, len);
  // A CR at the end ends a line only if an LF comes next: the byte after it
  // is read now, and kept for the next read where it is none.
  if (len > 0 && buf[len - 1] == '\r') {
    char c = 0;
    if (fdread(&s->fd, &c, 1) == 1) {
      if (c == '\n')
        buf[len - 1] = '\n';
      else
        s->ahead = static_cast<unsigned char>(c);
    }
  }
  return static_cast<long>(len);
}

int fdwrite(int fd, const char *buf, std::size_t n) {
  while (n > 0) {
    ssize_t put = write(fd, buf, n);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    buf += put;
    n -= static_cast<std::size_t>(put);
  }
  return 0;
}
