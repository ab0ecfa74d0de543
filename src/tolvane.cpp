// tolvane: print the health section of `smartctl -A DEVICE` as a SMART
// attribute table.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "convert.h"
#include "fdio.h"
#include "proc.h"
#include "version.h"

namespace {

constexpr char kusage[] = "usage: tolvane [--ata] DEVICE\n";

// Exit statuses when the tool cannot be run, as env(1) and nice(1) have them.
constexpr int knotfound = 127;
constexpr int knoexec = 126;

// smartctl's exit status bits: the device could not be opened or read, and
// a Pre-fail attribute is at or below its threshold.
constexpr int kunreadable = 0x07;
constexpr int kprefail = 0x10;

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

// smartctl could not read the device: its own words say why.
int unreadable(const cvresult &r, int code) {
  if (r.nmsg == 0) {
    std::fprintf(stderr, "tolvane: smartctl: exit status %d\n", code);
    return 1;
  }
  const char *p = r.msg, *end = r.msg + r.msglen;
  while (p < end) {
    const char *nl = static_cast<const char *>(
        std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    std::fprintf(stderr, "tolvane: smartctl: %.*s\n", static_cast<int>(nl - p),
                 p);
    p = nl + 1;
  }
  return 1;
}

// The exit status of a conversion that reached its end, st being smartctl's
// wait status. The ATA view's is smartctl's own, as for an ATA disk; the
// default table's tells only whether the drive could be read.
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
  int code = WIFEXITED(st) ? WEXITSTATUS(st) : 0;
  if (v == view::ata)
    return r.failing ? code | kprefail : code;
  if (r.section)
    return 0;
  if ((code & kunreadable) != 0)
    return unreadable(r, code);
  std::fprintf(stderr,
               "tolvane: %s: no NVMe health section in smartctl's report\n",
               dev);
  return 0;
}

int run(const char *dev, view v) {
  // The header goes out before the tool starts, so that it stands first even
  // where the tool's standard error shares the terminal.
  if (int err = cvhead(v, STDOUT_FILENO); err != 0) {
    warn("write error", err);
    return 1;
  }
  child c{};
  const char *call = nullptr;
  if (int err = spawn(dev, &c, &call); err != 0) {
    if (call != nullptr) {
      warn(call, err);
      return 1;
    }
    warn("cannot run smartctl", err);
    return err == ENOENT ? knotfound : knoexec;
  }
  static lnrd in;
  lninit(&in, fdread, &c.fd);
  static cvresult r;
  r = convert(v, &in, STDOUT_FILENO);
  int st = reap(&c);
  if (r.end == cvend::write) {
    warn("write error", r.err);
    return 1;
  }
  if (r.end == cvend::read) {
    warn("read error", r.err);
    return 1;
  }
  return status(dev, v, r, st);
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) {
    std::fputs(kusage, stderr);
    return 2;
  }
  const char *dev = argv[argc - 1];
  if (std::strcmp(dev, "--help") == 0)
    return putout(kusage);
  if (std::strcmp(dev, "--version") == 0)
    return putout("tolvane " TOLVANE_VERSION "\n");
  // smartctl would take it for an option: under sudo, one that opens any
  // file or every device as root.
  if (dev[0] == '-') {
    std::fputs(kusage, stderr);
    return 2;
  }
  view v = view::table;
  for (int i = 1; i < argc - 1; i++)
    if (std::strcmp(argv[i], "--ata") == 0)
      v = view::ata;
  // For consumers that take a program's path and fixed arguments alone.
  if (const char *t = std::getenv("TOLVANE_TABLE"); t != nullptr && *t != 0) {
    if (std::strcmp(t, "ata") != 0) {
      std::fprintf(stderr,
                   "tolvane: TOLVANE_TABLE: no table named '%s' (only 'ata')\n",
                   t);
      return 2;
    }
    v = view::ata;
  }
  return run(dev, v);
}
