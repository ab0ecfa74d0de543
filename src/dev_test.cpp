#include "dev.h"

#include <climits>
#include <cstdlib>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct found {
  devkind kind;
  std::string path;
};

found check(const std::string &dev, const char *type = nullptr) {
  static char path[PATH_MAX];
  path[0] = '\0';
  found f{checkdev(dev.c_str(), type, path), ""};
  if (f.kind != devkind::refused)
    f.path = path;
  return f;
}

// What every Linux /dev holds, root's and shut to others: paths missing
// from it go to smartctl as the folder that exists, resolved, and the rest
// as given; anything that is no drive, or leaves /dev, does not.
TEST(dev, system) {
  const std::string none = "/dev/tolvane-no-such-node";
  const std::string longname = "/dev/" + std::string(PATH_MAX, 'a');
  const struct {
    std::string dev;
    devkind kind;
    std::string path;
  } cases[] = {
      {none, devkind::missing, none},
      {none + "/x", devkind::missing, none + "/x"},
      {"/dev//tolvane-no-such-node", devkind::missing, none},
      {"/dev/./tolvane-no-such-node", devkind::missing, none},
      {"/dev/pts/../tolvane-no-such-node", devkind::missing, none},
      {none + "/../null", devkind::refused, ""},
      {none + "/./x", devkind::refused, ""},
      {none + "/../../etc/passwd", devkind::refused, ""},
      {"/dev/null", devkind::refused, ""},
      {"/dev/pts/../null", devkind::refused, ""},
      {"/dev/null/x", devkind::refused, ""},
      {"/dev", devkind::refused, ""},
      {"/dev/", devkind::refused, ""},
      {"/dev/pts", devkind::refused, ""},
      {"/dev/../etc/passwd", devkind::refused, ""},
      {"/dev/../etc/tolvane-no-such-file", devkind::refused, ""},
      {"/dev/../tolvane-no-such-dir/x", devkind::refused, ""},
      {"/etc/passwd", devkind::refused, ""},
      {"/tmp/tolvane-no-such-node", devkind::refused, ""},
      {"/devices/x", devkind::refused, ""},
      {"/dev2/x", devkind::refused, ""},
      {"dev/null", devkind::refused, ""},
      {"tolvane-no-such-node", devkind::refused, ""},
      {"", devkind::refused, ""},
      {longname, devkind::refused, ""},
      {"/dev/" + std::string(NAME_MAX + 1, 'a'), devkind::refused, ""},
      // What a message would not show as it is: smartctl would echo it.
      {"/dev/tolvane-\xc3\xb6", devkind::missing, "/dev/tolvane-\xc3\xb6"},
      {none + "\ntolvane: x", devkind::refused, ""},
      {none + "\t", devkind::refused, ""},
      {none + "\x1b[2J", devkind::refused, ""},
      {none + "\xc2\x9b", devkind::refused, ""},
      {none + "\xe2\x80\xae", devkind::refused, ""},
      {none + "\xe2\x81\xa6", devkind::refused, ""},
      {none + "\xff", devkind::refused, ""},
      {"/dev/pts/../null\n", devkind::refused, ""},
  };
  for (const auto &c : cases) {
    found f = check(c.dev);
    EXPECT_EQ(f.kind, c.kind) << c.dev;
    EXPECT_EQ(f.path, c.path) << c.dev;
  }
}

// On devpts any user makes an entry by opening /dev/ptmx: a missing name
// there could be the caller's terminal by the time smartctl opens it. A
// path that only passes through it is judged by where it ends.
TEST(dev, devpts) {
  struct statfs fs;
  if (statfs("/dev/pts", &fs) != 0 || fs.f_type != DEVPTS_SUPER_MAGIC)
    GTEST_SKIP() << "no devpts at /dev/pts";
  for (const char *dev : {"/dev/pts/999999", "/dev/pts/999999/x",
                          "/dev/pts/./999999", "/dev//pts/999999"})
    EXPECT_EQ(check(dev).kind, devkind::refused) << dev;
  EXPECT_EQ(check("/dev/pts/../tolvane-no-such-node").kind, devkind::missing);
}

// A link out of /dev to one of its nodes is no path under it.
TEST(dev, linkin) {
  char dir[] = "/tmp/tolvane-dev-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string link = std::string(dir) + "/null";
  ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
  EXPECT_EQ(check(link).kind, devkind::refused);
  unlink(link.c_str());
  rmdir(dir);
}

// A folder that others may write, as /dev/shm, holds nothing that is
// taken, whether it exists or not.
TEST(dev, shared) {
  struct stat st;
  if (stat("/dev/shm", &st) != 0 || (st.st_mode & S_IWOTH) == 0)
    GTEST_SKIP() << "no /dev/shm that all may write";
  for (const char *dev : {"/dev/shm", "/dev/shm/tolvane-no-such-node",
                          "/dev/shm/tolvane-no-such-dir/x"})
    EXPECT_EQ(check(dev).kind, devkind::refused) << dev;
}

} // namespace
