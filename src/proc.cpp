#include "proc.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// unistd.h declares it only under _GNU_SOURCE, which POSIX does not promise.
extern char **environ; // NOLINT(readability-redundant-declaration)

namespace {

// Where a program is looked for when PATH is unset, as the C library does.
constexpr char kdefpath[] = "/bin:/usr/bin";

// The signals by which a supervisor, a user or timeout(1) stops a program.
constexpr int kfwd[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                        SIGUSR1, SIGUSR2, SIGALRM};

// The child that a forwarded signal goes to, 0 when there is none, and the
// read end of its pipe while it is open, or -1.
volatile sig_atomic_t fwdpid;
volatile sig_atomic_t fwdfd = -1;
// The signal that is ending this process, once one has come.
volatile sig_atomic_t ending;
// SIGPIPE was blocked when smartctl started, by whoever started tolvane.
bool pipeheld;

void fwdset(sigset_t *set) {
  sigemptyset(set);
  for (int sig : kfwd)
    sigaddset(set, sig);
}

// A supervisor that stops tolvane means smartctl too: left running, it would
// hold the device under init. The pipe is closed before the wait, or a
// smartctl that writes on would block on it, and the wait with it. Each
// signal that comes during the wait is passed on too, as a smartctl that
// ignores the first must still meet a later INT, or timeout -k's second
// signal; the first is the one this process dies of. Everything here is
// async-signal-safe.
void onsig(int sig) {
  pid_t pid = fwdpid;
  if (pid > 0) {
    int err = errno;
    kill(pid, sig);
    errno = err;
    if (ending != 0)
      return;
    ending = sig;
    if (fwdfd >= 0)
      close(fwdfd);
    fwdfd = -1;
    sigset_t fwd;
    fwdset(&fwd);
    sigprocmask(SIG_UNBLOCK, &fwd, nullptr);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    sigprocmask(SIG_BLOCK, &fwd, nullptr);
    fwdpid = 0;
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  // Dying of the signal itself keeps the exit status at 128 + sig; it is
  // blocked while its handler runs, so it is let through first.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// Takes over the forwarded signals, but those ignored at the start: an
// ignored SIGHUP (nohup) must stay ignored, here and in smartctl.
int catchsigs() {
  struct sigaction sa {};
  sa.sa_handler = onsig;
  sa.sa_flags = SA_RESTART;
  fwdset(&sa.sa_mask);
  for (int sig : kfwd) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0)
      return errno;
    if (old.sa_handler != SIG_IGN && sigaction(sig, &sa, nullptr) != 0)
      return errno;
  }
  // An ignored SIGCHLD would have the child reaped unseen, and its status
  // with it.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  return sigaction(SIGCHLD, &dfl, nullptr) != 0 ? errno : 0;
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

// A pipe whose two ends close on exec and stand above the standard
// descriptors.
int highpipe(int p[2]) {
  if (pipe2(p, O_CLOEXEC) != 0)
    return errno;
  if ((p[0] = highfd(p[0])) < 0) {
    int err = errno;
    close(p[1]);
    return err;
  }
  if ((p[1] = highfd(p[1])) < 0) {
    int err = errno;
    close(p[0]);
    return err;
  }
  return 0;
}

// The errno of a failed exec that came of a want of resources, not of the
// program it was to run.
bool isresource(int err) {
  return err == EAGAIN || err == ENOMEM || err == EMFILE || err == ENFILE;
}

// What the child needs, made ready before the fork: after it, the child
// calls only what is async-signal-safe.
struct plan {
  char *const *argv;
  const char *path; // PATH, or the C library's default where it is unset
  int out;          // the pipe's write end, to be standard output
  int report;       // the write end of the pipe that tells a failure
  pid_t parent;
  sigset_t mask; // the mask smartctl starts with
};

// The steps of the child that can fail, by the call that failed; the first
// is the exec, whose failure says that smartctl cannot run.
constexpr const char *kcalls[] = {"execve", "prctl", "dup2", "sigaction",
                                  "sigprocmask"};
enum step : int { kexec, kprctl, kdup2, ksigaction, ksigprocmask };

struct failure {
  int call; // a step
  int err;
};

// Tells the parent that the step call failed, with errno, and ends the
// child.
[[noreturn]] void fail(const plan &p, int call) {
  failure f{call, errno};
  while (write(p.report, &f, sizeof f) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// Runs the file argv[0] names, a name without a slash, looked up on path as
// execvp looks it up, but for one thing: a file that the kernel cannot run
// is not then run by /bin/sh, as posix_spawnp does not, so that smartctl is
// a program and never some text that stands under its name.
void execpath(const plan &p) {
  const char *file = p.argv[0];
  std::size_t flen = std::strlen(file);
  bool denied = false;
  char buf[PATH_MAX];
  for (const char *dir = p.path;;) {
    const char *end = std::strchr(dir, ':');
    std::size_t dlen =
        end != nullptr ? static_cast<std::size_t>(end - dir) : std::strlen(dir);
    // An empty entry is the current folder, as it is for execvp.
    if (dlen + 1 + flen < sizeof buf) {
      std::copy_n(dir, dlen, buf);
      std::size_t n = dlen;
      if (dlen != 0)
        buf[n++] = '/';
      std::copy_n(file, flen + 1, buf + n);
      execve(buf, p.argv, environ);
      switch (errno) {
      case EACCES:
        denied = true;
        break;
      case ENOENT:
      case ESTALE:
      case ENOTDIR:
      case ENODEV:
      case ETIMEDOUT:
        break;
      default:
        return;
      }
    }
    if (end == nullptr)
      break;
    dir = end + 1;
  }
  if (denied)
    errno = EACCES;
}

// The child's part, between fork and exec. smartctl must end with tolvane,
// even where tolvane is killed: the kernel sends it SIGTERM then. A tolvane
// that died before that was set would have no one to send it.
[[noreturn]] void inchild(plan p) {
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
    fail(p, kprctl);
  if (getppid() != p.parent)
    _exit(127);
  if (dup2(p.out, STDOUT_FILENO) < 0)
    fail(p, kdup2);
  // Only the three standard descriptors reach smartctl. The report pipe
  // takes the first place above them until the exec closes it.
  constexpr int kreport = STDERR_FILENO + 1;
  if (p.report != kreport && dup3(p.report, kreport, O_CLOEXEC) < 0)
    fail(p, kdup2);
  p.report = kreport;
  closefrom(kreport + 1);
  // This process's handlers mean nothing in smartctl, and an ignored or
  // blocked SIGPIPE would survive the exec: a tool that writes on after
  // the section would then never see the pipe break.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig : kfwd) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 ||
        (old.sa_handler == onsig && sigaction(sig, &dfl, nullptr) != 0))
      fail(p, ksigaction);
  }
  if (sigaction(SIGPIPE, &dfl, nullptr) != 0)
    fail(p, ksigaction);
  sigdelset(&p.mask, SIGPIPE);
  if (sigprocmask(SIG_SETMASK, &p.mask, nullptr) != 0)
    fail(p, ksigprocmask);
  execpath(p);
  fail(p, kexec);
}

// Starts the child of p, and waits until it has run smartctl or failed.
int start(plan *p, pid_t *pid, const char **call) {
  int rp[2];
  if (int err = highpipe(rp); err != 0) {
    *call = "pipe";
    return err;
  }
  p->report = rp[1];
  p->parent = getpid();
  *pid = fork();
  if (*pid == 0)
    inchild(*p);
  if (*pid < 0) {
    int err = errno;
    close(rp[1]);
    close(rp[0]);
    *call = "fork";
    return err;
  }
  close(rp[1]);
  // The report pipe closes on exec: it ends empty where smartctl runs.
  failure f{};
  long n = 0;
  while ((n = read(rp[0], &f, sizeof f)) < 0 && errno == EINTR) {
  }
  close(rp[0]);
  if (n != static_cast<long>(sizeof f))
    return 0;
  while (waitpid(*pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  *call = f.call == kexec && !isresource(f.err) ? nullptr : kcalls[f.call];
  return f.err;
}

} // namespace

int spawn(const char *const argv[], child *c, const char **call) {
  *call = nullptr;
  if (int err = catchsigs(); err != 0) {
    *call = "sigaction";
    return err;
  }
  int p[2];
  if (int err = highpipe(p); err != 0) {
    *call = "pipe";
    return err;
  }
  // smartctl groups digits as the locale says, and only the C locale's
  // commas read back as one number. tolvane itself never sets a locale, so
  // its own environment is smartctl's to shape.
  if (setenv("LC_ALL", "C", 1) != 0) {
    int err = errno;
    close(p[0]);
    close(p[1]);
    *call = "setenv";
    return err;
  }
  const char *path = std::getenv("PATH");
  // exec takes the arguments as char *const[], and changes none.
  plan pl{const_cast<char *const *>(argv),
          path != nullptr ? path : kdefpath,
          p[1],
          -1,
          0,
          {}};
  // Held back until the child's pid is known, so that none is lost on the
  // way, and smartctl starts with the mask as it was.
  sigset_t fwd, old;
  fwdset(&fwd);
  sigprocmask(SIG_BLOCK, &fwd, &old);
  pl.mask = old;
  int err = start(&pl, &c->pid, call);
  if (err == 0) {
    fwdpid = c->pid;
    fwdfd = p[0];
    // A reader of standard output that goes away must not end tolvane
    // before smartctl: the signal waits until reap has ended it.
    pipeheld = sigismember(&old, SIGPIPE) == 1;
    sigaddset(&old, SIGPIPE);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  // Our copy of the write end must go, or the read end never sees the end.
  close(p[1]);
  c->fd = p[0];
  if (err != 0)
    close(p[0]);
  return err;
}

int reap(child *c) {
  // Closing first lets a tool that writes on after the section end on the
  // broken pipe, instead of blocking on a full one while we wait for it.
  // The signals wait meanwhile, so that their handler never closes the
  // descriptor twice, nor one that has come to mean another file.
  sigset_t fwd, old;
  fwdset(&fwd);
  sigprocmask(SIG_BLOCK, &fwd, &old);
  fwdfd = -1;
  close(c->fd);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  // The child is waited for but left unreaped, so that its pid cannot pass
  // to another process while a forwarded signal may still be sent to it.
  siginfo_t si;
  while (waitid(P_PID, static_cast<id_t>(c->pid), &si, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  sigprocmask(SIG_BLOCK, &fwd, &old);
  int st = 0;
  while (waitpid(c->pid, &st, 0) < 0 && errno == EINTR) {
  }
  fwdpid = 0;
  if (!pipeheld)
    sigdelset(&old, SIGPIPE);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return st;
}

void stop(child *c) {
  kill(c->pid, SIGTERM);
}
