#include "text.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Moves the unread bytes to the front of the buffer, then reads more input
// after them, up to lim bytes in all; returns false at the end or on
// failure. With no room left it reads nothing.
bool lnfill(lnrd *r, std::size_t lim) {
  if (r->eof)
    return false;
  if (r->pos > 0) {
    std::memmove(r->buf, r->buf + r->pos, r->end - r->pos);
    r->end -= r->pos;
    if (r->nul != knonul)
      r->nul -= r->pos;
    r->pos = 0;
  }
  if (r->end >= lim)
    return true;
  if (r->refill != nullptr && !r->refill(r->refillctx)) {
    r->eof = true;
    return false;
  }
  long n = r->rd(r->ctx, r->buf + r->end, lim - r->end);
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

// Finds the first NUL at or after from, once the line that held the one
// found is done with.
void lnnextnul(lnrd *r, std::size_t from) {
  const void *z =
      from < r->end ? std::memchr(r->buf + from, '\0', r->end - from) : nullptr;
  r->nul = z != nullptr
               ? static_cast<std::size_t>(static_cast<const char *>(z) - r->buf)
               : knonul;
}

// Ends the line of len bytes at s where its text ends: at its first NUL, if
// any, and before its trailing spaces. s[len] is the newline's place or a
// spare byte.
long lntrim(char *s, std::size_t len) {
  s[len] = '\0';
  while (len > 0 && s[len - 1] == ' ')
    s[--len] = '\0';
  return static_cast<long>(len);
}

// Where a long line's last byte stood: in the name, in the blanks after the
// first colon, on a first '0' that may open "0x", among the leading zeros
// of a decimal or a hexadecimal number, among its significant digits, or
// past everything that matters.
enum : unsigned char { sname, sblank, szero, sdec0, sdec, shex0, shex, sdone };

// The most significant digits that can matter: one more than INT64_MAX has
// saturates the number as any more would.
constexpr unsigned char kdecsig = 20;
constexpr unsigned char khexsig = 17;

bool ishex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

// In the name: the first colon opens the value, a NUL ends the text, and
// the first byte that is not a space shows the line is not blank.
bool lnname(lnlong *l, char c) {
  if (c == ':') {
    l->st = sblank;
    return true;
  }
  if (c == '\0') {
    l->st = sdone;
    return false;
  }
  if (c != ' ' && l->blank) {
    l->blank = false;
    return true;
  }
  return false;
}

// Before a number's first significant digit: zeros, and in a decimal one
// commas, change nothing.
bool lnlead(lnlong *l, char c) {
  bool hex = l->st == shex0;
  if (c == '0' || (!hex && c == ','))
    return false;
  if (hex ? !ishex(c) : (c < '1' || c > '9')) {
    l->st = sdone;
    return false;
  }
  l->st = hex ? shex : sdec;
  l->sig = 1;
  return true;
}

// Among a number's significant digits: those past the most that can matter
// change nothing, nor do a decimal one's commas.
bool lndigits(lnlong *l, char c) {
  bool hex = l->st == shex;
  if (!hex && c == ',')
    return false;
  if (hex ? !ishex(c) : (c < '0' || c > '9')) {
    l->st = sdone;
    return false;
  }
  if (l->sig == (hex ? khexsig : kdecsig))
    return false;
  l->sig++;
  return true;
}

// Moves l past byte c; returns whether c can change what the line reads as
// once the first kkeep bytes are kept anyway. Past those, at most 23 bytes
// are: a non-blank, the colon, "0x" and 20 significant digits at most.
bool lnstep(lnlong *l, char c) {
  switch (l->st) {
  case sname:
    return lnname(l, c);
  case sblank:
    if (c == ' ' || c == '\t')
      return false;
    l->st = c == '0' ? szero : sdec0;
    return c == '0' || lnlead(l, c);
  case szero:
    if (c == 'x') {
      l->st = shex0;
      return true;
    }
    l->st = sdec0;
    return lnlead(l, c);
  case sdec0:
  case shex0:
    return lnlead(l, c);
  case sdec:
  case shex:
    return lndigits(l, c);
  default:
    return false;
  }
}

// The end of the run at p of bytes that lnstep would drop in l's state
// without a change of state: past the kept start, most of a long line is
// one such run, and it is skipped whole. nul is the first NUL at or after p,
// or null.
const char *lnskip(const lnlong *l, const char *p, const char *e,
                   const char *nul) {
  switch (l->st) {
  case sname:
    if (l->blank) {
      while (p < e && *p == ' ')
        p++;
      return p;
    } else {
      const char *lim = nul != nullptr && nul < e ? nul : e;
      const void *c = std::memchr(p, ':', static_cast<std::size_t>(lim - p));
      return c != nullptr ? static_cast<const char *>(c) : lim;
    }
  case sblank:
    return skipws(p, e);
  case sdec0:
    while (p < e && (*p == '0' || *p == ','))
      p++;
    return p;
  case sdone:
    return e;
  default:
    return p;
  }
}

// Passes the bytes [p, e) of a long line through l, keeping what matters.
void lnkeep(lnlong *l, const char *p, const char *e, const char *nul) {
  while (p < e) {
    if (l->seen >= kkeep) {
      const char *q = lnskip(l, p, e, nul);
      l->seen += static_cast<std::uint64_t>(q - p);
      p = q;
      if (p == e)
        return;
    }
    char c = *p++;
    bool keep = lnstep(l, c);
    if (l->seen++ < kkeep || keep)
      l->buf[l->n++] = c;
  }
}

// Reads the rest of a line that fills the whole buffer, keeping only what
// can matter of it, and returns what was kept as the line.
long lnlongline(lnrd *r, char **line) {
  lnlong *l = &r->lng;
  l->n = 0;
  l->seen = 0;
  l->st = sname;
  l->sig = 0;
  l->blank = true;
  for (;;) {
    const char *b = r->buf + r->pos;
    const char *e = r->buf + r->end;
    const void *nl = std::memchr(b, '\n', r->end - r->pos);
    const char *stop = nl != nullptr ? static_cast<const char *>(nl) : e;
    lnkeep(l, b, stop, r->nul != knonul ? r->buf + r->nul : nullptr);
    if (nl != nullptr) {
      r->pos = static_cast<std::size_t>(stop - r->buf) + 1;
      if (r->nul != knonul && r->nul < r->pos)
        lnnextnul(r, r->pos);
      break;
    }
    r->pos = r->end;
    r->nul = knonul;
    if (!lnfill(r, r->lim)) {
      if (r->err != 0)
        return -1;
      break;
    }
  }
  const void *z = std::memchr(l->buf, '\0', l->n);
  *line = l->buf;
  return lntrim(l->buf, z != nullptr
                            ? static_cast<std::size_t>(
                                  static_cast<const char *>(z) - l->buf)
                            : l->n);
}

// Hands out the line of len bytes at pos, next starting at next.
long lnshort(lnrd *r, char **line, std::size_t len, std::size_t next) {
  char *s = r->buf + r->pos;
  if (r->nul < r->pos + len) {
    len = r->nul - r->pos;
    lnnextnul(r, next);
  }
  r->pos = next;
  *line = s;
  return lntrim(s, len);
}

} // namespace

