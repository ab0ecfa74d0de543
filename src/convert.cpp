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

// The lines that read otherwise for an ATA disk, each by the start that it
// shares with smartctl's line for an NVMe drive: the start of the data
// section, a whole line, and, in the information section, the model's
// name, whose value keeps its column.
struct rename {
  std::string_view nvme, ata;
  bool whole;  // the line is nvme alone
  bool ininfo; // only in the information section
};
constexpr rename krenames[] = {
    {knvmestart, katastart, true, false},
    {knvmemodel, katamodel, false, true},
};
static_assert(knvmemodel.size() == katamodel.size());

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

// Where a report is read.
enum class part : unsigned char { before, section, after };

struct state {
  view v;
  outbuf *o;
  atatable *ata;
  logscan *logs; // in the ATA view, what smartctl's logs say
  cvresult *r;
  part at;
  std::int64_t nrows;
  bool pastbanner; // in the default view, the banner's empty line has passed
  // In the ATA view:
  bool renames;   // the report has a section: the lines before it read as
                  // for an ATA disk
  bool bol;       // the next bytes start a line
  bool info;      // in the information section
  bool datastart; // a line has opened the data section
};

// What the line before the section says: smartctl's health check, and
// whether smartctl's report started.
void before(state *s, std::string_view text) {
  if (text.starts_with(kchecked))
    s->r->found.check = verdict(text.substr(kchecked.size()));
  s->r->started = s->r->started || text.starts_with(kstart);
}

// Makes the row of the section's line of len bytes, if it has a colon.
bool row(state *s, const char *line, std::size_t len) {
  const void *colon = std::memchr(line, ':', len);
  if (colon == nullptr)
    return true;
  // The line holds no NUL, so its name ends at the colon or at 255 bytes.
  const char *c = static_cast<const char *>(colon);
  auto namelen = static_cast<std::size_t>(c - line);
  if (namelen > knamemax)
    namelen = knamemax;
  std::int64_t val = parsenum(c + 1, line + len);
  outbuf *o = s->o;
  if (kobuf - o->n < krowmax && !flush(o))
    return false;
  if (s->v == view::ata)
    o->n +=
        fmtata(s->ata, o->buf + o->n, line, namelen, {c + 1, line + len}, val);
  else
    o->n += fmtrow(o->buf + o->n, ++s->nrows, line, namelen, val);
  return true;
}

// Reads the section's next line, or one before it in the default view.
// Returns false where the report or the section ended, with *end set.
bool lineread(lnrd *in, state *s, cvend *end) {
  char *line = nullptr;
  long len = lnread(in, &line);
  if (len < 0) {
    *end = in->err != 0 ? cvend::read : cvend::eof;
    return false;
  }
  auto ulen = static_cast<std::size_t>(len);
  std::string_view l(line, ulen);
  // The marker is tested first, on every line: a second marker line inside
  // the section is never taken for an attribute.
  if (ismarker(l)) {
    s->at = part::section;
    s->r->section = true;
    return true;
  }
  if (s->at == part::before) {
    before(s, l);
    keepmsg(s->r, &s->pastbanner, l, lnlongstart(in));
    return true;
  }
  if (ulen == 0) {
    *end = cvend::section;
    return false;
  }
  if (!row(s, line, ulen)) {
    *end = cvend::write;
    return false;
  }
  return true;
}

// Reads ahead, handing out no line, until the bytes held show whether the
// report has a section: a line that opens it and starts within its first
// klinemax bytes, which the reader holds with more after them, or the end
// of input or of those bytes first.
bool findsection(lnrd *in) {
  static_assert(kpeekmax >= kmarker.size());
  std::size_t scan = 0;
  for (;;) {
    std::string_view h = lnheld(in);
    for (;;) {
      if (scan >= klinemax)
        return false;
      std::size_t nl = h.find('\n', scan);
      if (ismarker(h.substr(scan, nl == npos ? npos : nl - scan)))
        return true;
      if (nl == npos)
        break;
      scan = nl + 1;
    }
    if (!lnmore(in))
      return false;
  }
}

// Writes the line before the section, whole, as smartctl prints it for an
// ATA disk.
bool putrenamed(state *s, std::string_view line) {
  std::string_view text = line.substr(0, line.find('\n'));
  for (const rename &n : krenames) {
    bool hit = n.whole ? text == n.nvme : text.starts_with(n.nvme);
    if (hit && (!n.ininfo || s->info))
      return put(s->o, n.ata) && put(s->o, line.substr(n.nvme.size()));
  }
  return put(s->o, line);
}

