// tolvane: print the health section of `smartctl -A DEVICE` as a SMART
// attribute table.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "convert.h"
#include "table.h"
#include "text.h"
#include "version.h"

// unistd.h declares it only under _GNU_SOURCE, which POSIX does not promise.
extern char **environ; // NOLINT(readability-redundant-declaration)

namespace {

constexpr char kusage[] = "usage: tolvane DEVICE\n";

// Exit statuses when the tool cannot be run, as env(1) and nice(1) have them.
constexpr int knotfound = 127;
constexpr int knoexec = 126;

void warn(const char *what, int err) {
  std::fprintf(stderr, "tolvane: %s: %s\n", what, std::strerror(err));
}

// Flushes standard output; a write that failed anywhere is reported here,
// with errno as the failed write or flush left it.
bool flushout() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
    return true;
  warn("write error", errno != 0 ? errno : EIO);
  return false;
}

// Returns a copy of environ in which LC_ALL is C: smartctl groups digits as
// the locale says, and only the C locale's commas read back as one number.
char **mkenv() {
  std::size_t n = 0;
  while (environ != nullptr && environ[n] != nullptr)
    n++;
  auto *env = static_cast<char **>(std::malloc((n + 2) * sizeof(char *)));
  if (env == nullptr)
    return nullptr;
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; i++)
    if (std::strncmp(environ[i], "LC_ALL=", 7) != 0)
      env[k++] = environ[i];
  env[k++] = const_cast<char *>("LC_ALL=C");
  env[k] = nullptr;
  return env;
}

// Moves fd above the standard descriptors, so that a program started with
// one of them closed cannot have the pipe take its place.
int highfd(int fd) {
  if (fd > STDERR_FILENO)
    return fd;
  int nfd = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  int err = errno;
  close(fd);
  errno = err;
  return nfd;
}

struct child {
  pid_t pid;
  int fd; // read end of the pipe from the child's standard output
};

// The errno of posix_spawnp when it failed for want of resources, not
// because of the program it was to run.
bool isresource(int err) {
  return err == EAGAIN || err == ENOMEM || err == EMFILE || err == ENFILE;
}

// Starts `smartctl -A dev` with its standard output on a pipe. Returns 0, or
// an exit status after printing why it failed.
int spawn(const char *dev, child *c) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0 || (p[0] = highfd(p[0])) < 0 ||
      (p[1] = highfd(p[1])) < 0) {
    warn("pipe", errno);
    return 1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawnattr_t at;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, p[1], STDOUT_FILENO);
  posix_spawnattr_init(&at);
  // An ignored or blocked SIGPIPE would survive exec, and a tool that writes
  // on after the section would then never see the pipe break.
  sigset_t def, mask;
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  sigdelset(&mask, SIGPIPE);
  posix_spawnattr_setsigdefault(&at, &def);
  posix_spawnattr_setsigmask(&at, &mask);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char **env = mkenv();
  char arg0[] = "smartctl", arg1[] = "-A";
  char *argv[] = {arg0, arg1, const_cast<char *>(dev), nullptr};
  int err = env == nullptr ? ENOMEM
                           : posix_spawnp(&c->pid, arg0, &fa, &at, argv, env);
  std::free(env);
  posix_spawnattr_destroy(&at);
  posix_spawn_file_actions_destroy(&fa);
  // Our copy of the write end must go, or the read end never sees the end.
  close(p[1]);
  c->fd = p[0];
  if (err == 0)
    return 0;
  close(p[0]);
  if (isresource(err)) {
    warn("posix_spawnp", err);
    return 1;
  }
  warn("cannot run smartctl", err);
  return err == ENOENT ? knotfound : knoexec;
}

void reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Leaves standard output without a stdio buffer, unless it is a terminal,
// where each line should show as it is written: convert gathers its rows in
// large blocks of its own, and a second buffer would only copy them again.
void bufout() {
  if (isatty(STDOUT_FILENO) == 0)
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

int run(const char *dev) {
  bufout();
  // Unbuffered, the header's write fails in puthdr itself; nothing else may
  // leave its errno (isatty's, say) to be reported in its place.
  errno = 0;
  puthdr(stdout);
  // The header goes out before the tool starts, so that it stands first even
  // where the tool's standard error shares the terminal.
  if (!flushout())
    return 1;
  child c{};
  if (int st = spawn(dev, &c); st != 0)
    return st;
  lnrd in;
  lninit(&in, fdread, &c.fd);
  cvres res = convert(&in, stdout);
  int err = res == cvread ? in.err : errno;
  lnfree(&in);
  // Closing first lets a tool that writes on after the section end on the
  // broken pipe, instead of blocking on a full one while we wait for it.
  close(c.fd);
  reap(c.pid);
  if (res == cvwrite) {
    warn("write error", err);
    return 1;
  }
  if (res == cvread)
    warn("read error", err);
  bool flushed = flushout();
  return res == cvok && flushed ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) {
    std::fputs(kusage, stderr);
    return 2;
  }
  const char *dev = argv[argc - 1];
  if (std::strcmp(dev, "--help") == 0) {
    std::fputs(kusage, stdout);
    return flushout() ? 0 : 1;
  }
  if (std::strcmp(dev, "--version") == 0) {
    std::fputs("tolvane " TOLVANE_VERSION "\n", stdout);
    return flushout() ? 0 : 1;
  }
  return run(dev);
}
