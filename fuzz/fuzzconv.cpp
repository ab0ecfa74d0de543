// Fuzz target: the whole conversion loop on an arbitrary report, read through
// the byte-source interface in odd-sized pieces, with the properties of the
// table it prints checked against an independent reading of the report.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "convert.h"
#include "ref.h"
#include "sink.h"
#include "table.h"
#include "text.h"

namespace {

[[noreturn]] void fail(const char *why) {
  std::fprintf(stderr, "fuzzconv: %s\n", why);
  std::abort();
}

void need(bool ok, const char *why) {
  if (!ok)
    fail(why);
}

// Hands out the input in pieces whose sizes vary from call to call, so that
// lines straddle reads at every offset and the reader's buffer moves.
struct pieces {
  memsrc m;
  std::size_t seed;
};

long piecerd(void *ctx, char *buf, std::size_t n) {
  auto *p = static_cast<pieces *>(ctx);
  p->seed = p->seed * 1103515245u + 12345u;
  std::size_t want = 1 + (p->seed >> 8) % 8191;
  return memread(&p->m, buf, want < n ? want : n);
}

// Converts with lines longer than lim shortened by the reader.
std::string run(rdfn rd, void *ctx, std::size_t lim) {
  static lnrd r;
  static int fd = sinkopen();
  need(fd >= 0, "memfd_create");
  lninit(&r, rd, ctx);
  r.lim = lim;
  cvres res = convert(&r, fd);
  need(res == cvend || res == cveof, "conversion of memory did not end well");
  need(r.err == 0, "reader error on memory");
  return khdr + sinktake(fd);
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    std::size_t i = s.find(sep);
    out.push_back(s.substr(0, i));
    if (i == std::string_view::npos)
      return out;
    s.remove_prefix(i + 1);
  }
}

bool isnum(std::string_view s) {
  if (s.empty() || (s.size() > 1 && s[0] == '0'))
    return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

void checkrows(std::string_view report, std::string_view out) {
  std::vector<ref::attr> want = ref::attrs(report);
  std::vector<std::string_view> lines = ref::lines(report);
  auto ncolon = static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [](std::string_view l) {
        return ref::text(l).find(':') != std::string_view::npos;
      }));

  std::string_view hdr(khdr);
  need(out.starts_with(hdr), "header not first");
  need(hdr == "ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED "
              "WHEN_FAILED RAW_VALUE\n",
       "header text");
  out.remove_prefix(hdr.size());
  need(out.empty() || out.back() == '\n', "last row without newline");
  std::vector<std::string_view> rows = split(out, '\n');
  rows.pop_back();
  need(rows.size() <= ncolon, "more rows than lines with a colon");
  need(rows.size() == want.size(), "rows differ from the attributes read");

  for (std::size_t i = 0; i < rows.size(); i++) {
    std::string_view row = rows[i];
    need(std::string(row) + "\n" != hdr, "header twice");
    std::vector<std::string_view> col = split(row, ' ');
    need(col.size() == 10, "row without ten columns");
    need(col[0] == std::to_string(i + 1), "rows not numbered 1, 2, 3");
    need(col[2] == "0x0" && col[5] == "0" && col[6] == "-" && col[7] == "-" &&
             col[8] == "-",
         "filler columns");

    std::string_view value = col[3], worst = col[4], raw = col[9];
    std::size_t dot = value.find('.');
    need(dot != std::string_view::npos && dot >= 1 && dot + 3 == value.size() &&
             isnum(value.substr(0, dot)),
         "VALUE is not a number with two decimals");
    need(value.substr(dot + 1).find_first_not_of("0123456789") ==
             std::string_view::npos,
         "VALUE decimals");
    double dv = std::strtod(std::string(value).c_str(), nullptr);
    need(dv >= 0.0 && dv <= 100.0, "VALUE outside 0.00 .. 100.00");
    // WORST is the integer part of the divided value, so it is VALUE's
    // whole part except where rounding to two decimals carried into it:
    // 79.999 prints as 80.00 with a WORST of 79.
    need(isnum(worst), "WORST is not a number");
    std::string whole(value.substr(0, dot));
    need(worst == whole ||
             (value.ends_with(".00") &&
              std::to_string(std::stoll(std::string(worst)) + 1) == whole),
         "WORST is not VALUE's whole part");

    need(isnum(raw), "RAW_VALUE is not a decimal number");
    need(raw == std::to_string(want[i].val),
         "RAW_VALUE differs from the value");

    // The name with its scale suffix, VALUE and WORST as printf makes them
    // after the value's own divisions: the whole row, as the reading gives.
    need(std::string(row) + "\n" == ref::row(static_cast<std::int64_t>(i + 1),
                                             want[i].name, want[i].val),
         "row differs from printf's row for the attribute read");
    need(want[i].name.size() <= 255, "name longer than 255 bytes");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  std::string_view in(reinterpret_cast<const char *>(data), size);

  memsrc whole{in.data(), in.size()};
  std::string out = run(memread, &whole, klinemax);
  checkrows(in, out);

  // How the bytes arrive must not change what is printed, nor must the
  // shortening of lines longer than the reader's buffer.
  pieces p{{in.data(), in.size()}, size};
  need(run(piecerd, &p, 1 + size % 509) == out,
       "output depends on read sizes or on the buffer's size");
  return 0;
}
