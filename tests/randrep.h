// Random reports made of the pieces that real reports and broken ones hold,
// for the tests that hold the conversion against the reading in ref.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

// n bytes drawn from alpha, which ends in a NUL that is never drawn.
template <class rng_t, std::size_t k>
std::string randtext(rng_t &rng, std::size_t n, const char (&alpha)[k]) {
  std::string s;
  for (std::size_t i = 0; i < n; i++)
    s += alpha[rng() % (k - 1)];
  return s;
}

// The four thermal lines, or none, as a smartctl release prints them: the
// development head each sensor's count and time together, all four where
// any is not 0; the earlier ones both counts first, each line only where it
// is not 0.
inline std::string thermal(std::mt19937 &rng) {
  static const char *const names[] = {
      "Thermal Temp. 1 Transition Count:   ",
      "Thermal Temp. 2 Transition Count:   ",
      "Thermal Temp. 1 Total Time:         ",
      "Thermal Temp. 2 Total Time:         ",
  };
  static const std::size_t headorder[] = {0, 2, 1, 3},
                           oldorder[] = {0, 1, 2, 3};
  std::mt19937::result_type v[4];
  std::generate(std::begin(v), std::end(v),
                [&rng] { return rng() % 2 == 0 ? 0 : rng() % 100000; });
  bool head = rng() % 2 == 0;
  bool any = v[0] != 0 || v[1] != 0 || v[2] != 0 || v[3] != 0;
  const std::size_t *order = head ? headorder : oldorder;
  std::string out;
  for (std::size_t k = 0; k < 4; k++)
    if (head ? any : v[order[k]] != 0)
      out += names[order[k]] + std::to_string(v[order[k]]) + "\n";
  return out;
}

// The self-test and error logs, or pieces of them, as smartctl prints them
// after the section and as they could be broken: rows of every result and
// status, some out of their columns, and the lines that end a log.
inline std::string randlogs(std::mt19937 &rng) {
  static const char *const heads[] = {
      "Self-test Log (NVMe Log 0x06)\n",
      "Self-test Log (NVMe Log 0x06, NSID 0xffffffff)\n",
      "Self-test status: No self-test in progress\n",
      "Error Information (NVMe Log 0x01, 16 of 64 entries)\n",
      "Error Information (NVMe Log 0x01) not supported\n",
      "Num   ErrCount  SQId   CmdId  Status  PELoc          LBA  NSID    VS\n",
      "No Self-tests Logged\n",
      "  - [2 unused entries]\n",
      "\n",
      "   \n",
  };
  static const char *const descs[] = {"Short", "Extended", "Vendor specific",
                                      "Extended x", ""};
  static const char *const results[] = {
      "Completed without error",           "Aborted: Self-test command",
      "Aborted: Controller Reset",         "Aborted: Namespace removed",
      "Aborted: Format NVM command",       "Fatal or unknown test error",
      "Completed: unknown failed segment", "Completed: failed segments",
      "Aborted: unknown reason",           "Aborted: sanitize operation",
      "Completed: failed segment",         ""};
  static const char *const statuses[] = {"0x0004", "0x0502", "-",      "0x0000",
                                         "0x0001", "0x4004", "0x021a", "0x0302",
                                         "0x05",   "0xzz02", "0x1234"};
  // Mostly after the empty line that ends the section, and a heading.
  std::string out = rng() % 10 < 7 ? "\n" : "";
  if (rng() % 10 < 8)
    out += heads[rng() % 2 == 0 ? rng() % 2 : 3];
  for (int n = static_cast<int>(rng() % 12); n > 0; n--) {
    char row[200];
    switch (rng() % 5) {
    case 0:
      out += heads[rng() % std::size(heads)];
      break;
    case 1:
    case 4:
      std::snprintf(row, sizeof row, "%2u%s%-17s %-33s %14u\n",
                    static_cast<unsigned>(rng() % 21),
                    rng() % 8 == 0 ? "  " : "   ",
                    descs[rng() % std::size(descs)],
                    results[rng() % std::size(results)], 1210U);
      out += row;
      break;
    case 2:
      std::snprintf(row, sizeof row, "%3u %10u %5s %7s %7s %6s %12s %5s %5s\n",
                    static_cast<unsigned>(rng() % 16),
                    static_cast<unsigned>(rng() % 100), "1", "0x0045",
                    statuses[rng() % std::size(statuses)], "-", "123", "1",
                    "-");
      out += row;
      break;
    case 3:
      std::snprintf(row, sizeof row, "0x%04x\n",
                    static_cast<unsigned>(rng() % 0x10000));
      out += std::string(rng() % 30, ' ') + row;
      break;
    }
  }
  return out;
}

