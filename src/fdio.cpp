#include "fdio.h"

#include <cerrno>
#include <unistd.h>

long fdread(void *ctx, char *buf, std::size_t n) {
  int fd = *static_cast<int *>(ctx);
  for (;;) {
    ssize_t got = read(fd, buf, n);
    if (got >= 0 || errno != EINTR)
      return static_cast<long>(got);
  }
}

int fdwrite(int fd, const char *buf, std::size_t n) {
  while (n > 0) {
    ssize_t put = write(fd, buf, n);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    buf += put;
    n -= static_cast<std::size_t>(put);
  }
  return 0;
}
