// tolvane: print the health section of `smartctl -A DEVICE` as a SMART
// attribute table.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "ata.h"
#include "convert.h"
#include "fdio.h"
#include "proc.h"
#include "table.h"
#include "text.h"
#include "version.h"

namespace {

constexpr char kusage[] = "usage: tolvane [--ata] DEVICE\n";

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

// A report cut short by a signal is no report: smartctl's exit status is
// its own business, but its death is not, unless it died of the pipe we
// closed, or after the section had ended.
bool killed(cvres res, int st) {
  return res == cveof && WIFSIGNALED(st) && WTERMSIG(st) != SIGPIPE;
}

int run(const char *dev, bool inata) {
  // The header goes out before the tool starts, so that it stands first even
  // where the tool's standard error shares the terminal.
  const char *hdr = inata ? katahdr : khdr;
  if (int err = fdwrite(STDOUT_FILENO, hdr, std::strlen(hdr)); err != 0) {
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
  static ata a;
  atainit(&a);
  cvres res = convert(&in, STDOUT_FILENO, inata ? &a : nullptr);
  int err = res == cvread ? in.err : errno;
  int st = reap(&c);
  if (res == cvwrite) {
    warn("write error", err);
    return 1;
  }
  if (res == cvread) {
    warn("read error", err);
    return 1;
  }
  if (a.dropped != 0)
    std::fprintf(stderr,
                 "tolvane: the ATA table has no ID left for %lld more lines\n",
                 static_cast<long long>(a.dropped));
  if (killed(res, st)) {
    std::fprintf(stderr, "tolvane: smartctl: killed by signal %d\n",
                 WTERMSIG(st));
    return 1;
  }
  return 0;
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
  bool inata = false;
  for (int i = 1; i < argc - 1; i++)
    inata = inata || std::strcmp(argv[i], "--ata") == 0;
  // For consumers that take a program's path and fixed arguments alone.
  if (const char *t = std::getenv("TOLVANE_TABLE"); t != nullptr && *t != 0) {
    if (std::strcmp(t, "ata") != 0) {
      std::fprintf(stderr, "tolvane: TOLVANE_TABLE: no table named '%s'\n", t);
      return 2;
    }
    inata = true;
  }
  return run(dev, inata);
}
