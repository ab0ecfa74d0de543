// tolvane: print the health section of `smartctl -A DEVICE` as a SMART
// attribute table.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "args.h"
#include "convert.h"
#include "dev.h"
#include "fdio.h"
#include "outcome.h"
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

// Converts what the reader in holds, from the smartctl c or, where c is
// null, from standard input, and tells what the run came to.
int conv(const cmdline &cl, lnrd *in, child *c) {
  static cvresult r;
  r = convert(cl.v, in, STDOUT_FILENO);
  // The run is over: smartctl must not go on without it, at the device.
  if (c != nullptr && (r.end == cvend::write || r.end == cvend::read))
    stop(c);
  int st = c != nullptr ? reap(c) : 0;
  static outcome o;
  judge(&o, cl.v, cl.dev, r, st);
  std::fwrite(o.note, 1, o.len, stderr);
  return o.status;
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
