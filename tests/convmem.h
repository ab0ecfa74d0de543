// The conversion of a report from any byte source, into memory, for the
// tests and fuzzers that hold what the program writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "convert.h"
#include "lines.h"
#include "memsrc.h"
#include "sink.h"

struct converted {
  std::string out; // what cvhead and convert wrote
  cvresult res;
};

// Converts in view v the report that rd hands out with ctx, with lines
// longer than lim shortened as a reader with a smaller buffer would.
inline converted convsrc(view v, rdfn rd, void *ctx,
                         std::size_t lim = klinemax) {
  static lnrd in;
  static int fd = sinkopen();
  lninit(&in, rd, ctx);
  in.lim = lim;
  converted c{};
  if (cvhead(v, fd) != 0)
    c.out = "cvhead failed\n";
  c.res = convert(v, &in, fd);
  c.out += sinktake(fd);
  return c;
}

// Converts the report held in memory.
inline converted convmem(view v, std::string_view report,
                         std::size_t lim = klinemax) {
  memsrc m{report.data(), report.size()};
  return convsrc(v, memread, &m, lim);
}
