// An output file descriptor whose bytes can be read back, for the tests
// that hold what the program writes.
#pragma once

#include <string>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

// A file in memory, open for writing and reading; -1 on failure.
inline int sinkopen() {
  return memfd_create("tolvane-test", MFD_CLOEXEC);
}

// What has been written to fd so far, without taking it out.
inline std::string sinkpeek(int fd) {
  off_t n = lseek(fd, 0, SEEK_CUR);
  std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0 && pread(fd, s.data(), s.size(), 0) != n)
    s.clear();
  return s;
}

// What has been written to fd, which is then empty again.
inline std::string sinktake(int fd) {
  std::string s = sinkpeek(fd);
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
    s = "sinktake: cannot empty the file";
  return s;
}