void lninit(lnrd *r, rdfn rd, void *ctx) {
  // The buffer is left as it is: only what is read into it is ever looked at.
  r->rd = rd;
  r->ctx = ctx;
  r->refill = nullptr;
  r->refillctx = nullptr;
  r->pos = r->end = 0;
  r->nul = knonul;
  r->err = 0;
  r->eof = false;
  r->lim = klinemax;
}

// Performance-critical: every byte of the report passes the search for its
// line's end. Guarded by the lnread and convert tests, the conversion fuzzer
// and bench/run.
long lnread(lnrd *r, char **line) {
  std::size_t scan = r->pos;
  for (;;) {
    const void *nl = std::memchr(r->buf + scan, '\n', r->end - scan);
    if (nl != nullptr) {
      auto len = static_cast<std::size_t>(static_cast<const char *>(nl) -
                                          (r->buf + r->pos));
      return lnshort(r, line, len, r->pos + len + 1);
    }
    if (r->pos == 0 && r->end >= r->lim)
      return lnlongline(r, line);
    std::size_t seen = r->end - r->pos;
    if (!lnfill(r, r->lim))
      break;
    scan = r->pos + seen;
  }
  if (r->err != 0 || r->pos == r->end)
    return -1;
  return lnshort(r, line, r->end - r->pos, r->end);
}

bool lnmore(lnrd *r) {
  std::size_t had = r->end - r->pos;
  return lnfill(r, klinemax) && r->end > had;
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

// Performance-critical: every name passes here, eight bytes at a time.
// Guarded by the fmtname and convert tests and by bench/run.
std::size_t fmtname(char *dst, const char *src, std::size_t n) {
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
    return n;
  }
  for (std::size_t i = 0; i + 8 < n; i += 8)
    word(i);
  // The last word overlaps the one before it instead of ending byte by byte;
  // rewriting a byte twice gives the same byte.
  word(n - 8);
  return n;
}

// Performance-critical: smartctl pads every value to a column, a score of
// blanks. Guarded by the skipws and convert tests and by bench/run.
const char *skipws(const char *p, const char *end) {
  // Four words are looked at together, each folded to a bit a byte, and the
  // first other byte is picked out with no jump: the padding's length varies
  // from line to line, so a jump on it would be mispredicted.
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

// Performance-critical: every value passes here. Guarded by the parsenum and
// convert tests, the text fuzzer and bench/run.
std::int64_t parsenum(const char *data) {
  const char *p = data;
  while (*p == ' ' || *p == '\t')
    p++;
  if (p[0] == '0' && p[1] == 'x')
    return strtohex(p + 2);
  // Every digit counts, however many leading zeros come first: a cut after
  // some count of digits would print a padded number as a wrong one.
  // A comma is skipped by arithmetic (it adds nothing) rather than by a
  // jump, because the digit groups fall at varying places and a jump on
  // them would be mispredicted. The sum is unsigned, so that a product that
  // is made and then dropped cannot overflow.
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
