#include "text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

char descbuf[256];

namespace {

// A pipe holds 64 KiB; reading that much at once keeps the system calls few.
constexpr std::size_t kchunk = std::size_t{64} * 1024;

// Makes room for more input after r->end, keeping a byte spare for a
// terminator. The unread bytes move to the front first; the buffer grows only
// when a line leaves too little room beside it.
bool lnroom(lnrd *r) {
  if (r->pos > 0) {
    std::memmove(r->buf, r->buf + r->pos, r->end - r->pos);
    r->end -= r->pos;
    r->pos = 0;
  }
  if (r->cap > r->end + kchunk / 4)
    return true;
  std::size_t ncap = r->cap != 0 ? r->cap * 2 : kchunk + 1;
  char *nbuf = static_cast<char *>(std::realloc(r->buf, ncap));
  if (nbuf == nullptr) {
    r->err = ENOMEM;
    return false;
  }
  r->buf = nbuf;
  r->cap = ncap;
  return true;
}

// Reads more input after r->end; returns false at the end or on failure.
bool lnfill(lnrd *r) {
  if (r->eof || !lnroom(r))
    return false;
  long n = r->rd(r->ctx, r->buf + r->end, r->cap - r->end - 1);
  if (n > 0) {
    r->end += static_cast<std::size_t>(n);
    return true;
  }
  if (n < 0)
    r->err = errno ? errno : EIO;
  r->eof = true;
  return false;
}

// Terminates and trims the line of len bytes at s, newline excluded; s[len]
// is the newline's place or the spare byte.
long lntrim(char *s, std::size_t len) {
  s[len] = '\0';
  const void *nul = std::memchr(s, '\0', len);
  if (nul != nullptr)
    len = static_cast<std::size_t>(static_cast<const char *>(nul) - s);
  while (len > 0 && s[len - 1] == ' ')
    s[--len] = '\0';
  return static_cast<long>(len);
}

} // namespace

void lninit(lnrd *r, rdfn rd, void *ctx) {
  *r = lnrd{rd, ctx, nullptr, 0, 0, 0, 0, false};
}

void lnfree(lnrd *r) {
  std::free(r->buf);
  r->buf = nullptr;
  r->cap = r->pos = r->end = 0;
}

long getline2(lnrd *r, char **line) {
  std::size_t scan = r->pos;
  for (;;) {
    const void *nl = r->buf != nullptr
                         ? std::memchr(r->buf + scan, '\n', r->end - scan)
                         : nullptr;
    if (nl != nullptr) {
      char *s = r->buf + r->pos;
      auto len = static_cast<std::size_t>(static_cast<const char *>(nl) - s);
      r->pos += len + 1;
      *line = s;
      return lntrim(s, len);
    }
    std::size_t seen = r->end - r->pos;
    if (!lnfill(r))
      break;
    scan = r->pos + seen;
  }
  if (r->err != 0 || r->pos == r->end)
    return -1;
  char *s = r->buf + r->pos;
  std::size_t len = r->end - r->pos;
  r->pos = r->end;
  *line = s;
  return lntrim(s, len);
}

long fdread(void *ctx, char *buf, std::size_t n) {
  int fd = *static_cast<int *>(ctx);
  for (;;) {
    ssize_t got = read(fd, buf, n);
    if (got >= 0 || errno != EINTR)
      return static_cast<long>(got);
  }
}

long memread(void *ctx, char *buf, std::size_t n) {
  auto *m = static_cast<memsrc *>(ctx);
  if (n > m->n)
    n = m->n;
  std::memcpy(buf, m->p, n);
  m->p += n;
  m->n -= n;
  return static_cast<long>(n);
}

char *replacews(const char *src) {
  std::size_t i = 0;
  for (; i < sizeof descbuf - 1; i++) {
    char c = src[i];
    if (c == '\0' || c == ':')
      break;
    descbuf[i] = (c == ' ' || c == '.') ? '_' : c;
  }
  descbuf[i] = '\0';
  return descbuf;
}

namespace {

int hexval(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::int64_t strtohex(const char *p) {
  std::int64_t v = 0;
  for (int d; (d = hexval(*p)) >= 0; p++) {
    if (v > (INT64_MAX - d) / 16)
      v = INT64_MAX;
    else
      v = v * 16 + d;
  }
  return v;
}

} // namespace

std::int64_t strtolx(const char *data) {
  const char *p = data;
  while (*p == ' ' || *p == '\t')
    p++;
  if (p[0] == '0' && p[1] == 'x')
    return strtohex(p + 2);
  // Every digit counts, however many leading zeros come first: a cut after
  // some count of digits would print a padded number as a wrong one.
  std::int64_t v = 0;
  for (;; p++) {
    char c = *p;
    if (c == ',')
      continue;
    if (c < '0' || c > '9')
      break;
    int d = c - '0';
    if (v > (INT64_MAX - d) / 10)
      v = INT64_MAX;
    else
      v = v * 10 + d;
  }
  return v;
}
