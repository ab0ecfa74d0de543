// An independent reading of a report, and the rows printf would make of it,
// written plainly and apart from the library, for the unit tests and the
// fuzz targets to hold the library's answers against.
#pragma once

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace ref {

constexpr std::int64_t kmax = INT64_MAX;

// The leading hexadecimal digits of s, as digit values.
inline std::string hexdigs(std::string_view s) {
  std::string digs;
  for (char c : s) {
    if (c >= '0' && c <= '9')
      digs += static_cast<char>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digs += static_cast<char>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digs += static_cast<char>(c - 'A' + 10);
    else
      break;
  }
  return digs;
}

// The leading decimal digits of s, commas among them dropped, as values.
inline std::string decdigs(std::string_view s) {
  std::string digs;
  for (char c : s) {
    if (c == ',')
      continue;
    if (c < '0' || c > '9')
      break;
    digs += static_cast<char>(c - '0');
  }
  return digs;
}

// The number at the start of s after blanks: hexadecimal after "0x", else
// decimal digits among which commas are ignored; saturated at kmax.
inline std::int64_t num(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
    i++;
  s.remove_prefix(i);
  bool hex = s.size() >= 2 && s[0] == '0' && s[1] == 'x';
  std::string digs = hex ? hexdigs(s.substr(2)) : decdigs(s);
  // Counting the significant digits decides saturation without arithmetic
  // that could overflow: 16 hex or 19 decimal digits always fit in 64 bits.
  std::size_t lead = digs.find_first_not_of('\0');
  if (lead == std::string::npos)
    return 0;
  digs.erase(0, lead);
  if (digs.size() > (hex ? 16u : 19u))
    return kmax;
  std::uint64_t base = hex ? 16 : 10;
  std::uint64_t v =
      std::accumulate(digs.begin(), digs.end(), std::uint64_t{0},
                      [base](std::uint64_t a, char d) {
                        return a * base + static_cast<std::uint64_t>(d);
                      });
  return v > static_cast<std::uint64_t>(kmax) ? kmax
                                              : static_cast<std::int64_t>(v);
}

// s with its spaces and dots made underscores, as a name is made.
inline std::string unders(std::string s) {
  std::replace_if(
      s.begin(), s.end(), [](char c) { return c == ' ' || c == '.'; }, '_');
  return s;
}

// The attribute name of a line: before the first colon, 255 bytes at most,
// spaces and dots made underscores.
inline std::string name(std::string_view line) {
  return unders(std::string(line.substr(0, line.find(':')).substr(0, 255)));
}

// A line's text as the reader gives it: up to the first NUL, without
// trailing spaces.
inline std::string_view text(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  while (!line.empty() && line.back() == ' ')
    line.remove_suffix(1);
  return line;
}

// The report's lines: split at newlines, with a last line that lacks one.
inline std::vector<std::string_view> lines(std::string_view in) {
  std::vector<std::string_view> out;
  while (!in.empty()) {
    std::size_t nl = in.find('\n');
    if (nl == std::string_view::npos) {
      out.push_back(in);
      break;
    }
    out.push_back(in.substr(0, nl));
    in.remove_prefix(nl + 1);
  }
  return out;
}

struct attr {
  std::string name;
  std::int64_t val;
};

// The attributes of the report's health section, in order.
inline std::vector<attr> attrs(std::string_view in) {
  std::vector<attr> out;
  bool insec = false;
  for (std::string_view raw : lines(in)) {
    std::string_view t = text(raw);
    if (t.starts_with("SMART/Health Information")) {
      insec = true;
      continue;
    }
    if (!insec)
      continue;
    if (t.empty())
      break;
    std::size_t colon = t.find(':');
    if (colon != std::string_view::npos)
      out.push_back({name(t), num(t.substr(colon + 1))});
  }
  return out;
}

// The row numbered num for name and val >= 0 as printf makes it, after the
// value's own successive divisions.
inline std::string row(std::int64_t num, const std::string &name,
                       std::int64_t val) {
  auto v = static_cast<double>(val);
  std::int64_t div = 1;
  int ex = 0;
  while (v > 100.0) {
    v /= 10.0;
    div *= 10;
    ex++;
  }
  char want[512];
  if (div <= 1)
    std::snprintf(want, sizeof want,
                  "%" PRId64 " %s 0x0 %.2f %i 0 - - - %" PRId64 "\n", num,
                  name.c_str(), v, static_cast<int>(v), val);
  else if (ex <= 3)
    std::snprintf(want, sizeof want,
                  "%" PRId64 " %s_(/%i) 0x0 %.2f %i 0 - - - %" PRId64 "\n", num,
                  name.c_str(), static_cast<int>(div), v, static_cast<int>(v),
                  val);
  else
    std::snprintf(want, sizeof want,
                  "%" PRId64 " %s_(/1e%i) 0x0 %.2f %i 0 - - - %" PRId64 "\n",
                  num, name.c_str(), ex, v, static_cast<int>(v), val);
  return want;
}

// The whole table of a report: the header, then a row per attribute.
inline std::string table(std::string_view report) {
  std::string out = "ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED "
                    "WHEN_FAILED RAW_VALUE\n";
  std::int64_t num = 0;
  for (const attr &a : attrs(report))
    out += row(++num, a.name, a.val);
  return out;
}

} // namespace ref
