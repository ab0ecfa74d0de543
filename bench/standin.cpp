// A stand-in for smartctl for timing: copies the file named by BENCH_REPORT
// to standard output and ignores its arguments. No shell, no stdio, so that
// what is timed is the copy and the process start alone.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

void die(const char *msg, std::size_t n) {
  ssize_t r = write(STDERR_FILENO, msg, n);
  static_cast<void>(r);
  std::_Exit(1);
}

} // namespace

int main() {
  const char *path = std::getenv("BENCH_REPORT");
  if (path == nullptr) {
    static const char msg[] = "standin: BENCH_REPORT is not set\n";
    die(msg, sizeof msg - 1);
  }
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    static const char msg[] = "standin: cannot open BENCH_REPORT\n";
    die(msg, sizeof msg - 1);
  }
  // A pipe's size, so each write fills the pipe once.
  static char buf[64 * 1024];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      static const char msg[] = "standin: read error\n";
      die(msg, sizeof msg - 1);
    }
    if (n == 0)
      return 0;
    for (ssize_t off = 0; off < n;) {
      ssize_t w =
          write(STDOUT_FILENO, buf + off, static_cast<std::size_t>(n - off));
      if (w < 0 && errno == EINTR)
        continue;
      // A reader that stopped early is no error of ours.
      if (w < 0)
        return errno == EPIPE ? 0 : 1;
      off += w;
    }
  }
}
