#include "fdio.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

void onalarm(int /*sig*/) {}

// A write into a pipe that a slow reader drains, with a timer's signal
// breaking into it again and again: every byte arrives, in order, though
// the writes come back short or with EINTR.
TEST(fdwrite, signals) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  struct sigaction sa {
  }, old{};
  sa.sa_handler = onalarm; // no SA_RESTART: the write returns early
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
  std::string want(std::size_t{4} << 20, '\0');
  for (std::size_t i = 0; i < want.size(); i++)
    want[i] = static_cast<char>('a' + i % 23);
  std::string got;
  std::thread reader([&] {
    // The timer's signal is for the writer alone.
    sigset_t alrm;
    sigemptyset(&alrm);
    sigaddset(&alrm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alrm, nullptr);
    char buf[4096];
    for (ssize_t n; (n = read(p[0], buf, sizeof buf)) != 0;) {
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        break;
      got.append(buf, static_cast<std::size_t>(n));
      usleep(20);
    }
  });
  itimerval every{{0, 100}, {0, 100}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
  int err = fdwrite(p[1], want.data(), want.size());
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  close(p[1]);
  reader.join();
  close(p[0]);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

// A read that a timer's signal breaks into again and again, before and
// while its bytes come: the signal is never taken for the end or a failure.
TEST(fdread, signals) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  struct sigaction sa {
  }, old{};
  sa.sa_handler = onalarm; // no SA_RESTART: the read returns early
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
  std::thread writer([&] {
    sigset_t alrm;
    sigemptyset(&alrm);
    sigaddset(&alrm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alrm, nullptr);
    usleep(50000);
    ssize_t n = write(p[1], "abc", 3);
    static_cast<void>(n);
    close(p[1]);
  });
  itimerval every{{0, 100}, {0, 100}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
  std::string got;
  char buf[16];
  long n;
  while ((n = fdread(&p[0], buf, sizeof buf)) > 0)
    got.append(buf, static_cast<std::size_t>(n));
  int err = errno;
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  writer.join();
  close(p[0]);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(n, 0) << std::strerror(err);
  EXPECT_EQ(got, "abc");
}

// A read that fails says why, with its own errno.
TEST(fdread, errors) {
  int fd = -1;
  char buf[4];
  errno = 0;
  EXPECT_EQ(fdread(&fd, buf, sizeof buf), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(fdwrite, errors) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(fdwrite(p[1], "x", 1), EPIPE);
  std::signal(SIGPIPE, SIG_DFL);
  close(p[1]);
  EXPECT_EQ(fdwrite(-1, "x", 1), EBADF);
  EXPECT_EQ(fdwrite(-1, "", 0), 0);
}

// What crlfread gives of in, written into a pipe whole, read n bytes at a
// time at most.
std::string crlf(const std::string &in, std::size_t n) {
  int p[2];
  if (pipe(p) != 0)
    return "pipe failed";
  std::thread writer([&] {
    // A byte at a time, so that every split of the input comes to pass.
    for (char c : in)
      if (write(p[1], &c, 1) != 1)
        break;
    close(p[1]);
  });
  crlfsrc src{p[0], -1};
  std::string got;
  std::vector<char> buf(n);
  for (long k; (k = crlfread(&src, buf.data(), n)) > 0;)
    got.append(buf.data(), static_cast<std::size_t>(k));
  writer.join();
  close(p[0]);
  return got;
}

// Lines that end in CR LF end in LF; every other CR stays, however the
// reads split the bytes.
TEST(crlfread, lines) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\nb\n", "a\nb\n"},
      {"\r\n\r\n", "\n\n"},
      {"a\r", "a\r"},
      {"a\rb\r\n", "a\rb\n"},
      {"\r\r\n", "\r\n"},
      {"a\r\r", "a\r\r"},
      {"\r\r\r\n\r", "\r\r\n\r"},
      {"x: 1\r\n\r\ny\r", "x: 1\n\ny\r"},
      // The byte read ahead after a CR may be any, a NUL too.
      {std::string("a\r\0b\n", 5), std::string("a\r\0b\n", 5)},
      {"a\r\xff\r\n", "a\r\xff\n"},
  };
  for (const auto &c : cases)
    for (std::size_t n :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
      EXPECT_EQ(crlf(c.in, n), c.want)
          << testing::PrintToString(c.in) << " read " << n << " at a time";
    }
}

// A byte read ahead after a CR comes out before the failure of the read
// that follows it, which is told then.
TEST(crlfread, errorafter) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(write(p[1], "a\rx", 3), 3);
  crlfsrc src{p[0], -1};
  char buf[2];
  ASSERT_EQ(crlfread(&src, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "a\r");
  close(p[0]);
  close(p[1]);
  ASSERT_EQ(crlfread(&src, buf, 2), 1);
  EXPECT_EQ(buf[0], 'x');
  errno = 0;
  EXPECT_EQ(crlfread(&src, buf, 2), -1);
  EXPECT_EQ(errno, EBADF);
}

} // namespace
