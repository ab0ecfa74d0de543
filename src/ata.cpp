#include "ata.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "text.h"

const char katahdr[] =
    "ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH "
    "TYPE      UPDATED  WHEN_FAILED RAW_VALUE\n";

namespace {

// What a line's value means in the view.
enum kind : unsigned char {
  kplain,  // a counter or a reading: RAW_VALUE alone carries it
  kwarn,   // the drive says it is failing when it is not 0
  kspare,  // a percentage that fails at its threshold
  kthresh, // the spare's threshold
  kused,   // the percentage of the rated life used up
  kunits,  // data units of 1000 blocks
};

struct known {
  std::string_view text; // the name as smartctl prints it
  int id;
  const char *name; // the ATA attribute's name, or null for its own
  kind k;
};

// The NVMe lines that mean what an ATA attribute means take its ID and
// name; the others that smartctl prints take IDs of their own, fixed so that
// they stay the same from report to report.
constexpr known kknown[] = {
    {"Temperature", 194, "Temperature_Celsius", kplain},
    {"Available Spare", 232, "Available_Reservd_Space", kspare},
    {"Percentage Used", 233, "Media_Wearout_Indicator", kused},
    {"Data Units Read", 242, "Total_LBAs_Read", kunits},
    {"Data Units Written", 241, "Total_LBAs_Written", kunits},
    {"Power Cycles", 12, "Power_Cycle_Count", kplain},
    {"Power On Hours", 9, "Power_On_Hours", kplain},
    {"Unsafe Shutdowns", 192, "Unsafe_Shutdown_Count", kplain},
    {"Media and Data Integrity Errors", 187, "Reported_Uncorrect", kplain},
    {"Critical Warning", 14, nullptr, kwarn},
    {"Available Spare Threshold", 15, nullptr, kthresh},
    {"Host Read Commands", 16, nullptr, kplain},
    {"Host Write Commands", 17, nullptr, kplain},
    {"Controller Busy Time", 18, nullptr, kplain},
    {"Error Information Log Entries", 19, nullptr, kplain},
    {"Warning  Comp. Temperature Time", 20, nullptr, kplain},
    {"Critical Comp. Temperature Time", 21, nullptr, kplain},
    {"Temperature Sensor 1", 22, nullptr, kplain},
    {"Temperature Sensor 2", 23, nullptr, kplain},
    {"Temperature Sensor 3", 24, nullptr, kplain},
    {"Temperature Sensor 4", 25, nullptr, kplain},
    {"Temperature Sensor 5", 26, nullptr, kplain},
    {"Temperature Sensor 6", 27, nullptr, kplain},
    {"Temperature Sensor 7", 28, nullptr, kplain},
    {"Temperature Sensor 8", 29, nullptr, kplain},
    {"Thermal Temp. 1 Transition Count", 30, nullptr, kplain},
    {"Thermal Temp. 2 Transition Count", 31, nullptr, kplain},
    {"Thermal Temp. 1 Total Time", 32, nullptr, kplain},
    {"Thermal Temp. 2 Total Time", 33, nullptr, kplain},
};

// The IDs the lines of kknown keep for themselves among the free ones.
constexpr int kreserved0 = 14, kreserved1 = 33;

// The free IDs in the order other lines take them: those no line of kknown
// keeps, then the kept ones, for a report that holds other lines enough.
struct pool {
  unsigned char id[kfreeids];
};
constexpr pool mkpool() {
  constexpr int ranges[][2] = {
      {34, 174},  {185, 186}, {210, 219}, {229, 229},
      {234, 239}, {243, 249}, {251, 253}, {kreserved0, kreserved1}};
  pool p{};
  std::size_t n = 0;
  // cppcheck-suppress constVariable
  for (const auto &r : ranges)
    for (int i = r[0]; i <= r[1]; i++)
      p.id[n++] = static_cast<unsigned char>(i);
  return p;
}
constexpr pool kpool = mkpool();

const known *lookup(const char *src, std::size_t n) {
  std::string_view t(src, n);
  const known *k = std::find_if(std::begin(kknown), std::end(kknown),
                                [t](const known &e) { return e.text == t; });
  return k != std::end(kknown) ? k : nullptr;
}

int freeid(ata *a) {
  while (a->next < kfreeids && a->used[kpool.id[a->next]])
    a->next++;
  return a->next < kfreeids ? kpool.id[a->next] : 0;
}

// Words that smartctl's own names shorten, and how.
constexpr std::string_view kshort[][2] = {
    {"Information", "Info"}, {"Temperature", "Temp"}, {"Threshold", "Thresh"},
    {"Transition", "Trans"}, {"Controller", "Ctrl"},  {"Percentage", "Pct"},
    {"Available", "Avail"},  {"Integrity", "Intgr"},  {"Commands", "Cmds"},
    {"Critical", "Crit"},    {"Shutdowns", "Shtdwn"}, {"Thermal", "Thrm"},
    {"Warning", "Warn"},     {"Entries", "Ents"},     {"Written", "Wrtn"},
    {"Command", "Cmd"},      {"Errors", "Errs"},      {"Sensor", "Sens"},
    {"Error", "Err"},        {"Count", "Cnt"},        {"Total", "Tot"},
};

const std::string_view *shortof(const char *w, std::size_t n) {
  std::string_view t(w, n);
  const auto *s = std::find_if(std::begin(kshort), std::end(kshort),
                               [t](const auto &e) { return e[0] == t; });
  return s != std::end(kshort) ? &(*s)[1] : nullptr;
}

// Fits the name of n bytes at s into kataname bytes as smartctl's names
// are fitted: the longest word that has a short form takes it, the last of
// equals first, until the name fits; then what is still too long is cut.
std::size_t fitname(char *s, std::size_t n) {
  while (n > kataname) {
    std::size_t best = 0, bestlen = 0;
    const std::string_view *bestshort = nullptr;
    for (std::size_t i = 0; i < n;) {
      std::size_t j = i;
      while (j < n && s[j] != '_')
        j++;
      const std::string_view *sh = shortof(s + i, j - i);
      if (sh != nullptr && j - i >= bestlen) {
        best = i;
        bestlen = j - i;
        bestshort = sh;
      }
      i = j + 1;
    }
    if (bestshort == nullptr)
      return kataname;
    std::size_t k = bestshort->size();
    std::memmove(s + best + k, s + best + bestlen, n - best - bestlen);
    std::copy_n(bestshort->data(), k, s + best);
    n -= bestlen - k;
  }
  return n;
}

std::int64_t clamp100(std::int64_t v) {
  return v > 100 ? 100 : v;
}

struct row {
  int id;
  const char *name;
  std::size_t namelen;
  bool prefail;
  std::int64_t value;
  std::int64_t thresh;
  bool failing;
  std::int64_t raw;
};

// Writes v, 0 <= v <= 999, as three digits with leading zeros.
char *fmt3(char *p, std::int64_t v) {
  p[0] = static_cast<char>('0' + v / 100);
  p[1] = static_cast<char>('0' + v / 10 % 10);
  p[2] = static_cast<char>('0' + v % 10);
  return p + 3;
}

// Writes s and pads it with spaces to width bytes.
char *fmtpad(char *p, const char *s, std::size_t n, std::size_t width) {
  std::memcpy(p, s, n);
  std::memset(p + n, ' ', width - n);
  return p + width;
}

// The row in smartctl's layout, as its "%3d %-23s 0x%04x   %03d   %03d
// %03d    %-10s%-9s%-12s%s" would make it; printf's start-up alone would
// cost more than the rest of a run.
std::size_t fmtatarow(char *dst, const row &r) {
  char *p = dst;
  char id[3] = {' ', ' ', ' '};
  for (int v = r.id, i = 2; v > 0 && i >= 0; v /= 10, i--)
    id[i] = static_cast<char>('0' + v % 10);
  p = fmtpad(p, id, 3, 4);
  p = fmtpad(p, r.name, r.namelen, kataname + 1);
  p = fmtpad(p, r.prefail ? "0x0003" : "0x0002", 6, 9);
  p = fmt3(p, r.value);
  p = fmtpad(p, "", 0, 3);
  p = fmt3(p, r.value);
  p = fmtpad(p, "", 0, 3);
  p = fmt3(p, r.thresh);
  p = fmtpad(p, "", 0, 4);
  p = fmtpad(p, r.prefail ? "Pre-fail" : "Old_age", r.prefail ? 8 : 7, 10);
  p = fmtpad(p, "Always", 6, 9);
  p = r.failing ? fmtpad(p, "FAILING_NOW", 11, 12) : fmtpad(p, "    -", 5, 12);
  char digits[20];
  std::size_t n = 0;
  auto raw = static_cast<std::uint64_t>(r.raw);
  do {
    digits[n++] = static_cast<char>('0' + raw % 10);
    raw /= 10;
  } while (raw != 0);
  while (n > 0)
    *p++ = digits[--n];
  *p++ = '\n';
  return static_cast<std::size_t>(p - dst);
}

std::size_t fmtspare(ata *a, char *dst) {
  std::int64_t t = a->thresh < 0 ? 0 : a->thresh;
  a->held = false;
  return fmtatarow(dst, {232, "Available_Reservd_Space", 23, true,
                         clamp100(a->spare), clamp100(t),
                         t > 0 && a->spare <= t, a->spare});
}

} // namespace

