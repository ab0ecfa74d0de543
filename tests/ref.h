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
#include <utility>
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

// The digits, as values, of a number at the start of s grouped as another
// locale groups it: 1 to 3 digits, the first not 0, then one or more
// groups of exactly 3, each after the same separator; empty for any other.
inline std::string groupdigs(std::string_view s) {
  auto digits = [](std::string_view t) {
    std::size_t k = 0;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9')
      k++;
    return k;
  };
  std::size_t first = digits(s);
  if (first == 0 || first > 3 || s[0] == '0')
    return {};
  std::string out(s.substr(0, first));
  s.remove_prefix(first);
  std::string_view sep;
  for (std::string_view c :
       {".", " ", "'", "\xc2\xa0", "\xe2\x80\xaf", "\xe2\x80\x99", "\xd9\xac"})
    if (s.starts_with(c))
      sep = c;
  while (!sep.empty() && s.starts_with(sep)) {
    std::string_view after = s.substr(sep.size());
    std::size_t n = digits(after);
    if (n == 0)
      break;
    if (n != 3)
      return {};
    out += after.substr(0, 3);
    s = after.substr(3);
  }
  if (out.size() == first)
    return {};
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return static_cast<char>(c - '0'); });
  return out;
}

// The number at the start of s after blanks: hexadecimal after "0x", else
// decimal digits among which commas are ignored, or that another locale
// grouped; saturated at kmax.
inline std::int64_t num(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
    i++;
  s.remove_prefix(i);
  bool hex = s.size() >= 2 && s[0] == '0' && s[1] == 'x';
  std::string digs = hex ? hexdigs(s.substr(2)) : groupdigs(s);
  if (!hex && digs.empty())
    digs = decdigs(s);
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

// An attribute line of the report's health section: its text before its
// first colon (255 bytes at most), its value, and the text the value is
// read from.
struct attrline {
  std::string name;
  std::int64_t val;
  std::string text;
};

// The attribute lines of the report's health section, in order.
inline std::vector<attrline> attrlines(std::string_view in) {
  std::vector<attrline> out;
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
      out.push_back(
          {std::string(t.substr(0, std::min(colon, std::size_t{255}))),
           num(t.substr(colon + 1)), std::string(t.substr(colon + 1))});
  }
  return out;
}

// The attributes of the report's health section, in order.
inline std::vector<attr> attrs(std::string_view in) {
  std::vector<attrline> al = attrlines(in);
  std::vector<attr> out(al.size());
  std::transform(al.begin(), al.end(), out.begin(), [](const attrline &a) {
    return attr{unders(a.name), a.val};
  });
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
  std::int64_t n = 0;
  for (const attr &a : attrs(report))
    out += row(++n, a.name, a.val);
  return out;
}

