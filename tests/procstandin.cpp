// A compiled stand-in for smartctl, for the tests of what smartctl inherits
// from tolvane: a shell clears its signal mask when it starts, so a script
// cannot show it. Into $STANDIN_LOG/proc it writes its own SigBlk and SigIgn
// from /proc/self/status and the descriptors it was started with, those it
// opens itself left out; then it prints the file
// $STANDIN_REPORT, ignores the signals in $STANDIN_IGNORE (numbers, comma
// separated), writes its pid to $STANDIN_LOG/pid, and, as $STANDIN_MODE
// says, ends (unset), waits a minute (hang), or writes lines without end
// (write).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v != nullptr ? v : "";
}

// The SigBlk and SigIgn lines of /proc/self/status, then a line of the
// descriptors open.
void record(const std::string &log) {
  std::FILE *out = std::fopen((log + "/proc").c_str(), "w");
  std::FILE *st = std::fopen("/proc/self/status", "r");
  if (out == nullptr || st == nullptr)
    std::exit(3);
  char line[256];
  while (std::fgets(line, sizeof line, st) != nullptr)
    if (std::strncmp(line, "SigBlk:", 7) == 0 ||
        std::strncmp(line, "SigIgn:", 7) == 0)
      std::fputs(line, out);
  std::fclose(st);
  DIR *d = opendir("/proc/self/fd");
  if (d == nullptr)
    std::exit(3);
  std::string fds;
  for (dirent *e; (e = readdir(d)) != nullptr;) {
    long fd = std::strtol(e->d_name, nullptr, 10);
    if (e->d_name[0] == '.' || fd == dirfd(d) || fd == fileno(out))
      continue;
    fds += std::string(" ") + e->d_name;
  }
  closedir(d);
  std::fprintf(out, "fds:%s\n", fds.c_str());
  std::fclose(out);
}

void copy(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    std::exit(3);
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    if (write(STDOUT_FILENO, buf, static_cast<std::size_t>(n)) != n)
      std::exit(4);
  close(fd);
}

} // namespace

int main() {
  std::string log = env("STANDIN_LOG");
  if (!log.empty())
    record(log);
  if (!env("STANDIN_REPORT").empty())
    copy(env("STANDIN_REPORT"));
  std::string ign = env("STANDIN_IGNORE");
  for (const char *p = ign.c_str(); *p != '\0';) {
    char *end = nullptr;
    long sig = std::strtol(p, &end, 10);
    std::signal(static_cast<int>(sig), SIG_IGN);
    p = *end == ',' ? end + 1 : end;
  }
  if (!log.empty()) {
    std::string tmp = log + "/pid.tmp";
    std::FILE *f = std::fopen(tmp.c_str(), "w");
    if (f == nullptr)
      std::exit(3);
    std::fprintf(f, "%d\n", static_cast<int>(getpid()));
    std::fclose(f);
    std::rename(tmp.c_str(), (log + "/pid").c_str());
  }
  std::string mode = env("STANDIN_MODE");
  if (mode == "hang") {
    sleep(60);
  } else if (mode == "write") {
    static const char more[] = "More: 1\n";
    while (write(STDOUT_FILENO, more, sizeof more - 1) > 0) {
    }
    return errno == EPIPE ? 5 : 4;
  }
  return 0;
}
