#include "devices.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

#include "fdio.h"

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

} // namespace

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