// The ATA view, read apart from the library: what smartctl prints for an
// ATA disk, the attribute lines of the section as its table.
namespace ata {

struct meaning {
  int id;
  std::string name; // empty: the line's own name, fitted
  std::string kind; // plain, warn, spare, thresh, degrees, wear, errors, units
};

inline const std::vector<std::pair<std::string, meaning>> &known() {
  static const std::vector<std::pair<std::string, meaning>> k = [] {
    std::vector<std::pair<std::string, meaning>> v = {
        {"Temperature", {194, "Temperature_Celsius", "degrees"}},
        {"Available Spare", {232, "Available_Reservd_Space", "spare"}},
        {"Percentage Used", {233, "Media_Wearout_Indicator", "wear"}},
        {"Data Units Read", {242, "Total_LBAs_Read", "units"}},
        {"Data Units Written", {241, "Total_LBAs_Written", "units"}},
        {"Power Cycles", {12, "Power_Cycle_Count", "plain"}},
        {"Power On Hours", {9, "Power_On_Hours", "plain"}},
        {"Unsafe Shutdowns", {192, "Unsafe_Shutdown_Count", "plain"}},
        {"Media and Data Integrity Errors",
         {187, "Reported_Uncorrect", "errors"}},
        {"Critical Warning", {14, "", "warn"}},
        {"Available Spare Threshold", {15, "", "thresh"}},
        {"Host Read Commands", {16, "", "plain"}},
        {"Host Write Commands", {17, "", "plain"}},
        {"Controller Busy Time", {18, "", "plain"}},
        {"Error Information Log Entries", {19, "", "plain"}},
        {"Warning  Comp. Temperature Time", {20, "", "plain"}},
        {"Critical Comp. Temperature Time", {21, "", "plain"}},
    };
    for (int i = 1; i <= 8; i++)
      v.push_back(
          {"Temperature Sensor " + std::to_string(i), {21 + i, "", "degrees"}});
    v.push_back({"Thermal Temp. 1 Transition Count", {30, "", "plain"}});
    v.push_back({"Thermal Temp. 2 Transition Count", {31, "", "plain"}});
    v.push_back({"Thermal Temp. 1 Total Time", {32, "", "plain"}});
    v.push_back({"Thermal Temp. 2 Total Time", {33, "", "plain"}});
    return v;
  }();
  return k;
}

// The IDs smartctl's default table leaves unnamed, but those the known
// lines keep: 14 to 33.
inline std::vector<int> pool() {
  std::vector<int> p;
  for (int i = 34; i <= 255; i++)
    if (i <= 174 || i == 185 || i == 186 || (i >= 210 && i <= 219) ||
        i == 229 || (i >= 234 && i <= 239) || (i >= 243 && i <= 249) ||
        (i >= 251 && i <= 253))
      p.push_back(i);
  return p;
}

// name cut to at most max bytes, but never inside a UTF-8 character: where
// the bytes from the cut on continue one, begun by its first byte at most
// three bytes before the cut, it goes whole. Bytes that are not UTF-8 are
// cut where they fall.
inline std::string cut(std::string name, std::size_t max) {
  if (name.size() <= max)
    return name;
  auto byte = [&name](std::size_t i) {
    return static_cast<unsigned char>(name[i]);
  };
  std::size_t conts = 0; // continuation bytes at and before the cut
  while (conts <= max && (byte(max - conts) & 0xc0) == 0x80)
    conts++;
  if (conts >= 1 && conts <= 3 && conts <= max &&
      (byte(max - conts) & 0xc0) == 0xc0)
    return name.substr(0, max - conts);
  return name.substr(0, max);
}

// A name of at most 23 bytes: the longest word with a short form takes it,
// the last of equal ones first, until it fits; then it is cut.
inline std::string fit(std::string name) {
  static const std::vector<std::pair<std::string, std::string>> shorts = {
      {"Information", "Info"}, {"Temperature", "Temp"}, {"Threshold", "Thresh"},
      {"Transition", "Trans"}, {"Controller", "Ctrl"},  {"Percentage", "Pct"},
      {"Available", "Avail"},  {"Integrity", "Intgr"},  {"Commands", "Cmds"},
      {"Critical", "Crit"},    {"Shutdowns", "Shtdwn"}, {"Thermal", "Thrm"},
      {"Warning", "Warn"},     {"Entries", "Ents"},     {"Written", "Wrtn"},
      {"Command", "Cmd"},      {"Errors", "Errs"},      {"Sensor", "Sens"},
      {"Error", "Err"},        {"Count", "Cnt"},        {"Total", "Tot"},
  };
  while (name.size() > 23) {
    std::vector<std::string> words;
    std::size_t i = 0;
    for (;;) {
      std::size_t j = name.find('_', i);
      words.push_back(name.substr(i, j == std::string::npos ? j : j - i));
      if (j == std::string::npos)
        break;
      i = j + 1;
    }
    int best = -1;
    std::string to;
    for (std::size_t w = 0; w < words.size(); w++)
      for (const auto &s : shorts)
        if (words[w] == s.first &&
            (best < 0 ||
             words[w].size() >= words[static_cast<std::size_t>(best)].size())) {
          best = static_cast<int>(w);
          to = s.second;
        }
    if (best < 0)
      return cut(name, 23);
    words[static_cast<std::size_t>(best)] = to;
    name.clear();
    for (std::size_t w = 0; w < words.size(); w++)
      name += (w != 0 ? "_" : "") + words[w];
  }
  return name;
}

// A row as smartctl's printf makes it; it fails where VALUE is at or below
// a THRESH above 0.
inline std::string row(int id, const std::string &name, bool prefail,
                       std::int64_t value, std::int64_t thresh,
                       std::int64_t raw) {
  char buf[256];
  std::snprintf(
      buf, sizeof buf,
      "%3d %-23s 0x%04x   %03d   %03d   %03d    %-10s%-9s%-12s%" PRId64 "\n",
      id, name.c_str(), prefail ? 3 : 2, static_cast<int>(value),
      static_cast<int>(value), static_cast<int>(thresh),
      prefail ? "Pre-fail" : "Old_age", "Always",
      thresh > 0 && value <= thresh ? "FAILING_NOW" : "    -", raw);
  return buf;
}

// The names of the known lines' rows.
inline std::vector<std::string> knownnames() {
  std::vector<std::string> v(known().size());
  std::transform(known().begin(), known().end(), v.begin(), [](const auto &k) {
    return k.second.name.empty() ? fit(unders(k.first)) : k.second.name;
  });
  return v;
}

// The name of a row for another line: its name with blanks and control
// bytes as underscores, Unknown_Attribute when empty, fitted; and where
// that is a known line's or an earlier row's, its ID after an underscore,
// then a count too, until it is no other row's.
inline std::string othername(const std::string &text, int id,
                             std::vector<std::string> *names) {
  std::string n = unders(text);
  std::replace_if(
      n.begin(), n.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; },
      '_');
  n = n.empty() ? "Unknown_Attribute" : fit(n);
  auto has = [names](const std::string &s) {
    return std::find(names->begin(), names->end(), s) != names->end();
  };
  std::string base = n;
  for (int k = 1; has(n); k++) {
    // Appended piece by piece: g++ 12 warns, wrongly, of "_" + a string.
    std::string suffix = "_";
    suffix += std::to_string(id);
    if (k > 1) {
      suffix += '_';
      suffix += std::to_string(k);
    }
    n = cut(base, 23 - suffix.size()) + suffix;
  }
  names->push_back(n);
  return n;
}

