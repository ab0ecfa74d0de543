#include "dev.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "devices.h"
#include "quote.h"

namespace {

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
