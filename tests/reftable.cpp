// Prints what the independent reading in ref.h says tolvane must print for
// the report in FILE: the default table, or the ATA view with --ata. Given
// smartctl's exit STATUS and tolvane's DEVICE argument, it also writes what
// tolvane must write on standard error, and exits with the status tolvane
// must exit with; its own failures say so on standard error, where tolvane
// has nothing like them.
//
// usage: reftable [--ata] FILE [STATUS DEVICE]

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ref.h"

namespace {

// Whether a line of the report starts a health section, wherever it is.
bool hassection(std::string_view report) {
  const std::vector<std::string_view> ls = ref::lines(report);
  return std::any_of(ls.begin(), ls.end(), [](std::string_view l) {
    return ref::text(l).starts_with("SMART/Health Information");
  });
}

// Whether a line of the report opens a part of smartctl's.
bool hasstart(std::string_view report) {
  const std::vector<std::string_view> ls = ref::lines(report);
  return std::any_of(ls.begin(), ls.end(), [](std::string_view l) {
    return ref::text(l).starts_with("=== START OF");
  });
}

// What the default view says of a report in which smartctl read nothing:
// the lines after its banner, at most 10 and 4096 bytes of them; empty
// where there are none.
std::string msglines(std::string_view report) {
  const std::vector<std::string_view> ls = ref::lines(report);
  auto empty = [](std::string_view l) { return ref::text(l).empty(); };
  // Without an empty line there is no banner to leave out.
  auto from = std::find_if(ls.begin(), ls.end(), empty);
  if (from == ls.end())
    from = ls.begin();
  std::string out;
  std::size_t n = 0, len = 0;
  for (auto l = from; l != ls.end() && n < 10 && len < 4096; ++l) {
    std::string_view t = ref::text(*l);
    if (t.empty())
      continue;
    t = t.substr(0, 4096 - len - 1);
    // A line cut to nothing would be an empty one.
    if (t.empty())
      break;
    out += "tolvane: smartctl: " + std::string(t) + "\n";
    len += t.size() + 1;
    n++;
  }
  return out;
}

struct want {
  std::string out, err;
  int status;
};

// The default view: the table; and for a report without a section, why,
// with status 1 where smartctl's status says it could not read the device.
want deftable(std::string_view report, int st, const std::string &dev) {
  want w{ref::table(report), "", 0};
  if (hassection(report))
    return w;
  std::string msg = msglines(report);
  if ((st & 7) != 0) {
    w.err = !msg.empty()
                ? msg
                : "tolvane: smartctl: exit status " + std::to_string(st) + "\n";
    w.status = 1;
  } else if (!hasstart(report) && !msg.empty()) {
    w.err = msg;
  } else {
    w.err =
        "tolvane: " + dev + ": no NVMe health section in smartctl's report\n";
  }
  return w;
}

// The ATA view: smartctl's status, with 32 for a failing row where
// smartctl's health check passed, 16 for a failing Pre-fail row where it
// failed, 128 for a failed self-test that counts and 64 for an error of the
// drive's in its error log.
want atatable(std::string_view report, int st) {
  ref::ata::result r = ref::ata::table(report);
  int bits = r.health == "PASSED" && r.marginal   ? 32
             : r.health == "FAILED!" && r.failing ? 16
                                                  : 0;
  if (r.failedtest)
    bits += 128;
  if (r.deverror)
    bits += 64;
  want w{r.table, "", st | bits};
  if (r.dropped != 0)
    w.err = "tolvane: the ATA table has no ID left for " +
            std::to_string(r.dropped) + " more lines\n";
  return w;
}

bool put(const std::string &s, std::FILE *f) {
  return std::fwrite(s.data(), 1, s.size(), f) == s.size() &&
         std::fflush(f) == 0;
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool ata = !args.empty() && args[0] == "--ata";
  if (ata)
    args.erase(args.begin());
  int st = 0;
  if (args.size() == 3) {
    const std::string &s = args[1];
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), st);
    if (ec != std::errc() || end != s.data() + s.size() || st < 0)
      args.clear();
  }
  if (args.size() != 1 && args.size() != 3) {
    std::fputs("usage: reftable [--ata] FILE [STATUS DEVICE]\n", stderr);
    return 2;
  }
  std::ifstream in(args[0], std::ios::binary);
  std::string report((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
  if (in.bad() || !in.is_open()) {
    std::perror(("reftable: " + args[0]).c_str());
    return 1;
  }
  bool told = args.size() == 3;
  // A message names a device quoted, as the caller gave it.
  std::string dev = told ? "'" + args[2] + "'" : "";
  // A report on standard input comes with no status of smartctl's.
  if (dev == "'-'") {
    dev = "standard input";
    st = 0;
  }
  want w = ata ? atatable(report, st) : deftable(report, st, dev);
  if (!put(w.out, stdout))
    return 1;
  if (!told)
    return 0;
  return put(w.err, stderr) ? w.status : 1;
}
