#include "dev.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "fdio.h"
#include "quote.h"

namespace {

// The drivers whose character nodes are drives or lead to them, by the
// name the kernel gives their major; a RAID controller's own node only with
// the device type that reaches its drives through it, as smartctl would
// otherwise address the controller itself. Every other character device
// is none: /dev/null stands for nothing, and a watchdog acts once opened.
struct chrdrv {
  std::string_view name;
  std::string_view type; // the start of the -d type it needs, or empty
};
// nvme-generic is the character node of an NVMe namespace (/dev/ngXnY),
// which answers smartctl's commands as the block node does, and is the
// only node of a namespace whose format the block layer cannot use.
constexpr chrdrv kchrdrv[] = {
    {"nvme", ""},      {"nvme-generic", ""}, {"sg", ""},        {"bsg", ""},
    {"twa", "3ware,"}, {"twe", "3ware,"},    {"twl", "3ware,"},
};

// Whether a major named name is a drive's, with type the -d type or null.
bool takes(std::string_view name, const char *type) {
  const chrdrv *d =
      std::find_if(std::begin(kchrdrv), std::end(kchrdrv),
                   [name](const chrdrv &c) { return c.name == name; });
  return d != std::end(kchrdrv) &&
         (d->type.empty() ||
          (type != nullptr && std::string_view(type).starts_with(d->type)));
}

constexpr std::string_view kdev = "/dev";

// Whether p, a path, is /dev or under it, by its text.
bool indev(std::string_view p) {
  return p.starts_with(kdev) &&
         (p.size() == kdev.size() || p[kdev.size()] == '/');
}

// Whether path is a directory that none but root can change: what it holds
// then stays as it was checked until smartctl opens it.
bool safedir(const char *path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0 &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether path is a folder of a devpts file system: there any user makes a
// new entry by opening /dev/ptmx, a terminal that could take the name of a
// missing node before smartctl opens it.
bool ondevpts(const char *path) {
  struct statfs fs;
  return statfs(path, &fs) != 0 || fs.f_type == DEVPTS_SUPER_MAGIC;
}

// Whether the directories that p, a path of fewer than PATH_MAX bytes
// under /dev, goes through from /dev on are all safe, and p itself where
// it is one.
bool safedirs(std::string_view p, bool isdir) {
  char buf[PATH_MAX];
  p.copy(buf, p.size());
  buf[p.size()] = '\0';
  for (std::size_t i = kdev.size(); i < p.size(); i++) {
    if (buf[i] != '/')
      continue;
    buf[i] = '\0';
    bool ok = safedir(buf);
    buf[i] = '/';
    if (!ok)
      return false;
  }
  return !isdir || safedir(buf);
}

// /proc/devices, read whole, or nothing where it cannot be: a listing cut
// short could name a major by a part of its name.
std::string_view readdevices() {
  static char buf[65536];
  int fd = open("/proc/devices", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return {};
  std::size_t len = 0;
  long n = 0;
  while (len < sizeof buf && (n = fdread(&fd, buf + len, sizeof buf - len)) > 0)
    len += static_cast<std::size_t>(n);
  close(fd);
  if (n < 0 || len == sizeof buf)
    return {};
  return {buf, len};
}

// Whether res, the path dev resolved to, is a drive's node.
bool isdrive(const char *dev, const char *res, const char *type) {
  std::string_view r(res);
  struct stat st;
  if (!indev(r) || !safedirs(dev, false) || !safedirs(r, false) ||
      stat(res, &st) != 0)
    return false;
  if (S_ISBLK(st.st_mode))
    return true;
  return S_ISCHR(st.st_mode) &&
         isdrivechr(readdevices(), major(st.st_rdev), type);
}

// Whether rest, the part of a path past what exists, has no . or ..: it
// names a place within the folder that does.
bool plain(std::string_view rest) {
  while (!rest.empty()) {
    std::size_t sl = rest.find('/');
    std::string_view c = rest.substr(0, sl);
    if (c == "." || c == "..")
      return false;
    if (sl == std::string_view::npos)
      break;
    rest.remove_prefix(sl + 1);
  }
  return true;
}

// Whether dev, of len bytes, a path under /dev that does not resolve, is
// missing from a safe folder there: then path is that folder resolved, and
// the rest of dev as given.
bool ismissing(const char *dev, std::size_t len, char *path) {
  char pre[PATH_MAX];
  std::size_t cut = len;
  // The deepest folder of dev's that exists.
  for (;;) {
    cut = std::string_view(dev, cut).rfind('/');
    std::memcpy(pre, dev, cut);
    pre[cut] = '\0';
    if (realpath(pre, path) != nullptr)
      break;
    if (errno != ENOENT || cut == kdev.size())
      return false;
  }
  std::string_view anc(path), rest(dev + cut + 1, len - cut - 1);
  if (!indev(anc) || !safedirs(anc, true) || !safedirs({pre, cut}, true) ||
      ondevpts(path) || !plain(rest) ||
      anc.size() + 1 + rest.size() >= PATH_MAX)
    return false;
  // Its first part must be nothing at all: a link there that leads
  // nowhere could lead anywhere by the time smartctl opens it.
  std::string_view first = rest.substr(0, rest.find('/'));
  char at[PATH_MAX];
  std::snprintf(at, sizeof at, "%.*s/%.*s", static_cast<int>(anc.size()),
                anc.data(), static_cast<int>(first.size()), first.data());
  struct stat st;
  if (lstat(at, &st) == 0 || errno != ENOENT)
    return false;
  std::snprintf(path + anc.size(), PATH_MAX - anc.size(), "/%.*s",
                static_cast<int>(rest.size()), rest.data());
  return true;
}

} // namespace

bool isdrivechr(std::string_view devices, unsigned maj, const char *type) {
  bool inchr = false;
  int names = 0;
  while (!devices.empty()) {
    std::size_t nl = devices.find('\n');
    std::string_view line = devices.substr(0, nl);
    devices.remove_prefix(nl == std::string_view::npos ? devices.size()
                                                       : nl + 1);
    if (line == "Character devices:" || line.empty() ||
        line == "Block devices:") {
      inchr = line == "Character devices:";
      continue;
    }
    std::size_t i = line.find_first_not_of(' ');
    if (!inchr || i == std::string_view::npos)
      continue;
    unsigned m = 0;
    auto [end, ec] =
        std::from_chars(line.data() + i, line.data() + line.size(), m);
    if (ec != std::errc{} || m != maj || end == line.data() + line.size() ||
        *end != ' ')
      continue;
    if (!takes(line.substr(static_cast<std::size_t>(end + 1 - line.data())),
               type))
      return false;
    names++;
  }
  return names > 0;
}

devkind checkdev(const char *dev, const char *type, char *path) {
  std::size_t len = std::strlen(dev);
  // smartctl repeats the path in its messages: one that a message could not
  // show as it is would reach the terminal through smartctl's lines.
  if (len >= PATH_MAX || !std::string_view(dev).starts_with("/dev/") ||
      !issafe({dev, len}))
    return devkind::refused;
  if (realpath(dev, path) != nullptr)
    return isdrive(dev, path, type) ? devkind::drive : devkind::refused;
  if (errno == ENOENT && ismissing(dev, len, path))
    return devkind::missing;
  return devkind::refused;
}
