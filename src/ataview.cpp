#include "ataview.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "attr.h"
#include "fmt.h"

const char katahdr[] =
    "ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH "
    "TYPE      UPDATED  WHEN_FAILED RAW_VALUE\n";

namespace {

// What a line's value means in the view.
enum kind : unsigned char {
  kplain,   // a counter or a reading: RAW_VALUE alone carries it
  kwarn,    // the drive says it is failing when it is not 0
  kspare,   // a percentage that fails at its threshold
  kthresh,  // the spare's threshold
  kdegrees, // a temperature: VALUE is 100 less the degrees, as ATA drives
            // count down; no row where the drive gives none
  kwear,    // the rated life used: VALUE is the life left, failing at 1
  kerrors,  // uncorrected errors: VALUE is 100 less their count
  kunits,   // data units of 1000 blocks
};

struct known {
  std::string_view text; // the name as smartctl prints it
  int id;
  std::string_view name; // the row's: the ATA attribute's, or its own fitted
  kind k;
};

// The NVMe lines that mean what an ATA attribute means take its ID and
// name; the others that smartctl prints take IDs of their own, fixed so that
// they stay the same from report to report, and their own names fitted as
// any other line's. No other line ever takes one of these IDs or names, so
// that a known line always finds its own.
constexpr known knvmelines[] = {
    {"Temperature", 194, "Temperature_Celsius", kdegrees},
    {"Available Spare", 232, "Available_Reservd_Space", kspare},
    {"Percentage Used", 233, "Media_Wearout_Indicator", kwear},
    {"Data Units Read", 242, "Total_LBAs_Read", kunits},
    {"Data Units Written", 241, "Total_LBAs_Written", kunits},
    {"Power Cycles", 12, "Power_Cycle_Count", kplain},
    {"Power On Hours", 9, "Power_On_Hours", kplain},
    {"Unsafe Shutdowns", 192, "Unsafe_Shutdown_Count", kplain},
    {"Media and Data Integrity Errors", 187, "Reported_Uncorrect", kerrors},
    {"Critical Warning", 14, "Critical_Warning", kwarn},
    {"Available Spare Threshold", 15, "Available_Spare_Thresh", kthresh},
    {"Host Read Commands", 16, "Host_Read_Commands", kplain},
    {"Host Write Commands", 17, "Host_Write_Commands", kplain},
    {"Controller Busy Time", 18, "Controller_Busy_Time", kplain},
    {"Error Information Log Entries", 19, "Error_Info_Log_Entries", kplain},
    {"Warning  Comp. Temperature Time", 20, "Warn__Comp__Temp_Time", kplain},
    {"Critical Comp. Temperature Time", 21, "Crit_Comp__Temp_Time", kplain},
    {"Temperature Sensor 1", 22, "Temperature_Sensor_1", kdegrees},
    {"Temperature Sensor 2", 23, "Temperature_Sensor_2", kdegrees},
    {"Temperature Sensor 3", 24, "Temperature_Sensor_3", kdegrees},
    {"Temperature Sensor 4", 25, "Temperature_Sensor_4", kdegrees},
    {"Temperature Sensor 5", 26, "Temperature_Sensor_5", kdegrees},
    {"Temperature Sensor 6", 27, "Temperature_Sensor_6", kdegrees},
    {"Temperature Sensor 7", 28, "Temperature_Sensor_7", kdegrees},
    {"Temperature Sensor 8", 29, "Temperature_Sensor_8", kdegrees},
    {"Thermal Temp. 1 Transition Count", 30, "Thrm_Temp__1_Trans_Cnt", kplain},
    {"Thermal Temp. 2 Transition Count", 31, "Thrm_Temp__2_Trans_Cnt", kplain},
    {"Thermal Temp. 1 Total Time", 32, "Thrm_Temp__1_Total_Time", kplain},
    {"Thermal Temp. 2 Total Time", 33, "Thrm_Temp__2_Total_Time", kplain},
};

// The IDs that smartctl's default attribute table leaves unnamed.
constexpr int kunnamedids[][2] = {{14, 174},  {185, 186}, {210, 219},
                                  {229, 229}, {234, 239}, {243, 249},
                                  {251, 253}};

constexpr bool isknownid(int id) {
  return std::any_of(std::begin(knvmelines), std::end(knvmelines),
                     [id](const known &k) { return k.id == id; });
}

constexpr bool knownunique() {
  for (std::size_t i = 0; i < std::size(knvmelines); i++) {
    const known &a = knvmelines[i];
    if (a.name.empty() || a.name.size() > kwidthname)
      return false;
    for (std::size_t j = i + 1; j < std::size(knvmelines); j++) {
      const known &b = knvmelines[j];
      if (a.id == b.id || a.text == b.text || a.name == b.name)
        return false;
    }
  }
  return true;
}
static_assert(knownunique(), "two known lines share an ID, a line or a name, "
                             "or a name does not fit");

constexpr std::size_t countfree() {
  std::size_t n = 0;
  // cppcheck-suppress constVariable
  for (const auto &r : kunnamedids)
    for (int id = r[0]; id <= r[1]; id++)
      n += isknownid(id) ? 0 : 1;
  return n;
}

// The IDs that other lines take, in this order: the unnamed ones that no
// known line keeps.
constexpr std::size_t knfree = countfree();
struct freeids {
  unsigned char id[knfree];
};
constexpr freeids mkfree() {
  freeids f{};
  std::size_t n = 0;
  // cppcheck-suppress constVariable
  for (const auto &r : kunnamedids)
    for (int id = r[0]; id <= r[1]; id++)
      if (!isknownid(id))
        f.id[n++] = static_cast<unsigned char>(id);
  return f;
}
constexpr freeids kfree = mkfree();

const known *lookup(const char *src, std::size_t n) {
  std::string_view t(src, n);
  const known *k = std::find_if(std::begin(knvmelines), std::end(knvmelines),
                                [t](const known &e) { return e.text == t; });
  return k != std::end(knvmelines) ? k : nullptr;
}

int freeid(atatable *t) {
  while (t->nextfree < knfree && t->used[kfree.id[t->nextfree]])
    t->nextfree++;
  return t->nextfree < knfree ? kfree.id[t->nextfree] : 0;
}

// Words that smartctl's own names shorten, and how.
constexpr std::string_view kabbrev[][2] = {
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
  const auto *s = std::find_if(std::begin(kabbrev), std::end(kabbrev),
                               [t](const auto &e) { return e[0] == t; });
  return s != std::end(kabbrev) ? &(*s)[1] : nullptr;
}

// The length of the name of n bytes at s cut to at most max bytes, where a
// character of UTF-8 begins: a cut through one would leave a byte that is
// no character at all. Bytes that are not UTF-8 are cut where they fall.
std::size_t cutname(const char *s, std::size_t n, std::size_t max) {
  if (n <= max)
    return n;
  auto cont = [s](std::size_t i) {
    return (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80;
  };
  // A character takes four bytes at most: its first, and three more.
  std::size_t k = max;
  while (k > 0 && max - k < 3 && cont(k))
    k--;
  bool lead = (static_cast<unsigned char>(s[k]) & 0xc0) == 0xc0;
  return k < max && lead ? k : max;
}

// Fits the name of n bytes at s into kwidthname bytes as smartctl's names
// are fitted: the longest word that has a short form takes it, the last of
// equals first, until the name fits; then what is still too long is cut.
std::size_t fitname(char *s, std::size_t n) {
  while (n > kwidthname) {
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
      return cutname(s, n, kwidthname);
    std::size_t k = bestshort->size();
    std::memmove(s + best + k, s + best + bestlen, n - best - bestlen);
    std::copy_n(bestshort->data(), k, s + best);
    n -= bestlen - k;
  }
  return n;
}

// Whether a row of t, or a known line's, has the name.
bool taken(const atatable *t, std::string_view name) {
  if (std::any_of(std::begin(knvmelines), std::end(knvmelines),
                  [name](const known &k) { return k.name == name; }))
    return true;
  for (std::size_t i = 0; i < t->nnamed; i++) {
    unsigned char id = t->named[i];
    if (std::string_view(t->names[id], t->namelen[id]) == name)
      return true;
  }
  return false;
}

// Makes the name of n bytes at s, which another row has, the row's own by
// its ID, within kwidthname bytes: Power_On_Hours_34, and on, should even
// that be taken, Power_On_Hours_34_2. Returns its length.
std::size_t distinct(const atatable *t, char *s, std::size_t n, int id) {
  for (unsigned k = 1;; k++) {
    char suffix[16];
    std::size_t m = fmtlit(suffix, "_");
    m += fmtu(suffix + m, static_cast<std::uint64_t>(id));
    if (k > 1) {
      suffix[m++] = '_';
      m += fmtu(suffix + m, k);
    }
    std::size_t base = cutname(s, n, kwidthname - m);
    std::size_t len = base + fmtlit(s + base, {suffix, m});
    if (!taken(t, {s, len}))
      return len;
  }
}

// What smartctl calls an attribute it has no name for.
constexpr std::string_view kunknown = "Unknown_Attribute";

// The row's name for a line that is not a known one, whose name is the n
// bytes at src: made as in the default table, blanks and control bytes
// too turned into underscores, so that it stays one field, fitted, and
// unlike every other name in the table. Kept in t.
std::string_view nameother(atatable *t, int id, const char *src,
                           std::size_t n) {
  char s[knamemax];
  std::size_t len = fmtname(s, src, n);
  for (std::size_t i = 0; i < len; i++)
    if (static_cast<unsigned char>(s[i]) < 0x20 || s[i] == 0x7f)
      s[i] = '_';
  len = len != 0 ? fitname(s, len) : fmtlit(s, kunknown);
  if (taken(t, {s, len}))
    len = distinct(t, s, len, id);
  auto uid = static_cast<unsigned char>(id);
  std::memcpy(t->names[uid], s, len);
  t->namelen[uid] = static_cast<unsigned char>(len);
  t->named[t->nnamed++] = uid;
  return {t->names[uid], len};
}

std::int64_t clamp100(std::int64_t v) {
  return std::min<std::int64_t>(v, 100);
}

struct row {
  int id;
  std::string_view name;
  bool prefail;
  std::int64_t value; // VALUE and WORST, 0..100
  std::int64_t thresh;
  std::int64_t raw;
};

// The widths of smartctl's columns.
constexpr std::size_t kidwidth = 3, ktypewidth = 10, kupdwidth = 9,
                      kfailwidth = 12, kvalwidth = 3;

// The row in smartctl's layout, as its "%3d %-23s 0x%04x   %03d   %03d
// %03d    %-10s%-9s%-12s%s" would make it; printf's start-up alone would
// cost more than the rest of a run. A row fails as smartctl judges one:
// VALUE at or below a THRESH above 0.
std::size_t fmtatarow(atatable *t, char *dst, const row &r) {
  bool failing = r.thresh > 0 && r.value <= r.thresh;
  t->found->failing = t->found->failing || (failing && r.prefail);
  t->found->marginal = t->found->marginal || failing;
  auto id = static_cast<std::uint64_t>(r.id);
  auto value = static_cast<std::uint64_t>(r.value);
  char *p = dst;
  p += fmtpad(p, "", kidwidth - ndigits(id));
  p += fmtu(p, id);
  p += fmtlit(p, " ");
  p += fmtpad(p, r.name, kwidthname + 1);
  p += fmtlit(p, r.prefail ? "0x0003   " : "0x0002   ");
  p += fmt0(p, value, kvalwidth);
  p += fmtlit(p, "   ");
  p += fmt0(p, value, kvalwidth);
  p += fmtlit(p, "   ");
  p += fmt0(p, static_cast<std::uint64_t>(r.thresh), kvalwidth);
  p += fmtlit(p, "    ");
  p += fmtpad(p, r.prefail ? "Pre-fail" : "Old_age", ktypewidth);
  p += fmtpad(p, "Always", kupdwidth);
  p += fmtpad(p, failing ? "FAILING_NOW" : "    -", kfailwidth);
  p += fmtu(p, static_cast<std::uint64_t>(r.raw));
  *p++ = '\n';
  return static_cast<std::size_t>(p - dst);
}

constexpr std::size_t indexof(kind k) {
  std::size_t i = 0;
  while (i < std::size(knvmelines) && knvmelines[i].k != k)
    i++;
  return i;
}
static_assert(indexof(kspare) < std::size(knvmelines),
              "no Available Spare line");

// The Available Spare row, made once its threshold is known. The drive
// warns when its spare is below the threshold, and an ATA attribute fails
// at its THRESH: so THRESH is one less. A threshold above 100% is none: the
// values past 100 are reserved, and a drive that reports one has set no
// point at which its spare fails.
std::size_t fmtspare(atatable *t, char *dst) {
  constexpr const known &spare = knvmelines[indexof(kspare)];
  std::int64_t thresh =
      t->sparethresh < 1 || t->sparethresh > 100 ? 0 : t->sparethresh - 1;
  t->sparewaits = false;
  return fmtatarow(t, dst,
                   {spare.id, spare.name, true, clamp100(t->spare),
                    clamp100(thresh), t->spare});
}

// Critical Warning is the drive's own verdict. It reads as a Pre-fail
// attribute whose VALUE of 100 drops to 0, below this THRESH, once any
// warning bit is set, so that a consumer that judges VALUE against THRESH,
// as smartctl does, sees it fail.
constexpr std::int64_t kwarnthresh = 10;

// The life left at which a worn drive fails, as an ATA SSD's remaining-life
// attribute does: 1% or less, once 99% of its rated life is used.
constexpr std::int64_t kwearthresh = 1;

std::int64_t downfrom100(std::int64_t v) {
  return v >= 100 ? 0 : 100 - v;
}

// A temperature as smartctl prints one: whole degrees (their digits
// grouped as the value reader reads commas), then the line's end or a blank
// before the unit. smartctl prints '-' for a drive that gives none, and a
// negative reading or a fraction is no temperature that an ATA attribute
// can hold: a row of 0 degrees would be a false one.
bool isdegrees(std::string_view text) {
  const char *p = skipws(text.data(), text.data() + text.size());
  std::string_view v(p,
                     static_cast<std::size_t>(text.data() + text.size() - p));
  std::size_t n = v.find_first_not_of("0123456789,");
  if (v.empty() || v[0] < '0' || v[0] > '9')
    return false;
  return n == std::string_view::npos || v[n] == ' ' || v[n] == '\t';
}

} // namespace

void atainit(atatable *t, findings *found) {
  std::memset(t, 0, sizeof *t);
  t->sparethresh = -1;
  t->found = found;
}

std::size_t fmtata(atatable *t, char *dst, const char *src, std::size_t namelen,
                   std::string_view text, std::int64_t val) {
  const known *k = lookup(src, namelen);
  if (k != nullptr && t->used[k->id])
    k = nullptr;
  int id = k != nullptr ? k->id : freeid(t);
  if (id == 0) {
    t->found->dropped++;
    return 0;
  }
  t->used[id] = true;
  // Its ID stays its own, unused.
  if (k != nullptr && k->k == kdegrees && !isdegrees(text))
    return 0;
  row r{id, {}, false, 100, 0, val};
  r.name = k != nullptr ? k->name : nameother(t, id, src, namelen);
  std::size_t n = 0;
  switch (k != nullptr ? k->k : kplain) {
  case kplain:
    break;
  case kwarn:
    r.prefail = true;
    r.value = val != 0 ? 0 : 100;
    r.thresh = kwarnthresh;
    break;
  case kspare:
    t->spare = val;
    t->sparewaits = true;
    return t->sparethresh >= 0 ? fmtspare(t, dst) : 0;
  case kthresh:
    t->sparethresh = val;
    if (t->sparewaits)
      n = fmtspare(t, dst);
    break;
  case kdegrees:
  case kerrors:
    r.value = downfrom100(val);
    break;
  case kwear:
    r.value = downfrom100(val);
    r.thresh = kwearthresh;
    break;
  case kunits:
    r.raw = val > INT64_MAX / 1000 ? INT64_MAX : val * 1000;
    break;
  }
  return n + fmtatarow(t, dst + n, r);
}

std::size_t fmtataend(atatable *t, char *dst) {
  return t->sparewaits ? fmtspare(t, dst) : 0;
}