struct result {
  std::string table;    // everything printed
  std::size_t rows;     // where in it the rows begin, after the header
  std::size_t end;      // and where their empty line ends
  bool section;         // the report has a health section
  std::string health;   // the result of smartctl's health check before it
  bool failing;         // a Pre-fail row is FAILING_NOW
  bool marginal;        // a row is FAILING_NOW
  std::int64_t dropped; // lines without an ID left
  bool failedtest;      // the self-test log holds a failure that counts
  bool deverror;        // the error log holds an error of the drive's
};

inline const std::string &header() {
  static const std::string h =
      "ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH TYPE      "
      "UPDATED  WHEN_FAILED RAW_VALUE\n";
  return h;
}

// The rows of the section's attribute lines.
inline void rows(std::string_view report, result *r) {
  std::vector<bool> used(256);
  std::vector<std::string> names = knownnames();
  std::vector<int> free = pool();
  std::size_t next = 0;
  bool held = false;
  std::int64_t spare = 0, thresh = -1;
  auto add = [r](int id, const std::string &name, bool prefail,
                 std::int64_t value, std::int64_t th, std::int64_t raw) {
    r->table += row(id, name, prefail, value, th, raw);
    r->failing = r->failing || (prefail && th > 0 && value <= th);
    r->marginal = r->marginal || (th > 0 && value <= th);
  };
  auto sparerow = [&] {
    // The spare fails below its threshold, a row at its THRESH: one less.
    // 101% to 255% are reserved: no threshold.
    std::int64_t t = thresh <= 0 || thresh > 100 ? 0 : thresh - 1;
    held = false;
    add(232, "Available_Reservd_Space", true,
        std::min<std::int64_t>(spare, 100), std::min<std::int64_t>(t, 100),
        spare);
  };
  for (const attrline &line : attrlines(report)) {
    const std::string &nametext = line.name;
    std::int64_t val = line.val;
    const meaning *m = nullptr;
    for (const auto &k : known())
      if (k.first == nametext && !used[static_cast<std::size_t>(k.second.id)])
        m = &k.second; // cppcheck-suppress useStlAlgorithm
    int id = 0;
    if (m != nullptr) {
      id = m->id;
    } else {
      while (next < free.size() && used[static_cast<std::size_t>(free[next])])
        next++;
      if (next == free.size()) {
        r->dropped++;
        continue;
      }
      id = free[next];
    }
    used[static_cast<std::size_t>(id)] = true;
    std::string ataname = m == nullptr      ? othername(nametext, id, &names)
                          : m->name.empty() ? fit(unders(nametext))
                                            : m->name;
    std::string kind = m != nullptr ? m->kind : "plain";
    // A temperature smartctl gives as '-', or one below 0 or with a
    // fraction, has no row.
    if (kind == "degrees") {
      std::string_view t = line.text;
      t.remove_prefix(std::min(t.find_first_not_of(" \t"), t.size()));
      std::size_t digits = 0;
      while (digits < t.size() &&
             ((t[digits] >= '0' && t[digits] <= '9') || t[digits] == ','))
        digits++;
      if (digits == 0 || t[0] == ',' ||
          (digits < t.size() && t[digits] != ' ' && t[digits] != '\t'))
        continue;
    }
    if (kind == "spare") {
      spare = val;
      held = true;
      if (thresh >= 0)
        sparerow();
      continue;
    }
    if (kind == "thresh") {
      thresh = val;
      if (held)
        sparerow();
    }
    std::int64_t rawv = val;
    if (kind == "units")
      rawv = val > kmax / 1000 ? kmax : val * 1000;
    if (kind == "warn")
      add(id, ataname, true, val != 0 ? 0 : 100, 10, rawv);
    else if (kind == "degrees" || kind == "errors")
      add(id, ataname, false, std::max<std::int64_t>(0, 100 - val), 0, rawv);
    else if (kind == "wear")
      add(id, ataname, false, std::max<std::int64_t>(0, 100 - val), 1, rawv);
    else
      add(id, ataname, false, 100, 0, rawv);
  }
  if (held)
    sparerow();
}

