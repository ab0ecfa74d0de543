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

constexpr char kusage[] = "usage: tolvane [--ata] [-d TYPE] DEVICE\n"
                          "       tolvane [--ata] -\n";
constexpr char khelp[] = "TOLVANE_TABLE=ata in the environment chooses the "
                         "ATA view, as --ata does.\n"
                         "The manual page, tolvane(1), tells the rest.\n";

// What the command line asks for.
struct opts {
  const char *dev;  // the device, or null for a report on standard input
  const char *type; // smartctl's device type, or null
  view v;
};

// Exit statuses when the tool cannot be run, as env(1) and nice(1) have them.
constexpr int knotfound = 127;
constexpr int knoexec = 126;

// smartctl's exit status bits: the device could not be opened or read, and,
// found by its health check, a Pre-fail attribute at or below its
// threshold.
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
// wait status. The ATA view's is smartctl's own, as for an ATA disk: only
// where smartctl made its health check does a failing Pre-fail row add its
// bit, as smartctl -A alone adds none for an ATA disk's. The default
// table's tells only whether the drive could be read.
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
    return r.checked && r.failing ? code | kprefail : code;
  if (r.section)
    return 0;
  if ((code & kunreadable) != 0)
    return unreadable(r, code);
  std::fprintf(stderr,
               "tolvane: %s: no NVMe health section in smartctl's report\n",
               dev);
  return 0;
}

// Converts what the reader in holds; st is the wait status of the smartctl
// that writes it, 0 for a report on standard input.
int conv(const opts &o, lnrd *in, child *c) {
  static cvresult r;
  r = convert(o.v, in, STDOUT_FILENO);
  int st = c != nullptr ? reap(c) : 0;
  if (r.end == cvend::write) {
    warn("write error", r.err);
    return 1;
  }
  if (r.end == cvend::read) {
    warn(c != nullptr ? "read error" : "standard input", r.err);
    return 1;
  }
  return status(o.dev != nullptr ? o.dev : "standard input", o.v, r, st);
}

int run(const opts &o) {
  // The header goes out before the tool starts, so that it stands first even
  // where the tool's standard error shares the terminal.
  if (int err = cvhead(o.v, STDOUT_FILENO); err != 0) {
    warn("write error", err);
    return 1;
  }
  static lnrd in;
  if (o.dev == nullptr) {
    static int fd = STDIN_FILENO;
    lninit(&in, fdread, &fd);
    return conv(o, &in, nullptr);
  }
  child c{};
  const char *call = nullptr;
  if (int err = spawn(o.dev, o.type, &c, &call); err != 0) {
    if (call != nullptr) {
      warn(call, err);
      return 1;
    }
    warn("cannot run smartctl", err);
    return err == ENOENT ? knotfound : knoexec;
  }
  lninit(&in, fdread, &c.fd);
  return conv(o, &in, &c);
}

// A device type as smartctl spells them (sat, megaraid,0, nvme,0x1,
// sntjmicron): nothing that smartctl could read as another option, and
// nothing a shell or a terminal would make more of.
bool istype(const char *t) {
  std::size_t n = std::strlen(t);
  if (n == 0 || n > 64 || t[0] == '-')
    return false;
  for (std::size_t i = 0; i < n; i++) {
    char c = t[i];
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 (c >= '0' && c <= '9');
    if (!alnum && std::strchr(",+/_.-", c) == nullptr)
      return false;
  }
  return true;
}

// Reads the arguments before the device: --ata, and smartctl's -d TYPE in
// the forms smartctl takes; any others are ignored, as a caller written for
// smartctl passes its own. Returns false for a usage error.
bool parseopts(int argc, char *argv[], opts *o) {
  for (int i = 1; i < argc - 1; i++) {
    const char *a = argv[i];
    const char *type = nullptr;
    if (std::strcmp(a, "--ata") == 0)
      o->v = view::ata;
    else if (std::strcmp(a, "-d") == 0 || std::strcmp(a, "--device") == 0)
      type = i + 1 < argc - 1 ? argv[++i] : "";
    else if (std::strncmp(a, "--device=", 9) == 0)
      type = a + 9;
    else if (std::strncmp(a, "-d", 2) == 0)
      type = a + 2;
    if (type != nullptr && !istype(type))
      return false;
    if (type != nullptr)
      o->type = type;
  }
  return o->dev != nullptr || o->type == nullptr;
}

int usage() {
  std::fputs(kusage, stderr);
  return 2;
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc < 2)
    return usage();
  const char *last = argv[argc - 1];
  if (std::strcmp(last, "--help") == 0)
    return putout(kusage) != 0 ? 1 : putout(khelp);
  if (std::strcmp(last, "--version") == 0)
    return putout("tolvane " TOLVANE_VERSION "\n");
  opts o{last, nullptr, view::table};
  if (std::strcmp(last, "-") == 0)
    o.dev = nullptr;
  // smartctl would take it for an option: under sudo, one that opens any
  // file or every device as root.
  else if (last[0] == '-' || last[0] == '\0')
    return usage();
  if (!parseopts(argc, argv, &o))
    return usage();
  // For consumers that take a program's path and fixed arguments alone.
  if (const char *t = std::getenv("TOLVANE_TABLE"); t != nullptr && *t != 0) {
    if (std::strcmp(t, "ata") != 0) {
      std::fprintf(stderr,
                   "tolvane: TOLVANE_TABLE: no table named '%s' (only 'ata')\n",
                   t);
      return 2;
    }
    o.v = view::ata;
  }
  return run(o);
}
