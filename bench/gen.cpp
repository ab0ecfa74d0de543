// Writes a smartctl -A report whose health section holds a given number of
// attribute lines, shaped like the ones real drives print: names padded to a
// column, digit groups, bracketed units, hex, temperatures and percentages.
// The same arguments always give the same bytes.
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kusage[] = "usage: gen LINES SEED FILE\n";

// How a name's value is printed.
enum vkind { khex, kcels, kpct, kunits, kcount };

struct attr {
  const char *name;
  vkind kind;
};

constexpr attr kattrs[] = {
    {"Critical Warning", khex},
    {"Temperature", kcels},
    {"Available Spare", kpct},
    {"Available Spare Threshold", kpct},
    {"Percentage Used", kpct},
    {"Data Units Read", kunits},
    {"Data Units Written", kunits},
    {"Host Read Commands", kcount},
    {"Host Write Commands", kcount},
    {"Controller Busy Time", kcount},
    {"Power Cycles", kcount},
    {"Power On Hours", kcount},
    {"Unsafe Shutdowns", kcount},
    {"Media and Data Integrity Errors", kcount},
    {"Error Information Log Entries", kcount},
    {"Warning  Comp. Temperature Time", kcount},
    {"Critical Comp. Temperature Time", kcount},
    {"Temperature Sensor 1", kcels},
    {"Temperature Sensor 2", kcels},
    {"Thermal Temp. 1 Transition Count", kcount},
    {"Thermal Temp. 1 Total Time", kcount},
};
constexpr std::size_t knattrs = sizeof kattrs / sizeof kattrs[0];

// The column where smartctl starts the values.
constexpr int kvalcol = 36;

// splitmix64: small, fast, and the same on every machine.
std::uint64_t next(std::uint64_t *s) {
  std::uint64_t z = (*s += 0x9e3779b97f4a7c15);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

// A count of any size from 0 to 2^63 - 1, small ones as often as large, as
// drives report both.
std::uint64_t count(std::uint64_t *s) {
  unsigned bits = static_cast<unsigned>(next(s) % 64);
  return bits == 0 ? 0 : next(s) >> (64 - bits);
}

// Prints u with a comma between groups of three digits, as the C locale has
// smartctl do.
void putgroups(std::FILE *f, std::uint64_t u) {
  char tmp[32];
  int n = std::snprintf(tmp, sizeof tmp, "%" PRIu64, u);
  for (int i = 0; i < n; i++) {
    if (i > 0 && (n - i) % 3 == 0)
      std::fputc(',', f);
    std::fputc(tmp[i], f);
  }
}

void putunits(std::FILE *f, std::uint64_t u) {
  static const char *const units[] = {"B", "kB", "MB", "GB", "TB", "PB"};
  // smartctl counts data units of 512,000 bytes.
  double b = static_cast<double>(u) * 512000.0;
  std::size_t k = 0;
  while (b >= 1000.0 && k + 1 < sizeof units / sizeof units[0]) {
    b /= 1000.0;
    k++;
  }
  std::fprintf(f, " [%.1f %s]", b, units[k]);
}

void putline(std::FILE *f, std::uint64_t *s, std::uint64_t i) {
  const attr &a = kattrs[next(s) % knattrs];
  int n = std::fprintf(f, "%s", a.name);
  // Every few lines a numbered name, so that names are not all alike.
  if (i % 7 == 3)
    n += std::fprintf(f, " %" PRIu64, i);
  std::fputc(':', f);
  n++;
  std::fprintf(f, "%*s", n < kvalcol ? kvalcol - n : 1, "");
  switch (a.kind) {
  case khex:
    std::fprintf(f, "0x%02x", static_cast<unsigned>(next(s) % 256));
    break;
  case kcels:
    std::fprintf(f, "%u Celsius", static_cast<unsigned>(next(s) % 90));
    break;
  case kpct:
    std::fprintf(f, "%u%%", static_cast<unsigned>(next(s) % 101));
    break;
  case kunits: {
    std::uint64_t u = count(s) >> 20;
    putgroups(f, u);
    putunits(f, u);
    break;
  }
  case kcount:
    putgroups(f, count(s));
    break;
  }
  std::fputc('\n', f);
}

bool parse(const char *s, std::uint64_t *v) {
  char *end = nullptr;
  errno = 0;
  *v = std::strtoull(s, &end, 10);
  return *s != '\0' && *end == '\0' && errno == 0;
}

} // namespace

int main(int argc, char *argv[]) {
  std::uint64_t lines = 0, seed = 0;
  if (argc != 4 || !parse(argv[1], &lines) || !parse(argv[2], &seed)) {
    std::fputs(kusage, stderr);
    return 2;
  }
  std::FILE *f = std::fopen(argv[3], "w");
  if (f == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  static char buf[1 << 16];
  std::setvbuf(f, buf, _IOFBF, sizeof buf);
  std::fputs("smartctl 7.3 (local build)\n\n"
             "=== START OF SMART DATA SECTION ===\n"
             "SMART/Health Information (NVMe Log 0x02)\n",
             f);
  std::uint64_t s = seed;
  for (std::uint64_t i = 0; i < lines; i++)
    putline(f, &s, i);
  std::fputc('\n', f);
  if (std::ferror(f) != 0 || std::fclose(f) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
