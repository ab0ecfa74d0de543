#include "lines.h"

#include <cerrno>
#include <cstring>

#include "fmt.h"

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
    r->got = true;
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

// Where in a long line the last byte stood: in the name, in the value after
// the first colon, or past all that can matter.
enum : unsigned char { lname, lvalue, lpast };

// In the name: the first colon opens the value, a NUL ends the text, and
// the first byte that is not a space shows the line is not blank. nul is
// the first NUL at or after p, or null.
const char *lnname(lnlong *l, const char *p, const char *q, const char *nul,
                   bool kept) {
  const char *stop = nul != nullptr && nul < q ? nul : q;
  const void *c = std::memchr(p, ':', static_cast<std::size_t>(stop - p));
  const char *to = c != nullptr ? static_cast<const char *>(c) : stop;
  if (l->blank) {
    const char *b = p;
    while (b < to && *b == ' ')
      b++;
    if (b < to) {
      l->blank = false;
      if (!kept)
        l->buf[l->n++] = *b;
    }
  }
  if (to == q)
    return q;
  if (*to == '\0') {
    l->at = lpast;
  } else {
    l->at = lvalue;
    if (!kept)
      l->buf[l->n++] = ':';
  }
  return to + 1;
}

// In the value: it is read as it streams past, and where it runs on past
// the kept start, its digits take the place of its text at the end. A byte
// past the kept start can change the value without being a part of it: a
// fourth digit in a group makes 1.600.6003 read as 1, where the kept
// 1.600.600 would read as 1600600.
const char *lnvalue(lnlong *l, const char *p, const char *q, bool kept) {
  bool begun = numbegun(l->num);
  const char *b = begun ? p : skipws(p, q);
  const char *r = numread(&l->num, p, q);
  if (!begun && numbegun(l->num))
    l->numat = l->n + (kept ? static_cast<std::size_t>(b - p) : 0);
  if (!kept && (begun || r > b))
    l->spilled = true;
  if (numended(l->num))
    l->at = lpast;
  return r;
}

// Passes the bytes [p, e) of a long line through l: the first klinehead as
// they are, and of the others what can change what the line reads as. nul
// is the first NUL at or after p, or null.
void lnkeep(lnlong *l, const char *p, const char *e, const char *nul) {
  while (p < e) {
    bool kept = l->seen < klinehead;
    const char *q = e;
    if (kept && static_cast<std::uint64_t>(e - p) > klinehead - l->seen)
      q = p + (klinehead - l->seen);
    const char *r = q;
    if (l->at == lname)
      r = lnname(l, p, q, nul, kept);
    else if (l->at == lvalue)
      r = lnvalue(l, p, q, kept);
    if (kept) {
      std::memcpy(l->buf + l->n, p, static_cast<std::size_t>(r - p));
      l->n += static_cast<std::size_t>(r - p);
    }
    l->seen += static_cast<std::uint64_t>(r - p);
    p = r;
  }
}

// Reads the rest of a line that fills the whole buffer, keeping only what
// can matter of it, and returns what was kept as the line.
long lnlongline(lnrd *r, char **line) {
  lnlong *l = &r->lng;
  l->last = true;
  l->nstart = std::min(klongstart, r->end - r->pos);
  std::memcpy(l->start, r->buf + r->pos, l->nstart);
  if (const void *z = std::memchr(l->start, '\0', l->nstart); z != nullptr)
    l->nstart =
        static_cast<std::size_t>(static_cast<const char *>(z) - l->start);
  l->n = 0;
  l->seen = 0;
  l->at = lname;
  l->blank = true;
  l->spilled = false;
  l->numat = 0;
  numinit(&l->num);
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
  if (l->spilled) {
    l->n = l->numat;
    l->n += fmtu(l->buf + l->n, static_cast<std::uint64_t>(numvalue(l->num)));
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
  r->lng.last = false;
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
  r->got = false;
  r->lim = klinemax;
  r->lng.last = false;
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
  return lnfill(r, klinemax + kpeekmax) && r->end > had;
}

std::string_view lnpiece(lnrd *r) {
  std::size_t scan = r->pos;
  for (;;) {
    const void *nl = std::memchr(r->buf + scan, '\n', r->end - scan);
    std::size_t to =
        nl != nullptr
            ? static_cast<std::size_t>(static_cast<const char *>(nl) - r->buf) +
                  1
            : r->end;
    // Hand out what is held where the line's end is in it, or where no
    // more fits; read more first otherwise.
    bool full = r->pos == 0 && r->end == klinemax + kpeekmax;
    if (nl != nullptr || full || r->eof) {
      std::string_view piece(r->buf + r->pos, to - r->pos);
      r->pos = to;
      if (r->nul != knonul && r->nul < r->pos)
        lnnextnul(r, r->pos);
      return piece;
    }
    // At the end of input, or where a read fails, what is held still goes.
    std::size_t seen = r->end - r->pos;
    lnfill(r, klinemax + kpeekmax);
    scan = r->pos + seen;
  }
}
