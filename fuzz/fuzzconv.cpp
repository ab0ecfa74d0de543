// Fuzz target: the whole conversion loop on an arbitrary report, its table
// held against an independent reading of the report; then again with the
// report read in odd-sized pieces and lines shortened by a small buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ataview.h"
#include "convert.h"
#include "convmem.h"
#include "lines.h"
#include "memsrc.h"
#include "ref.h"
#include "tableview.h"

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

// Converts in view v, with lines longer than lim shortened by the reader.
std::string run(view v, rdfn rd, void *ctx, std::size_t lim) {
  converted c = convsrc(v, rd, ctx, lim);
  need(c.res.end == cvend::section || c.res.end == cvend::eof,
       "conversion of memory did not end well");
  return c.out;
}

// A column of a row, its padding dropped.
std::string_view field(std::string_view row, std::size_t at, std::size_t n) {
  std::string_view f = row.substr(at, n);
  std::size_t b = f.find_first_not_of(' ');
  if (b == std::string_view::npos)
    return {};
  return f.substr(b, f.find_last_not_of(' ') + 1 - b);
}

long number(std::string_view s) {
  return std::strtol(std::string(s).c_str(), nullptr, 10);
}

// The ATA layout and its readings, whatever the report, in the rows that
// the table holds, and their empty line: IDs unique within 1..255, names
// unique, not empty and free of blanks and control bytes, RAW_VALUE from
// column 88; VALUE and WORST alike, within 100, and failing exactly at or
// below a THRESH above 0, which only the Critical Warning, the spare and
// the life left have; the temperatures, the life left and the errors
// counting down from 100.
void checkata(std::string_view out) {
  bool seen[256] = {};
  std::vector<std::string_view> names;
  need(out.ends_with("\n\n") || out == "\n", "no empty line after the table");
  out.remove_suffix(1);
  while (!out.empty()) {
    std::string_view row = out.substr(0, out.find('\n'));
    out.remove_prefix(row.size() + 1);
    need(row.size() >= 88 && row[86] == ' ' && row[87] >= '0' && row[87] <= '9',
         "RAW_VALUE not at column 88");
    long id = number(row.substr(0, 3));
    need(id >= 1 && id <= 255 && !seen[id], "ID not unique within 1..255");
    seen[id] = true;
    std::string_view name = field(row, 4, 23);
    need(!name.empty(), "an empty name");
    need(std::none_of(name.begin(), name.end(),
                      [](char c) {
                        return static_cast<unsigned char>(c) <= ' ' ||
                               c == 0x7f;
                      }),
         "a blank or a control byte in a name");
    need(std::find(names.begin(), names.end(), name) == names.end(),
         "two rows with one name");
    names.push_back(name);
    long value = number(row.substr(37, 3));
    long thresh = number(row.substr(49, 3));
    need(row.substr(37, 3) == row.substr(43, 3), "VALUE and WORST differ");
    need(value >= 0 && value <= 100 && thresh >= 0 && thresh <= 100,
         "VALUE or THRESH beyond 100");
    need((field(row, 75, 12) == "FAILING_NOW") ==
             (thresh > 0 && value <= thresh),
         "WHEN_FAILED not as VALUE and THRESH have it");
    need((field(row, 28, 6) == "0x0003") == (field(row, 56, 10) == "Pre-fail"),
         "FLAG and TYPE disagree");
    need(thresh == 0 || id == 14 || id == 232 || id == 233,
         "a THRESH where the drive has none");
    // RAW_VALUE is at most INT64_MAX, which strtoll reads whole.
    long long raw =
        std::strtoll(std::string(row.substr(87)).c_str(), nullptr, 10);
    long down = raw >= 100 ? 0 : static_cast<long>(100 - raw);
    if (id == 194 || (id >= 22 && id <= 29) || id == 187 || id == 233)
      need(value == down, "VALUE does not count down from 100");
    if (id == 233)
      need(thresh == 1, "the life left fails elsewhere than at 1");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  std::string_view in(reinterpret_cast<const char *>(data), size);

  memsrc whole{in.data(), in.size()};
  std::string out = run(view::table, memread, &whole, klinemax);
  need(out == ref::table(in), "the table differs from the independent reading");

  // How the bytes arrive must not change what is printed, nor must the
  // shortening of lines longer than the reader's buffer.
  pieces p{{in.data(), in.size()}, size};
  need(run(view::table, piecerd, &p, 1 + size % 509) == out,
       "output depends on read sizes or on the buffer's size");

  whole = {in.data(), in.size()};
  converted ata = convsrc(view::ata, memread, &whole);
  ref::ata::result want = ref::ata::table(in);
  need(ata.out == want.table && ata.res.found.dropped == want.dropped &&
           ata.res.found.failing == want.failing &&
           ata.res.found.marginal == want.marginal &&
           ata.res.section == want.section &&
           ata.res.found.failedtest == want.failedtest &&
           ata.res.found.deverror == want.deverror,
       "the ATA table differs from the independent reading");
  if (want.section)
    checkata(std::string_view(ata.out).substr(want.rows, want.end - want.rows));
  return 0;
}
