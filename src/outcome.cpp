#include "outcome.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>

#include "args.h"
#include "quote.h"

namespace {

// smartctl's exit status bits: the device could not be opened or read;
// found by its health check, a Pre-fail attribute at or below its
// threshold on a failing disk, or any attribute so on a disk that passed;
// an error in the drive's error log; a failed self-test in its log.
constexpr int kunreadable = 0x07;
constexpr int kprefail = 0x10;
constexpr int kmarginal = 0x20;
constexpr int kerrlog = 0x40;
constexpr int kselftest = 0x80;

// Exit statuses when the tool cannot be run, as env(1) and nice(1) have them.
constexpr int knotfound = 127;
constexpr int knoexec = 126;

constexpr char knodrive[] =
    "not a drive: tolvane reads block devices and NVMe, "
    "SCSI generic and bsg nodes under /dev";

// Adds a line, as printf makes it of fmt and a, to what o says; a line
// that would not fit is cut.
template <typename... T> void note(outcome *o, const char *fmt, T... a) {
  int n = std::snprintf(o->note + o->len, knotemax - o->len, fmt, a...);
  if (n > 0)
    o->len += std::min(static_cast<std::size_t>(n), knotemax - o->len - 1);
}

void noterr(outcome *o, const char *what, int err) {
  note(o, "tolvane: %s: %s\n", what, std::strerror(err));
}

// A report cut short by a signal is no report: smartctl's exit status is
// its own business, but its death is not, unless it died of the pipe we
// closed, or after the section had ended.
bool killed(cvend end, int st) {
  return end == cvend::eof && WIFSIGNALED(st) && WTERMSIG(st) != SIGPIPE;
}

// Adds smartctl's message, a line each after who gave it, where it said
// why it did not read the drive; false where it said nothing. It echoes
// the device, so its lines are shown safe too.
bool notemsg(outcome *o, const cvresult &r, const char *who) {
  char line[kmsgmax];
  const char *p = r.msg, *end = r.msg + r.msglen;
  while (p < end) {
    const char *nl = static_cast<const char *>(
        std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    std::size_t n = fmtsafe(line, {p, static_cast<std::size_t>(nl - p)});
    note(o, "tolvane: %s: %.*s\n", who, static_cast<int>(n), line);
    p = nl + 1;
  }
  return r.nmsg != 0;
}

// The bits that smartctl adds for an ATA disk in the state the report
// shows. Its health check judges the attributes at or below their
// thresholds: on a disk that passed, any such attribute is marginal; on
// one that failed, a Pre-fail one failed. Without the check, no bit: the
// failure is in the row. Its logs, where it printed them, add theirs.
int atabits(const findings &f) {
  int bits = 0;
  if (f.check == health::passed && f.marginal)
    bits |= kmarginal;
  if (f.check == health::failed && f.failing)
    bits |= kprefail;
  if (f.deverror)
    bits |= kerrlog;
  if (f.failedtest)
    bits |= kselftest;
  return bits;
}

// The status of a conversion that reached its end.
int finish(outcome *o, view v, const char *dev, const cvresult &r, int st) {
  if (r.found.dropped != 0)
    note(o, "tolvane: the ATA table has no ID left for %lld more lines\n",
         static_cast<long long>(r.found.dropped));
  if (killed(r.end, st)) {
    note(o, "tolvane: smartctl: killed by signal %d\n", WTERMSIG(st));
    return 1;
  }
  if (dev == nullptr && r.empty) {
    note(o, "%s", "tolvane: standard input: empty report\n");
    return 1;
  }
  // smartctl opens every report of a drive it read with a part of its own:
  // what it printed without one is its failure, whatever status a report
  // on standard input is taken to have; no smartctl ran to say it.
  const char *who = dev != nullptr ? "smartctl" : "standard input";
  if (dev == nullptr && !r.section && !r.started) {
    if (v == view::table && !notemsg(o, r, who))
      note(o, "%s",
           "tolvane: standard input: no health section, and no message of "
           "smartctl's\n");
    return 1;
  }
  int code = WIFEXITED(st) ? WEXITSTATUS(st) : 0;
  if (v == view::ata)
    return code | atabits(r.found);
  if (r.section)
    return 0;
  if ((code & kunreadable) != 0) {
    if (!notemsg(o, r, who))
      note(o, "tolvane: smartctl: exit status %d\n", code);
    return 1;
  }
  // Where smartctl read nothing and said why, as of a disk it left asleep
  // with -n standby,0, what it said is the news, whatever its status.
  if (!r.started && notemsg(o, r, who))
    return 0;
  char q[kquotelen] = "standard input";
  std::size_t n = dev != nullptr ? fmtquote(q, dev) : std::strlen(q);
  note(o, "tolvane: %.*s: no NVMe health section in smartctl's report\n",
       static_cast<int>(n), q);
  return 0;
}

} // namespace

void judge(outcome *o, view v, const char *dev, const cvresult &r, int st) {
  o->len = 0;
  o->note[0] = '\0';
  if (r.end == cvend::write) {
    noterr(o, "write error", r.err);
    o->status = 1;
  } else if (r.end == cvend::read) {
    noterr(o, dev != nullptr ? "read error" : "standard input", r.err);
    o->status = 1;
  } else {
    o->status = finish(o, v, dev, r, st);
  }
}

void judgeargs(outcome *o, const char *why) {
  o->len = 0;
  note(o, "tolvane: %s\n", why);
  o->len += fmtusage(o->note + o->len, knotemax - o->len);
  o->status = 2;
}

void judgedev(outcome *o, const char *dev) {
  o->len = 0;
  char q[kquotelen];
  note(o, "tolvane: %.*s: %s\n", static_cast<int>(fmtquote(q, dev)), q,
       knodrive);
  o->status = 2;
}

void judgestart(outcome *o, int err, const char *call) {
  o->len = 0;
  if (call != nullptr) {
    noterr(o, call, err);
    o->status = 1;
    return;
  }
  noterr(o, "cannot run smartctl", err);
  o->status = err == ENOENT ? knotfound : knoexec;
}

void judgewrite(outcome *o, int err) {
  o->len = 0;
  noterr(o, "write error", err);
  o->status = 1;
}
