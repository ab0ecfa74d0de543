#include "text.h"

#include <bit>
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
    if (r->nul != knonul)
      r->nul -= r->pos;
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
    // One search of each chunk for a NUL spares one of every line.
    if (r->nul == knonul) {
      const void *z =
          std::memchr(r->buf + r->end, '\0', static_cast<std::size_t>(n));
      if (z != nullptr)
        r->nul =
            static_cast<std::size_t>(static_cast<const char *>(z) - r->buf);
    }
    r->end += static_cast<std::size_t>(n);
    return true;
  }
  if (n < 0)
    r->err = errno ? errno : EIO;
  r->eof = true;
  return false;
}

// Ends the line of len bytes at r->buf + r->pos where its text ends: at its
// first NUL, if any, and before its trailing spaces. The byte at len is the
// newline's place or the spare byte. Then looks for the next NUL past the
// line, if this line held the one found.
long lntrim(lnrd *r, std::size_t len, std::size_t next) {
  char *s = r->buf + r->pos;
  if (r->nul < r->pos + len) {
    len = r->nul - r->pos;
    const void *z = next < r->end
                        ? std::memchr(r->buf + next, '\0', r->end - next)
                        : nullptr;
    r->nul =
        z != nullptr
            ? static_cast<std::size_t>(static_cast<const char *>(z) - r->buf)
            : knonul;
  }
  s[len] = '\0';
  while (len > 0 && s[len - 1] == ' ')
    s[--len] = '\0';
  r->pos = next;
  return static_cast<long>(len);
}

} // namespace

void lninit(lnrd *r, rdfn rd, void *ctx) {
  *r = lnrd{rd, ctx, nullptr, 0, 0, 0, knonul, 0, false};
}

void lnfree(lnrd *r) {
  std::free(r->buf);
  r->buf = nullptr;
  r->cap = r->pos = r->end = 0;
  r->nul = knonul;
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
      *line = s;
      return lntrim(r, len, r->pos + len + 1);
    }
    std::size_t seen = r->end - r->pos;
    if (!lnfill(r))
      break;
    scan = r->pos + seen;
  }
  if (r->err != 0 || r->pos == r->end)
    return -1;
  *line = r->buf + r->pos;
  return lntrim(r, r->end - r->pos, r->end);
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

namespace {

// The top bit of every byte of w that equals a or b. Exact: no carry crosses
// from one byte into the next.
std::uint64_t either(std::uint64_t w, unsigned char a, unsigned char b) {
  constexpr std::uint64_t lo7 = 0x7f7f7f7f7f7f7f7f;
  std::uint64_t x = w ^ (0x0101010101010101 * a);
  std::uint64_t y = w ^ (0x0101010101010101 * b);
  // A byte's top bit is set here when the byte is not zero.
  std::uint64_t nx = ((x & lo7) + lo7) | x;
  std::uint64_t ny = ((y & lo7) + lo7) | y;
  return ~(nx & ny) & ~lo7;
}

} // namespace

void mkname(char *dst, const char *src, std::size_t n) {
  constexpr std::uint64_t unders = 0x0101010101010101 * '_';
  auto word = [&](std::size_t i) {
    std::uint64_t w = 0;
    std::memcpy(&w, src + i, 8);
    std::uint64_t m = (either(w, ' ', '.') >> 7) * 0xff;
    w = (w & ~m) | (unders & m);
    std::memcpy(dst + i, &w, 8);
  };
  if (n < 8) {
    for (std::size_t i = 0; i < n; i++) {
      char c = src[i];
      dst[i] = (c == ' ' || c == '.') ? '_' : c;
    }
    return;
  }
  for (std::size_t i = 0; i + 8 < n; i += 8)
    word(i);
  // The last word overlaps the one before it instead of ending byte by byte;
  // rewriting a byte twice gives the same byte.
  word(n - 8);
}

char *replacewsn(const char *src, std::size_t n) {
  mkname(descbuf, src, n);
  descbuf[n] = '\0';
  return descbuf;
}

char *replacews(const char *src) {
  // strcspn finds the colon or the terminator a vector at a time.
  std::size_t n = std::strcspn(src, ":");
  return replacewsn(src, n < knamemax ? n : knamemax);
}

const char *skipws(const char *p, const char *end) {
  // smartctl pads every value to a column: a score of blanks. Four words are
  // looked at together, each folded to a bit a byte, and the first other
  // byte picked out with no jump, as the padding's length varies from line
  // to line.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t lo7 = 0x7f7f7f7f7f7f7f7f;
    // Gathers the top bits of a word's bytes into its top byte, byte k's as
    // bit k: every product lands on a bit of its own, so none carries.
    constexpr std::uint64_t kgather = 0x0102040810204080;
    while (end - p >= 32) {
      std::uint32_t other = 0;
      for (unsigned j = 0; j < 4; j++) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + std::size_t{8} * j, 8);
        std::uint64_t top = ~either(w, ' ', '\t') & ~lo7;
        other |= static_cast<std::uint32_t>(((top >> 7) * kgather) >> 56)
                 << (8 * j);
      }
      // The first byte in memory is the lowest on a little-endian machine.
      if (other != 0)
        return p + std::countr_zero(other);
      p += 32;
    }
  }
  while (p < end && (*p == ' ' || *p == '\t'))
    p++;
  return p;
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

namespace {

// For each byte: 2 for a digit, 1 for a comma, 0 for what ends a number.
struct digcls {
  unsigned char c[256];
};
constexpr digcls mkdigcls() {
  digcls t{};
  for (int c = '0'; c <= '9'; c++)
    t.c[c] = 2;
  t.c[static_cast<unsigned char>(',')] = 1;
  return t;
}
constexpr digcls kdigcls = mkdigcls();

} // namespace

std::int64_t strtolx(const char *data) {
  const char *p = data;
  while (*p == ' ' || *p == '\t')
    p++;
  if (p[0] == '0' && p[1] == 'x')
    return strtohex(p + 2);
  // Every digit counts, however many leading zeros come first: a cut after
  // some count of digits would print a padded number as a wrong one.
  // A comma adds nothing by arithmetic, not by a jump, which the varying
  // places of the digit groups would mislead. Unsigned, so that a product
  // made and dropped cannot overflow.
  constexpr std::uint64_t kmax = INT64_MAX;
  constexpr std::uint64_t kcut = kmax / 10;
  std::uint64_t v = 0;
  for (;; p++) {
    auto c = static_cast<unsigned char>(*p);
    std::uint64_t d = c - std::uint64_t{'0'};
    // One jump for the end of the number, taken from a table: a compiler
    // would turn "digit or comma" back into two.
    std::uint64_t cls = kdigcls.c[c];
    if (cls == 0)
      break;
    std::uint64_t isdig = cls >> 1;
    if (v < kcut) [[likely]]
      v += (v * 9 + d) & (0 - isdig);
    else if (isdig != 0)
      v = v > kcut || d > kmax % 10 ? kmax : v * 10 + d;
  }
  return static_cast<std::int64_t>(v);
}