// The lines before the section, as smartctl prints them for an ATA disk:
// its data section starts with its own line, where an NVMe drive's starts
// with another or none at all, and in the information section the model
// has the name of the ATA line.
inline std::string before(std::string_view report) {
  const std::string read = "=== START OF READ SMART DATA SECTION ===";
  std::string out;
  bool info = false, started = false;
  for (std::string_view raw : lines(report)) {
    if (raw == "=== START OF SMART DATA SECTION ===")
      out += read;
    else if (info && raw.starts_with("Model Number:"))
      out += "Device Model:" + std::string(raw.substr(13));
    else
      out += raw;
    out += '\n';
    if (raw.starts_with("=== START OF")) {
      info = raw == "=== START OF INFORMATION SECTION ===";
      started = started || raw == read ||
                raw == "=== START OF SMART DATA SECTION ===";
    } else if (text(raw).empty()) {
      info = false;
    }
  }
  if (!started)
    out += read + '\n';
  return out;
}

// What follows the section's empty line, as it is; nothing where the
// section runs to the end.
inline std::string_view after(std::string_view fromsection) {
  std::size_t at = 0;
  bool first = true;
  for (std::string_view raw : lines(fromsection)) {
    at += raw.size() + 1;
    if (!first && text(raw).empty())
      return fromsection.substr(std::min(at, fromsection.size()));
    first = false;
  }
  return {};
}