// A report of up to maxlines lines after its marker, which is 7.3's or that
// of 7.5 and later, and at times the thermal lines among them. A blank
// line, which ends the section, comes every few lines; without blanks the
// section runs to the report's end, so that a large report is read through.
inline std::string randreport(std::mt19937 &rng, int maxlines,
                              bool blanks = true) {
  static const char *const pieces[] = {
      "SMART/Health Information (NVMe Log 0x02)",
      "SMART/Health Information (NVMe Log 0x02, NSID 0xffffffff)",
      "SMART/Health Information",
      "SMART/Health Info",
      " SMART/Health Information",
      "Data Units Read",
      "Warning  Comp. Temperature Time",
      "a.b",
      ":",
      ":",
      ":",
      "    ",
      " ",
      "\t",
      "\r",
      "0x",
      "0X",
      "1,229",
      "12,345,678",
      "4096",
      "9223372036854775807",
      "99999999999999999999",
      "2147483648",
      "1.600.321",
      "[629 MB]",
      " Celsius",
      "%",
      "-5",
      "ffff",
      ",",
      "",
      "Power On Hours",
      "Temperature Celsius",
      "Unknown Attribute",
      "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4",
      "\xe2\x82\xac",
      "\x01",
  };
  std::uniform_int_distribution<int> npieces(0, 6), nlines(0, maxlines);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> pct(0, 99);
  std::string r;
  int head = pct(rng);
  if (head < 50)
    r += "smartctl 7.3\n\nSMART/Health Information (NVMe Log 0x02)\n";
  else if (head < 65)
    r += "smartctl 7.5\n\nSMART/Health Information (NVMe Log 0x02, NSID "
         "0xffffffff)\n";
  else if (head < 80)
    r += "smartctl 7.5\n\nSMART/Health Information (NVMe Log 0x02, NSID "
         "0x1)\n";
  int n = nlines(rng);
  // The line before which the thermal lines come, if any.
  int thermalat = n > 0 && pct(rng) < 20
                      ? 1 + static_cast<int>(rng() % static_cast<unsigned>(n))
                      : 0;
  for (int l = n; l > 0; l--) {
    if (l == thermalat)
      r += thermal(rng);
    std::size_t start = r.size();
    int k = npieces(rng);
    for (int p = 0; p < k; p++)
      r += pieces[pick(rng)];
    if (!blanks && r.find_first_not_of(' ', start) == std::string::npos)
      r += 'x';
    int odd = pct(rng);
    if (odd < 3)
      r += std::string(static_cast<std::size_t>(pct(rng)) * 40, 'n');
    else if (odd < 5)
      r += '\0';
    if (pct(rng) < 97)
      r += '\n';
  }
  if (pct(rng) < 30)
    r += randlogs(rng);
  return r;
}

// A report whose lines are long runs of the bytes that a shortened line
// must keep or may drop: blanks, zeros, commas, digits, colons, NULs.
inline std::string longreport(std::mt19937 &rng) {
  using namespace std::literals;
  static const std::string_view runs[] = {" "sv,  "\t"sv,
                                          "0"sv,  ","sv,
                                          "9"sv,  "1"sv,
                                          "n"sv,  ":"sv,
                                          "0x"sv, "f"sv,
                                          "x"sv,  "\0"sv,
                                          "\r"sv, "SMART/Health Information"sv};
  std::string r = "SMART/Health Information\n";
  for (int l = static_cast<int>(rng() % 8); l > 0; l--) {
    for (int k = static_cast<int>(rng() % 6); k > 0; k--) {
      std::string_view run = runs[rng() % std::size(runs)];
      for (std::size_t n = rng() % 4 == 0 ? rng() % 400 : 1; n > 0; n--)
        r += run;
    }
    r += '\n';
  }
  return r;
}
