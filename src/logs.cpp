#include "logs.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace {

enum part : unsigned char { knone, kselftest, kerrors };

// The lines that open the two logs; smartctl 7.5 and later name the NSID
// after the log's number, and print "(NVMe Log 0x01) not supported" where
// the drive keeps no error log.
constexpr std::string_view kselftesthead = "Self-test Log (NVMe Log 0x06";
constexpr std::string_view kerrorshead = "Error Information (NVMe Log 0x01, ";

// The results of a self-test that smartd counts as its failures: a fatal
// or unknown error, and failed segments, known or not. An aborted test
// failed nothing, as for an ATA disk.
constexpr std::string_view kfailed[] = {
    "Fatal or unknown test error",
    "Completed: unknown failed segment",
    "Completed: failed segments",
};

std::string_view rtrim(std::string_view s) {
  std::size_t n = s.find_last_not_of(' ');
  return s.substr(0, n == std::string_view::npos ? 0 : n + 1);
}

bool isdigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(),
                                   [](char c) { return c >= '0' && c <= '9'; });
}

// A row of the self-test log, as smartctl prints it with
// "%2u   %-17s %-33s ...": the description and the status each stand in
// their columns and hold blanks of their own, so they are read by place.
void testrow(logscan *s, std::string_view line) {
  constexpr std::size_t kdesc = 5, kdesclen = 17, kstat = 23, kstatlen = 33;
  if (line.size() <= kstat || !isdigits(line.substr(1, 1)) ||
      (line[0] != ' ' && !isdigits(line.substr(0, 1))) ||
      line.substr(2, 3) != "   " || line[kstat - 1] != ' ')
    return;
  // The log is newest first: an extended test that passed outdates every
  // failure older than itself, as smartctl judges an ATA disk's log.
  if (s->outdated)
    return;
  std::string_view desc = rtrim(line.substr(kdesc, kdesclen));
  std::string_view stat = rtrim(line.substr(kstat, kstatlen));
  if (desc == "Extended" && stat == "Completed without error")
    s->outdated = true;
  else if (std::find(std::begin(kfailed), std::end(kfailed), stat) !=
           std::end(kfailed))
    s->found->failedtest = true;
}

// The statuses that say the host asked for what the drive does not do, as
// smartmontools' table gives them (it maps them to EINVAL), by status code
// type and status code: drivers and tools cause them, not the drive.
struct status {
  unsigned sct, sc;
};
constexpr status kinvalid[] = {
    {0, 0x01}, {0, 0x02}, {0, 0x0b}, {0, 0x0d}, {0, 0x0e}, {0, 0x0f},
    {0, 0x10}, {0, 0x11}, {0, 0x12}, {0, 0x13}, {0, 0x16}, {0, 0x1a},
    {0, 0x85}, {0, 0x86}, {1, 0x00}, {1, 0x01}, {1, 0x02}, {1, 0x06},
    {1, 0x07}, {1, 0x08}, {1, 0x09}, {1, 0x0a}, {1, 0x0c}, {1, 0x0d},
    {1, 0x0e}, {1, 0x0f}, {1, 0x16}, {1, 0x1c}, {1, 0x20}, {1, 0x21},
    {1, 0x22}, {1, 0x24}, {1, 0x2c}, {1, 0x2d}, {1, 0x80}, {1, 0x81},
};

// Whether the status field of an entry, phase tag in bit 0, is an error of
// the device's own: one at all, and none of the invalid commands.
bool isdeverror(unsigned field) {
  unsigned sc = (field >> 1) & 0xff, sct = (field >> 9) & 7;
  if (sc == 0 && sct == 0)
    return false;
  return std::none_of(
      std::begin(kinvalid), std::end(kinvalid),
      [sct, sc](status v) { return v.sct == sct && v.sc == sc; });
}

// The status field that smartctl prints, "0x%04x", or "-" for 0xffff;
// false for anything else.
bool readfield(std::string_view t, unsigned *field) {
  if (t == "-") {
    *field = 0xffff;
    return true;
  }
  if (t.size() != 6 || !t.starts_with("0x"))
    return false;
  auto [end, ec] =
      std::from_chars(t.data() + 2, t.data() + t.size(), *field, 16);
  return ec == std::errc{} && end == t.data() + t.size();
}

// A row of the error log: Num, ErrCount, SQId, CmdId, Status and the rest,
// each a word, as smartctl prints them; its other lines ("- [2 unused
// entries]", "... (48 entries not read)") say nothing of an entry.
void errorrow(logscan *s, std::string_view line) {
  std::string_view words[5];
  std::size_t n = 0;
  while (n < std::size(words)) {
    std::size_t b = line.find_first_not_of(' ');
    if (b == std::string_view::npos)
      return;
    line.remove_prefix(b);
    std::size_t e = std::min(line.find(' '), line.size());
    words[n++] = line.substr(0, e);
    line.remove_prefix(e);
  }
  unsigned field = 0;
  if (isdigits(words[0]) && isdigits(words[1]) && readfield(words[4], &field) &&
      isdeverror(field))
    s->found->deverror = true;
}

void scanline(logscan *s, std::string_view line) {
  // A log ends at an empty line, as the health section does.
  if (!s->past && line.find_first_not_of(' ') == std::string_view::npos) {
    s->in = knone;
  } else if (line.starts_with(kselftesthead)) {
    s->in = kselftest;
    s->outdated = false;
  } else if (line.starts_with(kerrorshead)) {
    s->in = kerrors;
  } else if (s->in == kselftest) {
    testrow(s, line);
  } else if (s->in == kerrors) {
    errorrow(s, line);
  }
}

void endline(logscan *s) {
  scanline(s, {s->line, s->n});
  s->n = 0;
  s->past = false;
}

} // namespace

void scaninit(logscan *s, findings *found) {
  s->in = knone;
  s->outdated = false;
  s->found = found;
  s->n = 0;
  s->past = false;
}

void scanbytes(logscan *s, std::string_view b) {
  while (!b.empty()) {
    std::size_t nl = b.find('\n');
    std::string_view part = b.substr(0, nl);
    std::size_t k = std::min(part.size(), kloglinemax - s->n);
    std::memcpy(s->line + s->n, part.data(), k);
    s->n += k;
    s->past = s->past ||
              part.substr(k).find_first_not_of(' ') != std::string_view::npos;
    if (nl == std::string_view::npos)
      return;
    endline(s);
    b.remove_prefix(nl + 1);
  }
}

void scanend(logscan *s) {
  if (s->n != 0 || s->past)
    endline(s);
}
