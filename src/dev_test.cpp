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

// A listing as the kernel prints it, with names that begin as a drive's
// do, a major that two drivers share, and a drive's name among the block
// devices alone.
constexpr char klisting[] = "Character devices:\n"
                            "  1 mem\n"
                            "  4 /dev/vc/0\n"
                            "  4 tty\n"
                            "  4 ttyS\n"
                            " 21 sg\n"
                            " 90 twa\n"
                            " 91 twe\n"
                            " 92 twl\n"
                            " 93 sgx\n"
                            " 94 nvme\n"
                            " 94 watchdog\n"
                            " 95 nvm\n"
                            "241 nvme-generic\n"
                            "242 nvme\n"
                            "248 bsg\n"
                            "249 watchdog\n"
                            "\n"
                            "Block devices:\n"
                            "  7 loop\n"
                            "  8 sd\n"
                            "243 nvme\n"
                            "259 blkext\n";

// A character device's kind by its major's names, and for a RAID
// controller's own node, by the device type.
TEST(dev, drivechr) {
  const struct {
    unsigned maj;
    const char *type;
    bool want;
  } cases[] = {
      {21, nullptr, true},        {21, "sat", true},
      {21, "3ware,0", true},      {241, nullptr, true},
      {242, nullptr, true},       {242, "nvme,0x1", true},
      {248, nullptr, true},       {1, nullptr, false},
      {4, nullptr, false},        {249, nullptr, false},
      {93, nullptr, false},       {94, nullptr, false},
      {95, nullptr, false},       {243, nullptr, false},
      {7, nullptr, false},        {8, nullptr, false},
      {0, nullptr, false},        {300, nullptr, false},
      {90, "3ware,0", true},      {91, "3ware,1", true},
      {92, "3ware,127", true},    {90, nullptr, false},
      {90, "sat", false},         {90, "3ware", false},
      {90, "sat+3ware,0", false}, {90, "3wareX,0", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(isdrivechr(klisting, c.maj, c.type), c.want)
        << "major " << c.maj << ", type "
        << (c.type != nullptr ? c.type : "none");
}

// Only the listing's character devices count, in the kernel's lines.
TEST(dev, listing) {
  const struct {
    const char *text;
    bool want;
  } cases[] = {
      {"Character devices:\n 21 sg\n", true},
      {"Character devices:\n 21 sg", true},
      {"Character devices:\n21 sg\n", true},
      {"", false},
      {" 21 sg\n", false},
      {"Block devices:\n 21 sg\n", false},
      {"Character devices:\n\n 21 sg\n", false},
      {"Character devices:\nBlock devices:\n 21 sg\n", false},
      {"xCharacter devices:\n 21 sg\n", false},
      {"Character devices:\n 21sg\n", false},
      {"Character devices:\n 21 sg \n", false},
      {"Character devices:\n 21 \n", false},
      {"Character devices:\n 2 sg\n", false},
      {"Character devices:\n 211 sg\n", false},
      {"Character devices:\n 4294967317 sg\n", false},
      {"Character devices:\n  1 mem\n 21 sg\n", true},
      {"Block devices:\n  8 sd\n\nCharacter devices:\n 21 sg\n", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(isdrivechr(c.text, 21, nullptr), c.want)
        << testing::PrintToString(std::string(c.text));
}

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