// Keeps what the line before the section says of the part it is in.
void track(state *s, std::string_view text) {
  if (text.starts_with(kstart)) {
    s->info = text == kinfostart;
    s->datastart = s->datastart || text == knvmestart || text == katastart;
  } else if (isblank(text)) {
    s->info = false;
  }
}

// Opens the ATA table where the section starts: after the start of the
// data section where no line before was one, smartctl's lines before an
// ATA disk's table, and its header.
bool opentable(state *s) {
  if (!s->datastart && !(put(s->o, katastart) && put(s->o, "\n")))
    return false;
  return put(s->o, katalead) && put(s->o, katahdr);
}

// Ends the ATA table: the row still waiting, and its empty line.
bool endtable(state *s) {
  if (kobuf - s->o->n < krowmax && !flush(s->o))
    return false;
  s->o->n += fmtataend(s->ata, s->o->buf + s->o->n);
  return put(s->o, "\n");
}

// Passes on, as they came, the next bytes of the report outside the
// section: each line before it as smartctl prints it for an ATA disk where
// the report has one, the others as they are. Returns false where the
// report ended, or where the section starts, with s->at set.
bool passpiece(lnrd *in, state *s, cvend *end) {
  // The section's lines are read as lines, from its marker on.
  if (s->bol && s->at == part::before && s->renames && ismarker(lnheld(in))) {
    s->at = part::section;
    if (!opentable(s)) {
      *end = cvend::write;
      return false;
    }
    return true;
  }
  std::string_view piece = lnpiece(in);
  if (piece.empty()) {
    *end = in->err != 0 ? cvend::read : cvend::eof;
    return false;
  }
  scanbytes(s->logs, piece);
  bool ok = true;
  if (s->bol && s->at == part::before) {
    std::string_view text = piece.substr(0, piece.find('\n'));
    std::string_view upto = text.substr(0, text.find('\0'));
    if (s->renames)
      before(s, upto);
    else
      s->r->started = s->r->started || upto.starts_with(kstart);
    ok = s->renames ? putrenamed(s, piece) : put(s->o, piece);
    if (s->renames)
      track(s, text);
  } else {
    ok = put(s->o, piece);
  }
  s->bol = piece.back() == '\n';
  if (!ok)
    *end = cvend::write;
  return ok;
}

// The default table: the section's rows, and what the lines before it say.
cvend convtable(lnrd *in, state *s) {
  cvend end = cvend::eof;
  while (lineread(in, s, &end)) {
  }
  return end;
}

// The ATA view, one line after the other: every line as smartctl printed
// it, but the lines that read otherwise for an ATA disk and the section,
// which becomes the ATA attribute table; a report without a section is
// smartctl's output already.
cvend convata(lnrd *in, state *s) {
  s->renames = findsection(in);
  cvend end = cvend::eof;
  for (;;) {
    if (s->at != part::section) {
      if (!passpiece(in, s, &end))
        return end;
      continue;
    }
    if (lineread(in, s, &end))
      continue;
    if (end != cvend::section && end != cvend::eof)
      return end;
    if (!endtable(s))
      return cvend::write;
    if (end == cvend::eof)
      return end;
    // What follows the section is smartctl's, and passes as it is; the
    // table ended at its empty line, whatever comes after.
    s->at = part::after;
    s->bol = true;
    cvend rest = cvend::eof;
    while (passpiece(in, s, &rest)) {
    }
    return rest == cvend::eof ? cvend::section : rest;
  }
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
  atainit(&ata, &r.found);
  logscan logs;
  scaninit(&logs, &r.found);
  state s{v, &o,    &ata,  &logs, &r,    part::before,
          0, false, false, true,  false, false};
  in->refill = flushhook;
  in->refillctx = &o;
  r.end = v == view::ata ? convata(in, &s) : convtable(in, &s);
  in->refill = nullptr;
  in->refillctx = nullptr;
  if (!flush(&o) || r.end == cvend::write) {
    r.end = cvend::write;
    r.err = o.err;
  } else if (r.end == cvend::read) {
    r.err = in->err;
  }
  r.empty = !in->got;
  scanend(&logs);
  if (r.section)
    r.nmsg = r.msglen = 0;
  return r;
}
