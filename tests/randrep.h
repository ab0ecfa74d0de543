// Random reports made of the pieces that real reports and broken ones hold,
// for the tests that hold the conversion against the reading in ref.h.
#pragma once

#include <cstddef>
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

// A report of up to maxlines lines after its marker. A blank line, which
// ends the section, comes every few lines; without blanks the section runs
// to the report's end, so that a large report is read through.
inline std::string randreport(std::mt19937 &rng, int maxlines,
                              bool blanks = true) {
  static const char *const pieces[] = {
      "SMART/Health Information (NVMe Log 0x02)",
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
  if (pct(rng) < 80)
    r += "smartctl 7.3\n\nSMART/Health Information (NVMe Log 0x02)\n";
  for (int l = nlines(rng); l > 0; l--) {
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
