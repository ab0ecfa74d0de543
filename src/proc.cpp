#include "proc.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// unistd.h declares it only under _GNU_SOURCE, which POSIX does not promise.
extern char **environ; // NOLINT(readability-redundant-declaration)

namespace {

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

// The errno of posix_spawnp when it failed for want of resources, not
// because of the program it was to run.
bool isresource(int err) {
  return err == EAGAIN || err == ENOMEM || err == EMFILE || err == ENFILE;
}

// Sets up what the child starts with: the pipe as its standard output, and
// SIGPIPE at its default and unblocked, as an ignored or blocked SIGPIPE
// would survive exec, and a tool that writes on after the section would
// then never see the pipe break. mask is the signal mask to start it with.
int setup(posix_spawn_file_actions_t *fa, posix_spawnattr_t *at, int wfd,
          sigset_t mask, const char **call) {
  sigset_t def;
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  sigdelset(&mask, SIGPIPE);
  int err = 0;
  if ((err = posix_spawn_file_actions_adddup2(fa, wfd, STDOUT_FILENO)) != 0)
    *call = "posix_spawn_file_actions_adddup2";
  else if ((err = posix_spawnattr_setsigdefault(at, &def)) != 0 ||
           (err = posix_spawnattr_setsigmask(at, &mask)) != 0 ||
           (err = posix_spawnattr_setflags(
                at, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK)) != 0)
    *call = "posix_spawnattr";
  return err;
}

int start(char *const argv[], int wfd, sigset_t mask, pid_t *pid,
          const char **call) {
  posix_spawn_file_actions_t fa;
  posix_spawnattr_t at;
  int err = posix_spawn_file_actions_init(&fa);
  if (err != 0) {
    *call = "posix_spawn_file_actions_init";
    return err;
  }
  if ((err = posix_spawnattr_init(&at)) != 0) {
    posix_spawn_file_actions_destroy(&fa);
    *call = "posix_spawnattr_init";
    return err;
  }
  err = setup(&fa, &at, wfd, mask, call);
  // smartctl groups digits as the locale says, and only the C locale's
  // commas read back as one number. tolvane itself never sets a locale, so
  // its own environment is smartctl's to shape.
  if (err == 0 && setenv("LC_ALL", "C", 1) != 0) {
    err = errno;
    *call = "setenv";
  }
  if (err == 0) {
    err = posix_spawnp(pid, argv[0], &fa, &at, argv, environ);
    if (err != 0)
      *call = isresource(err) ? "posix_spawnp" : nullptr;
  }
  posix_spawnattr_destroy(&at);
  posix_spawn_file_actions_destroy(&fa);
  return err;
}

} // namespace

int spawn(const char *const argv[], child *c, const char **call) {
  *call = nullptr;
  if (int err = catchsigs(); err != 0) {
    *call = "sigaction";
    return err;
  }
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0 || (p[0] = highfd(p[0])) < 0 ||
      (p[1] = highfd(p[1])) < 0) {
    *call = "pipe";
    return errno;
  }
  // Held back until the child's pid is known, so that none is lost on the
  // way, and smartctl starts with the mask as it was.
  sigset_t fwd, old;
  fwdset(&fwd);
  sigprocmask(SIG_BLOCK, &fwd, &old);
  // posix_spawnp takes the arguments as char *const[], and changes none.
  int err = start(const_cast<char *const *>(argv), p[1], old, &c->pid, call);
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
