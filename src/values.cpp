#include "values.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace {

// Takes the text p from the front of *t if it is there.
bool take(std::string_view *t, std::string_view p) {
  if (!t->starts_with(p))
    return false;
  t->remove_prefix(p.size());
  return true;
}

// Takes a decimal number of lo to hi from the front of *t, written as the
// manual writes one: digits alone, no sign, no leading zero.
bool takenum(std::string_view *t, std::uint32_t lo, std::uint32_t hi) {
  std::uint32_t n = 0;
  auto r = std::from_chars(t->data(), t->data() + t->size(), n);
  auto len = static_cast<std::size_t>(r.ptr - t->data());
  if (r.ec != std::errc{} || len == 0 || (len > 1 && (*t)[0] == '0') ||
      n < lo || n > hi)
    return false;
  t->remove_prefix(len);
  return true;
}

// Whether t is one of the words of [b, e).
bool isoneof(std::string_view t, const std::string_view *b,
             const std::string_view *e) {
  return std::find(b, e, t) != e;
}

bool isoneof(std::string_view t, std::initializer_list<std::string_view> l) {
  return isoneof(t, l.begin(), l.end());
}

bool isalnumc(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
         (ch >= '0' && ch <= '9');
}

// A value that smartctl cannot take for an option, that no shell or
// terminal would make more of, and that is made of alnum and the bytes of
// punct.
bool isword(std::string_view v, std::string_view punct) {
  return !v.empty() && v.size() <= kvalmax && v[0] != '-' &&
         std::all_of(v.begin(), v.end(), [punct](char ch) {
           return isalnumc(ch) || punct.find(ch) != std::string_view::npos;
         });
}

// An exit status as smartctl takes one: 0 to 255, in at most three digits.
bool isstatus(std::string_view s) {
  unsigned n = 0;
  const char *end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, n);
  return s.size() <= 3 && r.ec == std::errc{} && r.ptr == end && n <= 255;
}

// Takes ",N", a count of at least lo, from the front of *t, if it is there.
bool takecount(std::string_view *t, std::uint32_t lo) {
  std::string_view u = *t;
  if (!take(&u, ",") || !takenum(&u, lo, UINT32_MAX))
    return false;
  *t = u;
  return true;
}

// Takes ",0xN", an NVMe namespace id in hex as smartctl reads one, 32 bits
// at most, from the front of *t, if it is there.
bool takensid(std::string_view *t) {
  if (!take(t, ",0x"))
    return false;
  std::uint32_t n = 0;
  auto r = std::from_chars(t->data(), t->data() + t->size(), n, 16);
  auto len = static_cast<std::size_t>(r.ptr - t->data());
  if (r.ec != std::errc{} || len == 0 || len > 8)
    return false;
  t->remove_prefix(len);
  return true;
}

// sat[,auto][,N]
bool issat(std::string_view t) {
  if (!take(&t, "sat"))
    return false;
  take(&t, ",auto");
  return t.empty() || t == ",0" || t == ",12" || t == ",16";
}

// The disks behind a RAID controller that smartctl reads as SCSI devices, and
// so can tunnel sat or scsi to.
bool israid(std::string_view t) {
  if (take(&t, "megaraid,"))
    return takenum(&t, 0, 127) && t.empty();
  if (take(&t, "cciss,"))
    return takenum(&t, 0, 15) && t.empty();
  if (take(&t, "aacraid,"))
    return takenum(&t, 0, INT32_MAX) && take(&t, ",") &&
           takenum(&t, 0, INT32_MAX) && take(&t, ",") &&
           takenum(&t, 0, INT32_MAX) && t.empty();
  return false;
}

// The types that take no parameter.
constexpr std::string_view kbare[] = {"ata",        "scsi",        "auto",
                                      "usbcypress", "usbprolific", "usbsunplus",
                                      "sntasmedia", "sntrealtek",  "marvell"};

bool isplain(std::string_view t) {
  if (isoneof(t, std::begin(kbare), std::end(kbare)))
    return true;
  if (issat(t) || israid(t))
    return true;
  if (take(&t, "3ware,"))
    return takenum(&t, 0, 127) && t.empty();
  if (take(&t, "nvme") || take(&t, "sntjmicron"))
    return t.empty() || (takensid(&t) && t.empty());
  if (take(&t, "usbjmicron")) {
    take(&t, ",p");
    take(&t, ",x");
    return t.empty() || t == ",0" || t == ",1";
  }
  if (take(&t, "hpt,"))
    return takenum(&t, 1, 4) && take(&t, "/") && takenum(&t, 1, 128) &&
           (t.empty() || (take(&t, "/") && takenum(&t, 1, 4) && t.empty()));
  return false;
}

