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

#include "ata.h"
#include "convert.h"
#include "memsrc.h"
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

// Converts with lines longer than lim shortened by the reader, in the ATA
// view when a is not null.
std::string run(rdfn rd, void *ctx, std::size_t lim, ata *a = nullptr) {
  static lnrd r;
  static int fd = sinkopen();
  need(fd >= 0, "memfd_create");
  lninit(&r, rd, ctx);
  r.lim = lim;
  if (a != nullptr)
    atainit(a);
  cvres res = convert(&r, fd, a);
  need(res == cvend || res == cveof, "conversion of memory did not end well");
  need(r.err == 0, "reader error on memory");
  return (a != nullptr ? katahdr : khdr) + sinktake(fd);
}

// The ATA layout, whatever the report: IDs unique within 1..255, RAW_VALUE
// from column 88.
void checkata(std::string_view out) {
  bool seen[256] = {};
  out.remove_prefix(out.find('\n') + 1);
  while (!out.empty()) {
    std::string_view row = out.substr(0, out.find('\n'));
    out.remove_prefix(row.size() + 1);
    need(row.size() >= 88 && row[86] == ' ' && row[87] >= '0' && row[87] <= '9',
         "RAW_VALUE not at column 88");
    auto id = static_cast<int>(
        std::strtol(std::string(row.substr(0, 3)).c_str(), nullptr, 10));
    need(id >= 1 && id <= 255 && !seen[id], "ID not unique within 1..255");
    seen[id] = true;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  std::string_view in(reinterpret_cast<const char *>(data), size);

  memsrc whole{in.data(), in.size()};
  std::string out = run(memread, &whole, klinemax);
  need(out == ref::table(in), "the table differs from the independent reading");

  // How the bytes arrive must not change what is printed, nor must the
  // shortening of lines longer than the reader's buffer.
  pieces p{{in.data(), in.size()}, size};
  need(run(piecerd, &p, 1 + size % 509) == out,
       "output depends on read sizes or on the buffer's size");

  static ata a;
  whole = {in.data(), in.size()};
  std::string atatab = run(memread, &whole, klinemax, &a);
  ref::ata::result want = ref::ata::table(in);
  need(atatab == want.table && a.dropped == want.dropped,
       "the ATA table differs from the independent reading");
  checkata(atatab);
  return 0;
}