// What the self-test and error logs that smartctl printed say, read as
// smartctl reads an ATA disk's, from the lines that pass as they are: each
// by its first 256 bytes, all the program keeps of a line. A log starts at
// its heading and ends at a line of blanks.
//
// The self-test log is newest first. Results 5, 6 and 7 are failures; an
// extended test that completed without error outdates every older one.
// An error log entry counts where its status field (SCT in bits 9 to 11,
// SC in bits 1 to 8) is an error and not one of the statuses that
// smartmontools takes for an invalid command.
inline void logs(const std::vector<std::string_view> &ls, result *r) {
  static const std::vector<std::pair<unsigned, unsigned>> invalid = {
      {0, 0x01}, {0, 0x02}, {0, 0x0b}, {0, 0x0d}, {0, 0x0e}, {0, 0x0f},
      {0, 0x10}, {0, 0x11}, {0, 0x12}, {0, 0x13}, {0, 0x16}, {0, 0x1a},
      {0, 0x85}, {0, 0x86}, {1, 0x00}, {1, 0x01}, {1, 0x02}, {1, 0x06},
      {1, 0x07}, {1, 0x08}, {1, 0x09}, {1, 0x0a}, {1, 0x0c}, {1, 0x0d},
      {1, 0x0e}, {1, 0x0f}, {1, 0x16}, {1, 0x1c}, {1, 0x20}, {1, 0x21},
      {1, 0x22}, {1, 0x24}, {1, 0x2c}, {1, 0x2d}, {1, 0x80}, {1, 0x81}};
  auto strip = [](std::string_view t) {
    while (!t.empty() && t.back() == ' ')
      t.remove_suffix(1);
    return t;
  };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string in;
  bool outdated = false;
  for (std::string_view whole : ls) {
    if (whole.find_first_not_of(' ') == std::string_view::npos) {
      in.clear();
      continue;
    }
    std::string_view l = whole.substr(0, 256);
    if (l.starts_with("Self-test Log (NVMe Log 0x06")) {
      in = "selftest";
      outdated = false;
    } else if (l.starts_with("Error Information (NVMe Log 0x01, ")) {
      in = "errors";
    } else if (in == "selftest") {
      // "%2u   %-17s %-33s": the number, three blanks, the description and
      // the status in their columns.
      if (l.size() < 24 || !digit(l[1]) || !(l[0] == ' ' || digit(l[0])) ||
          l.substr(2, 3) != "   " || l[22] != ' ' || outdated)
        continue;
      std::string_view desc = strip(l.substr(5, 17)),
                       st = strip(l.substr(23, 33));
      if (desc == "Extended" && st == "Completed without error")
        outdated = true;
      if (st == "Fatal or unknown test error" ||
          st == "Completed: unknown failed segment" ||
          st == "Completed: failed segments")
        r->failedtest = true;
    } else if (in == "errors") {
      std::vector<std::string> words;
      std::string w;
      for (char c : std::string(l) + " ") {
        if (c != ' ') {
          w += c;
        } else if (!w.empty()) {
          words.push_back(w);
          w.clear();
        }
      }
      auto number = [&](const std::string &t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), digit);
      };
      if (words.size() < 5 || !number(words[0]) || !number(words[1]))
        continue;
      unsigned field = 0;
      if (words[4] == "-") {
        field = 0xffff;
      } else if (words[4].size() == 6 && words[4].compare(0, 2, "0x") == 0 &&
                 hexdigs(words[4].substr(2)).size() == 4) {
        std::string digs = hexdigs(words[4].substr(2));
        field = std::accumulate(digs.begin(), digs.end(), 0U,
                                [](unsigned f, char d) {
                                  return f * 16 + static_cast<unsigned>(d);
                                });
      } else {
        continue;
      }
      std::pair<unsigned, unsigned> code{(field >> 9) & 7, (field >> 1) & 0xff};
      if ((code.first != 0 || code.second != 0) &&
          std::find(invalid.begin(), invalid.end(), code) == invalid.end())
        r->deverror = true;
    }
  }
}

// The view of a whole report. A section counts where its marker line
// starts within the first 128 KiB, which the program reads ahead to find
// it. Every line of smartctl's passes, but the section, which becomes the
// ATA attribute table with the lines that smartctl prints before it.
inline result table(std::string_view report) {
  result r{"", 0, 0, false, "", false, false, 0, false, false};
  std::size_t at = 0, mark = 0;
  for (std::string_view raw : lines(report)) {
    if (text(raw).starts_with("SMART/Health Information")) {
      constexpr std::size_t ahead = 131072;
      r.section = at < ahead;
      mark = at;
      break;
    }
    const std::string_view check =
        "SMART overall-health self-assessment test result:";
    if (text(raw).starts_with(check)) {
      std::string_view v = text(raw).substr(check.size());
      v.remove_prefix(std::min(v.find_first_not_of(' '), v.size()));
      r.health = v.starts_with("PASSED")    ? "PASSED"
                 : v.starts_with("FAILED!") ? "FAILED!"
                                            : "";
    }
    at += raw.size() + 1;
  }
  if (!r.section) {
    r.table = report;
    logs(lines(report), &r);
    return r;
  }
  std::vector<std::string_view> passed = lines(report.substr(0, mark));
  std::vector<std::string_view> rest = lines(after(report.substr(mark)));
  passed.insert(passed.end(), rest.begin(), rest.end());
  logs(passed, &r);
  r.table = before(report.substr(0, mark));
  r.table += "SMART Attributes Data Structure revision number: 1\n"
             "Vendor Specific SMART Attributes with Thresholds:\n" +
             header();
  r.rows = r.table.size();
  rows(report, &r);
  r.table += "\n";
  r.end = r.table.size();
  r.table += after(report.substr(mark));
  return r;
}

} // namespace ata

} // namespace ref