// The types with which smartctl writes to a drive or its controller, and why,
// wherever they stand in a tunnel.
struct writer {
  std::string_view name;
  const char *why;
};
constexpr writer kwriters[] = {
    {"jmb39x", "writes sectors of the disk to reach the disks behind it"},
    {"jms56x", "writes sectors of the disk to reach the disks behind it"},
    {"intelliprop", "picks the disk by writing to a log of the controller's"},
    {"areca", "sends the controller a WRITE BUFFER"},
    {"usbcypress,", "sends the bridge a command of the opcode given"},
};

const char *writes(std::string_view t) {
  for (;;) {
    for (const writer &w : kwriters)
      if (t.starts_with(w.name))
        return w.why;
    std::size_t plus = t.find('+');
    if (plus == std::string_view::npos)
      return nullptr;
    t.remove_prefix(plus + 1);
  }
}

// A devstat page: 0 to 255, decimal or after 0x.
bool ispage(std::string_view t) {
  int base = take(&t, "0x") ? 16 : 10;
  unsigned n = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), n, base);
  return r.ec == std::errc{} && r.ptr == t.data() + t.size() && n <= 255;
}

// The log types that take no parameter, and those that never pass.
constexpr std::string_view kbarelogs[] = {
    "error",       "selftest",    "selective",  "directory",
    "directory,g", "directory,s", "background", "scttemp",
    "scttempsts",  "scttemphist", "scterc",     "devstat",
    "defects",     "sataphy",     "sasphy",     "ssd"};
constexpr std::string_view kneverlogs[] = {
    "sataphy,reset", "sasphy,reset", "tapealert", "tapedevstat", "zdevstat"};
constexpr std::string_view kneverwith[] = {"scttempint,", "scterc,", "gplog,",
                                           "smartlog,", "nvmelog,"};

bool isreading(std::string_view t) {
  if (isoneof(t, std::begin(kbarelogs), std::end(kbarelogs)))
    return true;
  if (take(&t, "error"))
    return takecount(&t, 1) && t.empty();
  if (take(&t, "defects"))
    return takecount(&t, 0) && t.empty();
  if (take(&t, "devstat,"))
    return ispage(t);
  if (take(&t, "xerror")) {
    takecount(&t, 1);
    return t.empty() || t == ",error";
  }
  if (take(&t, "xselftest")) {
    takecount(&t, 1);
    return t.empty() || t == ",selftest";
  }
  return false;
}

// The types that write to the drive or print raw pages: known, so that they
// are left out like smartctl's other options, not refused.
bool isnever(std::string_view t) {
  return isoneof(t, std::begin(kneverlogs), std::end(kneverlogs)) ||
         std::any_of(std::begin(kneverwith), std::end(kneverwith),
                     [t](std::string_view p) {
                       return t.starts_with(p) && t.size() > p.size();
                     });
}

} // namespace

typecheck checktype(std::string_view t) {
  if (const char *why = writes(t); why != nullptr)
    return {false, why};
  std::size_t plus = t.find('+');
  if (plus == std::string_view::npos)
    return {isplain(t), nullptr};
  std::string_view head = t.substr(0, plus), base = t.substr(plus + 1);
  return {(issat(head) || head == "scsi") && (base == "scsi" || israid(base)),
          nullptr};
}

logcheck checklog(std::string_view t) {
  if (isreading(t))
    return logcheck::reads;
  return isnever(t) ? logcheck::never : logcheck::none;
}

fault checkmode(std::string_view v) {
  std::size_t comma = v.find(',');
  std::string_view mode = v.substr(0, comma);
  if (!isoneof(mode, {"never", "sleep", "standby", "idle"}))
    return {mode, "is not a power mode"};
  if (comma == std::string_view::npos)
    return {v, nullptr};
  if (mode == "never")
    return {v, "has a status, which never does not take"};
  std::string_view rest = v.substr(comma + 1);
  for (int n = 0;; n++) {
    std::size_t next = rest.find(',');
    if (n == 2)
      return {v, "has more than two statuses"};
    std::string_view s = rest.substr(0, next);
    if (!isstatus(s))
      return {s, "is not an exit status of 0 to 255"};
    if (next == std::string_view::npos)
      return {v, nullptr};
    rest = rest.substr(next + 1);
  }
}

bool isvendorattr(std::string_view v) {
  if (!isword(v, ",:_()/"))
    return false;
  std::size_t comma = v.find(',');
  if (comma == std::string_view::npos || comma + 1 == v.size())
    return false;
  std::string_view id = v.substr(0, comma);
  return id == "N" || (isstatus(id) && id != "0" && id[0] != '0');
}

bool isfwbug(std::string_view v) {
  return isword(v, "");
}

bool istolerance(std::string_view v) {
  return isoneof(v, {"normal", "conservative", "permissive", "verypermissive"});
}
