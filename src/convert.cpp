#include "convert.h"

#include <cerrno>
#include <cstring>

#include "ata.h"
#include "fdio.h"
#include "table.h"

const char kmarker[] = "SMART/Health Information";

namespace {

// Rows gather here and go out in large writes: one system call per row
// would cost more than making the row.
constexpr std::size_t kobuf = std::size_t{32} * 1024;
// Room for the most that one line makes, in either view.
static_assert(2 * katarowmax <= krowmax);

struct outbuf {
  int fd;
  rdfn rd; // the input's own byte source
  void *ctx;
  std::size_t n;
  int err; // errno of a failed write, or 0
  char buf[kobuf];
};

bool flush(outbuf *o) {
  if (o->n != 0 && o->err == 0)
    o->err = fdwrite(o->fd, o->buf, o->n);
  o->n = 0;
  return o->err == 0;
}

// The input's byte source, preceded by a flush: the rows made so far go out
// before convert can wait for more input, as they would row by row. A failed
// write ends the input, and convert reports it.
long flushrd(void *ctx, char *buf, std::size_t n) {
  auto *o = static_cast<outbuf *>(ctx);
  if (!flush(o))
    return 0;
  return o->rd(o->ctx, buf, n);
}

cvres loop(lnrd *in, outbuf *o, ata *a) {
  constexpr std::size_t mlen = sizeof kmarker - 1;
  bool insec = false;
  std::int64_t nrows = 0;
  char *line = nullptr;
  long len;
  while ((len = lnread(in, &line)) >= 0) {
    auto ulen = static_cast<std::size_t>(len);
    // The marker is tested first, on every line: a second marker line inside
    // the section is never taken for an attribute.
    if (ulen >= mlen && line[0] == kmarker[0] &&
        std::memcmp(line, kmarker, mlen) == 0) {
      insec = true;
      continue;
    }
    if (!insec)
      continue;
    if (ulen == 0)
      return cvend;
    const void *colon = std::memchr(line, ':', ulen);
    if (colon == nullptr)
      continue;
    // The line holds no NUL, so its name ends at the colon or at 255 bytes.
    const char *c = static_cast<const char *>(colon);
    auto namelen = static_cast<std::size_t>(c - line);
    if (namelen > knamemax)
      namelen = knamemax;
    std::int64_t val = parsenum(skipws(c + 1, line + ulen));
    if (kobuf - o->n < krowmax && !flush(o))
      return cvwrite;
    if (a != nullptr)
      o->n += fmtata(a, o->buf + o->n, line, namelen, val);
    else
      o->n += fmtrow(o->buf + o->n, ++nrows, line, namelen, val);
  }
  return in->err != 0 ? cvread : cveof;
}

} // namespace

cvres convert(lnrd *in, int out, ata *a) {
  outbuf o;
  o.fd = out;
  o.rd = in->rd;
  o.ctx = in->ctx;
  o.n = 0;
  o.err = 0;
  in->rd = flushrd;
  in->ctx = &o;
  cvres res = loop(in, &o, a);
  if (a != nullptr && res != cvwrite && flush(&o))
    o.n = fmtataend(a, o.buf);
  in->rd = o.rd;
  in->ctx = o.ctx;
  if (!flush(&o) || res == cvwrite) {
    errno = o.err;
    return cvwrite;
  }
  return res;
}
