// tolvane: print the health section of `smartctl -A DEVICE` as a SMART
// attribute table.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "args.h"
#include "convert.h"
#include "dev.h"
#include "fdio.h"
#include "proc.h"
#include "quote.h"
#include "version.h"

namespace {

constexpr char kusage[] =
    "usage: tolvane [--ata] [-aAcHi] [-d TYPE] [-l TYPE] [-n MODE] "
    "[-v ID,FORMAT]\n"
    "               [-F TYPE] [-T TYPE] DEVICE\n"
    "       tolvane [--ata] -\n";
constexpr char knodrive[] =
    "not a drive: tolvane reads block devices and NVMe, "
    "SCSI generic and bsg nodes under /dev";
constexpr char kwhat[] = "tolvane prints the health report of an NVMe drive "
                         "as a SMART attribute table.\n";
constexpr char khelp[] =
    "smartctl's reading options -a, -c, -d, -H, -i, -l, -A, -n, -v, -F and\n"
    "-T, short or long, are checked and passed on to it, its other options\n"
    "ignored; the device is a drive under /dev. - reads a report from\n"
    "standard input. --ata, or TOLVANE_TABLE=ata in the environment, chooses\n"
    "the ATA view. The manual page, tolvane(1), tells the rest.\n";

// Exit statuses when the tool cannot be run, as env(1) and nice(1) have them.
constexpr int knotfound = 127;
constexpr int knoexec = 126;

// smartctl's exit status bits: the device could not be opened or read;
// found by its health check, a Pre-fail attribute at or below its
// threshold on a failing disk, or any attribute so on a disk that passed.
constexpr int kunreadable = 0x07;
constexpr int kprefail = 0x10;
constexpr int kmarginal = 0x20;

void warn(const char *what, int err) {
  std::fprintf(stderr, "tolvane: %s: %s\n", what, std::strerror(err));
}

// Writes s to standard output through stdio; a failed write is reported.
int putout(const char *s) {
  if (std::fputs(s, stdout) >= 0 && std::fflush(stdout) == 0)
    return 0;
  warn("write error", errno != 0 ? errno : EIO);
  return 1;
}

// A report cut short by a signal is no report: smartctl's exit status is
// its own business, but its death is not, unless it died of the pipe we
// closed, or after the section had ended.
bool killed(cvend end, int st) {
  return end == cvend::eof && WIFSIGNALED(st) && WTERMSIG(st) != SIGPIPE;
}

// Tells smartctl's message, a line of standard error each after who gave
// it, where it said why it did not read the drive; false where it said
// nothing. It echoes the device as the caller gave it, so its lines are
// shown safe too.
bool tellmsg(const cvresult &r, const char *who) {
  static char line[kmsgmax];
  const char *p = r.msg, *end = r.msg + r.msglen;
  while (p < end) {
    const char *nl = static_cast<const char *>(
        std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    std::size_t n = fmtsafe(line, {p, static_cast<std::size_t>(nl - p)});
    std::fprintf(stderr, "tolvane: %s: %.*s\n", who, static_cast<int>(n), line);
    p = nl + 1;
  }
  return r.nmsg != 0;
}

// The bits that smartctl's health check adds for an ATA disk whose
// attributes are at or below their thresholds: on a disk that passed, any
// such attribute is marginal; on one that failed, a Pre-fail one failed.
// Without the check, no bit: the failure is in the row.
int atabits(const cvresult &r) {
  if (r.check == health::passed && r.marginal)
    return kmarginal;
  if (r.check == health::failed && r.failing)
    return kprefail;
  return 0;
}

// The exit status of a conversion that reached its end, st being smartctl's
// wait status, and dev null for a report on standard input. The ATA view's
// is smartctl's own, as for an ATA disk: only where smartctl made its
// health check does a failing Pre-fail row add its bit, as smartctl -A
// alone adds none for an ATA disk's. The default table's tells only
// whether the drive could be read.
int status(const char *dev, view v, const cvresult &r, int st) {
  if (r.dropped != 0)
    std::fprintf(stderr,
                 "tolvane: the ATA table has no ID left for %lld more lines\n",
                 static_cast<long long>(r.dropped));
  if (killed(r.end, st)) {
    std::fprintf(stderr, "tolvane: smartctl: killed by signal %d\n",
                 WTERMSIG(st));
    return 1;
  }
  if (dev == nullptr && r.empty) {
    std::fputs("tolvane: standard input: empty report\n", stderr);
    return 1;
  }
  // smartctl opens every report of a drive it read with a part of its own:
  // what it printed without one is its failure, whatever status a report
  // on standard input is taken to have; no smartctl ran to say it.
  const char *who = dev != nullptr ? "smartctl" : "standard input";
  if (dev == nullptr && !r.section && !r.started) {
    if (v == view::table && !tellmsg(r, who))
      std::fputs("tolvane: standard input: no health section, and no message "
                 "of smartctl's\n",
                 stderr);
    return 1;
  }
  int code = WIFEXITED(st) ? WEXITSTATUS(st) : 0;
  if (v == view::ata)
    return code | atabits(r);
  if (r.section)
    return 0;
  if ((code & kunreadable) != 0) {
    if (!tellmsg(r, who))
      std::fprintf(stderr, "tolvane: smartctl: exit status %d\n", code);
    return 1;
  }
  // Where smartctl read nothing and said why, as of a disk it left asleep
  // with -n standby,0, what it said is the news, whatever its status.
  if (!r.started && tellmsg(r, who))
    return 0;
  char q[kquotelen] = "standard input";
  std::size_t n = dev != nullptr ? fmtquote(q, dev) : std::strlen(q);
  std::fprintf(stderr,
               "tolvane: %.*s: no NVMe health section in smartctl's report\n",
               static_cast<int>(n), q);
  return 0;
}

// Converts what the reader in holds; st is the wait status of the smartctl
// that writes it, 0 for a report on standard input.
int conv(const cmdline &cl, lnrd *in, child *c) {
  static cvresult r;
  r = convert(cl.v, in, STDOUT_FILENO);
  // The run is over: smartctl must not go on without it, at the device.
  if (c != nullptr && (r.end == cvend::write || r.end == cvend::read))
    stop(c);
  int st = c != nullptr ? reap(c) : 0;
  if (r.end == cvend::write) {
    warn("write error", r.err);
    return 1;
  }
  if (r.end == cvend::read) {
    warn(c != nullptr ? "read error" : "standard input", r.err);
    return 1;
  }
  return status(cl.dev, cl.v, r, st);
}

int run(const cmdline &cl) {
  // The header goes out before the tool starts, so that it stands first even
  // where the tool's standard error shares the terminal.
  if (int err = cvhead(cl.v, STDOUT_FILENO); err != 0) {
    warn("write error", err);
    return 1;
  }
  static lnrd in;
  if (cl.dev == nullptr) {
    // A report that came through a terminal, as from ssh -t, has its lines
    // end in CR LF; smartctl's own never do.
    static crlfsrc src{STDIN_FILENO, -1};
    lninit(&in, crlfread, &src);
    return conv(cl, &in, nullptr);
  }
  child c{};
  const char *call = nullptr;
  if (int err = spawn(cl.argv, &c, &call); err != 0) {
    if (call != nullptr) {
      warn(call, err);
      return 1;
    }
    warn("cannot run smartctl", err);
    return err == ENOENT ? knotfound : knoexec;
  }
  lninit(&in, fdread, &c.fd);
  return conv(cl, &in, &c);
}

// Gives smartctl the path that checkdev found for the device; false, told,
// where it refused it. smartctl runs as root under sudo, so the caller's
// path is no more than a wish: the same words for every refusal keep it
// from telling what exists where the caller cannot look.
bool takedev(cmdline *cl) {
  static char path[PATH_MAX];
  if (checkdev(cl->dev, cl->type, path) != devkind::refused) {
    cl->argv[cl->argc - 1] = path;
    return true;
  }
  char q[kquotelen];
  std::fprintf(stderr, "tolvane: %.*s: %s\n",
               static_cast<int>(fmtquote(q, cl->dev)), q, knodrive);
  return false;
}

int usage(const char *why) {
  std::fprintf(stderr, "tolvane: %s\n", why);
  std::fputs(kusage, stderr);
  return 2;
}

} // namespace

int main(int argc, char *argv[]) {
  static cmdline cl;
  // For consumers that take a program's path and fixed arguments alone.
  parseargs(argc, argv, std::getenv("TOLVANE_TABLE"), &cl);
  switch (cl.what) {
  case ask::help:
    return putout(kwhat) != 0 || putout(kusage) != 0 ? 1 : putout(khelp);
  case ask::version:
    return putout("tolvane " TOLVANE_VERSION "\n");
  case ask::usage:
    return usage(cl.why);
  case ask::run:
    break;
  }
  if (cl.dev != nullptr && !takedev(&cl))
    return 2;
  return run(cl);
}
