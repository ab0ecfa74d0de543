// tolvane: print the health section of `smartctl -A DEVICE` as a SMART
// attribute table.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "args.h"
#include "convert.h"
#include "dev.h"
#include "fdio.h"
#include "outcome.h"
#include "proc.h"
#include "version.h"

namespace {

constexpr char kwhat[] = "tolvane prints the health report of an NVMe drive "
                         "as a SMART attribute table.\n";

int tell(const outcome &o) {
  std::fwrite(o.note, 1, o.len, stderr);
  return o.status;
}

// Writes s to standard output through stdio; a failed write is told.
int putout(const char *s) {
  if (std::fputs(s, stdout) >= 0 && std::fflush(stdout) == 0)
    return 0;
  static outcome o;
  judgewrite(&o, errno != 0 ? errno : EIO);
  return tell(o);
}

int help() {
  static char usage[1024], more[1024];
  fmtusage(usage, sizeof usage);
  fmthelp(more, sizeof more);
  return putout(kwhat) != 0 || putout(usage) != 0 ? 1 : putout(more);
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
  return tell(o);
}

// Runs smartctl for the device that path names, or reads standard input
// where path is null.
int run(const cmdline &cl, const char *path) {
  static outcome o;
  // The header goes out before the tool starts, so that it stands first even
  // where the tool's standard error shares the terminal.
  if (int err = cvhead(cl.v, STDOUT_FILENO); err != 0) {
    judgewrite(&o, err);
    return tell(o);
  }
  static lnrd in;
  if (path == nullptr) {
    // A report that came through a terminal, as from ssh -t, has its lines
    // end in CR LF; smartctl's own never do.
    static crlfsrc src{STDIN_FILENO, -1};
    lninit(&in, crlfread, &src);
    return conv(cl, &in, nullptr);
  }
  static const char *argv[kargmax];
  mkargv(cl, path, argv);
  child c{};
  const char *call = nullptr;
  if (int err = spawn(argv, &c, &call); err != 0) {
    judgestart(&o, err, call);
    return tell(o);
  }
  lninit(&in, fdread, &c.fd);
  return conv(cl, &in, &c);
}

} // namespace

int main(int argc, char *argv[]) {
  static cmdline cl;
  static outcome o;
  // For consumers that take a program's path and fixed arguments alone.
  parseargs(argc, argv, std::getenv("TOLVANE_TABLE"), &cl);
  switch (cl.what) {
  case ask::help:
    return help();
  case ask::version:
    return putout("tolvane " TOLVANE_VERSION "\n");
  case ask::wrong:
    judgeargs(&o, cl.why);
    return tell(o);
  case ask::run:
    break;
  }
  if (cl.dev == nullptr)
    return run(cl, nullptr);
  static char path[PATH_MAX];
  if (checkdev(cl.dev, cl.type, path) == devkind::refused) {
    judgedev(&o, cl.dev);
    return tell(o);
  }
  return run(cl, path);
}