void atainit(ata *a) {
  std::memset(a->used, 0, sizeof a->used);
  a->next = 0;
  a->held = false;
  a->spare = 0;
  a->thresh = -1;
  a->dropped = 0;
}

std::size_t fmtata(ata *a, char *dst, const char *src, std::size_t namelen,
                   std::int64_t val) {
  const known *k = lookup(src, namelen);
  if (k != nullptr && a->used[k->id])
    k = nullptr;
  int id = k != nullptr ? k->id : freeid(a);
  if (id == 0) {
    a->dropped++;
    return 0;
  }
  a->used[id] = true;
  char name[knamemax];
  row r{id, name, 0, false, 100, 0, false, val};
  if (k != nullptr && k->name != nullptr) {
    r.name = k->name;
    r.namelen = std::strlen(k->name);
  } else {
    r.namelen = fitname(name, fmtname(name, src, namelen));
  }
  std::size_t n = 0;
  switch (k != nullptr ? k->k : kplain) {
  case kplain:
    break;
  case kwarn:
    r.failing = val != 0;
    break;
  case kspare:
    a->spare = val;
    a->held = true;
    return a->thresh >= 0 ? fmtspare(a, dst) : 0;
  case kthresh:
    a->thresh = val;
    if (a->held)
      n = fmtspare(a, dst);
    break;
  case kused:
    r.value = val >= 100 ? 0 : 100 - val;
    break;
  case kunits:
    r.raw = val > INT64_MAX / 1000 ? INT64_MAX : val * 1000;
    break;
  }
  return n + fmtatarow(dst + n, r);
}

std::size_t fmtataend(ata *a, char *dst) {
  return a->held ? fmtspare(a, dst) : 0;
}
