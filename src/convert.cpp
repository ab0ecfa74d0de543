#include "convert.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ataview.h"
#include "fdio.h"
#include "tableview.h"

namespace {

// The line that opens the health section starts with this.
constexpr std::string_view kmarker = "SMART/Health Information";

// smartctl's health check, which it makes only when asked with -H, prints
// its result before the section.
constexpr std::string_view kchecked =
    "SMART overall-health self-assessment test result:";

// What smartctl prints for an ATA disk between its banner and its table.
constexpr std::string_view katalead =
    "=== START OF READ SMART DATA SECTION ===\n"
    "SMART Attributes Data Structure revision number: 1\n"
    "Vendor Specific SMART Attributes with Thresholds:\n";

// Rows gather here and go out in large writes: one system call per row
// would cost more than making the row.
constexpr std::size_t kobuf = std::size_t{32} * 1024;
// Room for the most that one line makes, in either view.
static_assert(2 * katarowmax <= krowmax);

struct outbuf {
  int fd;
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

// The rows made so far go out before the reader waits for more input, as
// they would row by row; a failed write ends the input.
bool flushhook(void *ctx) {
  return flush(static_cast<outbuf *>(ctx));
}

bool put(outbuf *o, std::string_view s) {
  if (kobuf - o->n < s.size() && !flush(o))
    return false;
  if (s.size() >= kobuf) {
    o->err = fdwrite(o->fd, s.data(), s.size());
    return o->err == 0;
  }
  std::memcpy(o->buf + o->n, s.data(), s.size());
  o->n += s.size();
  return true;
}

bool ismarker(std::string_view line) {
  return line.starts_with(kmarker);
}

// A line that reads as empty: spaces at most, before a NUL if any.
bool isblank(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// Keeps the line of the report before its section in r's message: the
// lines before the first empty line are the banner, unless no empty line
// comes.
void keepmsg(cvresult *r, bool *pastbanner, std::string_view line) {
  if (line.empty()) {
    if (!*pastbanner)
      r->nmsg = r->msglen = 0;
    *pastbanner = true;
    return;
  }
  std::size_t room = kmsgmax - r->msglen;
  if (r->nmsg == kmsglines || room < 2)
    return;
  std::size_t n = std::min(line.size(), room - 1);
  std::memcpy(r->msg + r->msglen, line.data(), n);
  r->msg[r->msglen + n] = '\n';
  r->msglen += n + 1;
  r->nmsg++;
}

struct state {
  view v;
  outbuf *o;
  atatable *ata;
  cvresult *r;
};

cvend convlines(lnrd *in, const state &s) {
  bool insec = false, pastbanner = false;
  std::int64_t nrows = 0;
  outbuf *o = s.o;
  char *line = nullptr;
  long len;
  while ((len = lnread(in, &line)) >= 0) {
    auto ulen = static_cast<std::size_t>(len);
    // The marker is tested first, on every line: a second marker line inside
    // the section is never taken for an attribute.
    if (ismarker({line, ulen})) {
      insec = s.r->section = true;
      continue;
    }
    if (!insec) {
      std::string_view l(line, ulen);
      s.r->checked = s.r->checked || l.starts_with(kchecked);
      if (s.v == view::table)
        keepmsg(s.r, &pastbanner, l);
      continue;
    }
    if (ulen == 0)
      return cvend::section;
    const void *colon = std::memchr(line, ':', ulen);
    if (colon == nullptr)
      continue;
    // The line holds no NUL, so its name ends at the colon or at 255 bytes.
    const char *c = static_cast<const char *>(colon);
    auto namelen = static_cast<std::size_t>(c - line);
    if (namelen > knamemax)
      namelen = knamemax;
    std::int64_t val = parsenum(c + 1, line + ulen);
    if (kobuf - o->n < krowmax && !flush(o))
      return cvend::write;
    if (s.v == view::ata)
      o->n += fmtata(s.ata, o->buf + o->n, line, namelen, val);
    else
      o->n += fmtrow(o->buf + o->n, ++nrows, line, namelen, val);
  }
  return in->err != 0 ? cvend::read : cvend::eof;
}

// Reads ahead, handing out no line, until the bytes held show whether the
// report has a section: a line that opens it, or the end of input or of the
// reader's buffer first. Returns the banner's length, or npos without a
// section.
std::size_t findsection(lnrd *in) {
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t scan = 0, banner = npos;
  for (;;) {
    std::string_view h = lnheld(in);
    for (;;) {
      std::size_t nl = h.find('\n', scan);
      std::string_view line = h.substr(scan, nl == npos ? npos : nl - scan);
      if (ismarker(line))
        return banner == npos ? 0 : banner;
      if (nl == npos)
        break;
      if (banner == npos && isblank(line))
        banner = scan;
      scan = nl + 1;
    }
    if (!lnmore(in))
      return npos;
  }
}

// Passes the rest of the report on as it is.
cvend passon(lnrd *in, outbuf *o) {
  do {
    if (!put(o, lnheld(in)))
      return cvend::write;
    lndrop(in);
  } while (lnmore(in));
  return in->err != 0 ? cvend::read : cvend::eof;
}

// The ATA view: smartctl's output for an ATA disk, with the section as its
// table; a report without a section is smartctl's output already.
cvend convata(lnrd *in, const state &s) {
  std::size_t banner = findsection(in);
  if (banner == std::string_view::npos)
    return passon(in, s.o);
  std::string_view held = lnheld(in);
  if (banner != 0 && (!put(s.o, held.substr(0, banner)) || !put(s.o, "\n")))
    return cvend::write;
  if (!put(s.o, katalead) || !put(s.o, katahdr))
    return cvend::write;
  cvend end = convlines(in, s);
  if (end == cvend::section || end == cvend::eof) {
    if (kobuf - s.o->n < krowmax && !flush(s.o))
      return cvend::write;
    s.o->n += fmtataend(s.ata, s.o->buf + s.o->n);
    if (!put(s.o, "\n"))
      return cvend::write;
  }
  return end;
}

} // namespace

int cvhead(view v, int out) {
  return v == view::table ? fdwrite(out, khdr, std::strlen(khdr)) : 0;
}

cvresult convert(view v, lnrd *in, int out) {
  cvresult r{};
  outbuf o;
  o.fd = out;
  o.n = 0;
  o.err = 0;
  atatable ata;
  atainit(&ata);
  state s{v, &o, &ata, &r};
  in->refill = flushhook;
  in->refillctx = &o;
  r.end = v == view::ata ? convata(in, s) : convlines(in, s);
  in->refill = nullptr;
  in->refillctx = nullptr;
  if (!flush(&o) || r.end == cvend::write) {
    r.end = cvend::write;
    r.err = o.err;
  } else if (r.end == cvend::read) {
    r.err = in->err;
  }
  r.failing = ata.failing;
  r.dropped = ata.dropped;
  if (r.section)
    r.nmsg = r.msglen = 0;
  return r;
}
