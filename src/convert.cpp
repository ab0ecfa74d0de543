#include "convert.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ataview.h"
#include "fdio.h"
#include "logs.h"
#include "tableview.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The line that opens the health section starts with this.
constexpr std::string_view kmarker = "SMART/Health Information";

// smartctl's health check, which it makes only when asked with -H, prints
// its result before the section.
constexpr std::string_view kchecked =
    "SMART overall-health self-assessment test result:";

// The lines that open the parts of smartctl's report begin with this.
constexpr std::string_view kstart = "=== START OF";
constexpr std::string_view kinfostart = "=== START OF INFORMATION SECTION ===";
// The data section's opening line, as smartctl prints it for an NVMe drive
// and for an ATA disk.
constexpr std::string_view knvmestart = "=== START OF SMART DATA SECTION ===";
constexpr std::string_view katastart =
    "=== START OF READ SMART DATA SECTION ===";

// The model's name in the information section, for an NVMe drive and for an
// ATA disk: of one length, so that the value stays in its column.
constexpr std::string_view knvmemodel = "Model Number:";
constexpr std::string_view katamodel = "Device Model:";
static_assert(knvmemodel.size() == katamodel.size());

// What smartctl prints for an ATA disk before its attribute table.
constexpr std::string_view katalead =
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

// The result of smartctl's health check, the text after its line's colon.
health verdict(std::string_view result) {
  result.remove_prefix(std::min(result.find_first_not_of(' '), result.size()));
  if (result.starts_with("PASSED"))
    return health::passed;
  return result.starts_with("FAILED!") ? health::failed : health::none;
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
// comes. A line too long to hold, which the reader shortens to what a row
// is made of, shows its start as smartctl printed it, longstart.
void keepmsg(cvresult *r, bool *pastbanner, std::string_view line,
             std::string_view longstart) {
  if (line.empty()) {
    if (!*pastbanner)
      r->nmsg = r->msglen = 0;
    *pastbanner = true;
    return;
  }
  if (!longstart.empty())
    line = longstart;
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
  logscan *logs; // in the ATA view, what smartctl's logs say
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
      if (l.starts_with(kchecked))
        s.r->check = verdict(l.substr(kchecked.size()));
      s.r->started = s.r->started || l.starts_with(kstart);
      if (s.v == view::table)
        keepmsg(s.r, &pastbanner, l, lnlongstart(in));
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
      o->n += fmtata(s.ata, o->buf + o->n, line, namelen, {c + 1, line + ulen},
                     val);
    else
      o->n += fmtrow(o->buf + o->n, ++nrows, line, namelen, val);
  }
  return in->err != 0 ? cvend::read : cvend::eof;
}

// Reads ahead, handing out no line, until the bytes held show whether the
// report has a section: a line that opens it and starts within its first
// klinemax bytes, which the reader holds with more after them, or the end
// of input or of those bytes first. Returns where that line begins, or
// npos.
std::size_t findsection(lnrd *in) {
  static_assert(kpeekmax >= kmarker.size());
  std::size_t scan = 0;
  for (;;) {
    std::string_view h = lnheld(in);
    for (;;) {
      if (scan >= klinemax)
        return npos;
      std::size_t nl = h.find('\n', scan);
      if (ismarker(h.substr(scan, nl == npos ? npos : nl - scan)))
        return scan;
      if (nl == npos)
        break;
      scan = nl + 1;
    }
    if (!lnmore(in))
      return npos;
  }
}

// Looks for a line that begins with kstart in a report that is handed over
// piece by piece.
struct startscan {
  bool found;
  bool bol;        // the next piece starts a line
  std::size_t got; // bytes of kstart at the end of the last piece
};

void scanstart(startscan *t, std::string_view s) {
  while (!t->found && !s.empty()) {
    if (t->bol || t->got > 0) {
      std::string_view want = kstart.substr(t->got);
      std::size_t k = std::min(s.size(), want.size());
      if (s.substr(0, k) == want.substr(0, k)) {
        t->got += k;
        t->found = t->got == kstart.size();
        return;
      }
      t->got = 0;
    }
    std::size_t nl = s.find('\n');
    t->bol = nl != npos;
    if (nl == npos)
      return;
    s.remove_prefix(nl + 1);
  }
}

// Passes the rest of the report on as it is, reading its logs into logs,
// and looking in it for the start of a part of smartctl's where t is not
// null.
cvend passon(lnrd *in, outbuf *o, logscan *logs, startscan *t) {
  do {
    if (t != nullptr)
      scanstart(t, lnheld(in));
    scanbytes(logs, lnheld(in));
    if (!put(o, lnheld(in)))
      return cvend::write;
    lndrop(in);
  } while (lnmore(in));
  return in->err != 0 ? cvend::read : cvend::eof;
}

// Writes the lines before the section, which h holds, as smartctl prints
// them for an ATA disk, and the start of the data section where none of
// them is one.
bool putbefore(outbuf *o, std::string_view h) {
  bool info = false, datastart = false;
  while (!h.empty()) {
    std::size_t nl = h.find('\n');
    std::size_t n = nl == npos ? h.size() : nl + 1;
    std::string_view line = h.substr(0, n);
    std::string_view text = h.substr(0, nl == npos ? n : nl);
    h.remove_prefix(n);
    bool ok = true;
    if (text == knvmestart)
      ok = put(o, katastart) && put(o, "\n");
    else if (info && text.starts_with(knvmemodel))
      ok = put(o, katamodel) && put(o, line.substr(knvmemodel.size()));
    else
      ok = put(o, line);
    if (!ok)
      return false;
    if (text.starts_with(kstart)) {
      info = text == kinfostart;
      datastart = datastart || text == knvmestart || text == katastart;
    } else if (isblank(text)) {
      info = false;
    }
  }
  return datastart || (put(o, katastart) && put(o, "\n"));
}

// The ATA view: smartctl's output for an ATA disk, with the section as its
// table; a report without a section is smartctl's output already.
cvend convata(lnrd *in, const state &s) {
  std::size_t at = findsection(in);
  if (at == npos) {
    startscan t{false, true, 0};
    cvend end = passon(in, s.o, s.logs, &t);
    s.r->started = t.found;
    return end;
  }
  scanbytes(s.logs, lnheld(in).substr(0, at));
  // convlines reads the lines before the section again, and finds in them
  // what the result tells of them.
  if (!putbefore(s.o, lnheld(in).substr(0, at)) || !put(s.o, katalead) ||
      !put(s.o, katahdr))
    return cvend::write;
  cvend end = convlines(in, s);
  if (end == cvend::section || end == cvend::eof) {
    if (kobuf - s.o->n < krowmax && !flush(s.o))
      return cvend::write;
    s.o->n += fmtataend(s.ata, s.o->buf + s.o->n);
    if (!put(s.o, "\n"))
      return cvend::write;
  }
  // What follows the section is smartctl's, and passes as it is.
  if (end == cvend::section) {
    cvend rest = passon(in, s.o, s.logs, nullptr);
    if (rest != cvend::eof)
      return rest;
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
  logscan logs;
  scaninit(&logs);
  state s{v, &o, &ata, &logs, &r};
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
  r.empty = !in->got;
  r.failing = ata.failing;
  r.marginal = ata.marginal;
  scanend(&logs);
  r.failedtest = logs.failedtest;
  r.deverror = logs.deverror;
  r.dropped = ata.dropped;
  if (r.section)
    r.nmsg = r.msglen = 0;
  return r;
}
