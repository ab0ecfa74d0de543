// Microbenchmarks of the per-line work: reading a value, making a name, and
// formatting a row, on the shapes of value that real reports hold.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "attr.h"
#include "convert.h"
#include "lines.h"
#include "memsrc.h"
#include "tableview.h"

namespace {

const char *const kvals[] = {
    "                   41 Celsius",
    "                   0x04",
    "                   2,577,840,269",
    "                   52,301,128 [26.7 TB]",
    "                   9,223,372,036,854,775,807",
};

// The end of the text is found before the loop, so that only parsenum is timed, not strlen.
void bmparsenum(benchmark::State &st) {
  const char *s = kvals[st.range(0)];
  const char *e = s + std::strlen(s);
  // Every entry of kvals begins with 19 blanks; skipping them leaves the value alone as the label,
  // such as "0x04". An entry with less padding would lose its first characters here.
  st.SetLabel(s + 19);
  for (auto _ : st)
    benchmark::DoNotOptimize(parsenum(s, e));
}
// DenseRange includes both ends, so 0 to 4 covers the five entries of kvals; the bound must change
// with the array, which is indexed unchecked.
BENCHMARK(bmparsenum)->DenseRange(0, 4);

const char *const knames[] = {
    "Temperature:                        41 Celsius",
    "Media and Data Integrity Errors:    0",
    "Warning  Comp. Temperature Time:    0",
};

void bmfmtname(benchmark::State &st) {
  const char *s = knames[st.range(0)];
  st.SetLabel(std::string(s, 12));
  char name[knamemax];
  // The name ends before the first colon: 11 bytes for "Temperature". It must fit in knamemax
  // bytes.
  std::size_t n = std::strcspn(s, ":");
  for (auto _ : st) {
    benchmark::DoNotOptimize(fmtname(name, s, n));
    // Makes the compiler treat the bytes in name as read, so that it cannot drop the stores to
    // them.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bmfmtname)->DenseRange(0, 2);

const std::int64_t krows[] = {41, 52301128, INT64_MAX};

void bmfmtrow(benchmark::State &st) {
  std::int64_t v = krows[st.range(0)];
  st.SetLabel(std::to_string(v));
  char row[krowmax];
  const char name[] = "Data Units Read";
  std::int64_t num = 1;
  for (auto _ : st) {
    // The row number rises with each pass, so the call's arguments are not constant; sizeof name -
    // 1 leaves out the terminating NUL, giving 15.
    benchmark::DoNotOptimize(fmtrow(row, num++, name, sizeof name - 1, v));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bmfmtrow)->DenseRange(0, 2);

// The whole loop over an in-memory report, rows written to /dev/null, per
// byte of report.
void bmconvert(benchmark::State &st) {
  std::string rep = "SMART/Health Information (NVMe Log 0x02)\n";
  for (int i = 0; i < 1000; i++)
    rep += "Data Units Read:                    52,301,128 [26.7 TB]\n"
           "Temperature:                        41 Celsius\n"
           "Critical Warning:                   0x00\n"
           "Host Write Commands:                2,577,840,269\n";
  int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (out < 0) {
    st.SkipWithError("cannot open /dev/null");
    return;
  }
  static lnrd in;
  for (auto _ : st) {
    // A new source and a reset reader in each pass make every conversion start at the report's
    // first byte.
    memsrc m{rep.data(), rep.size()};
    lninit(&in, memread, &m);
    benchmark::DoNotOptimize(convert(view::table, &in, out));
  }
  close(out);
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) *
                       static_cast<std::int64_t>(rep.size()));
}
BENCHMARK(bmconvert);

} // namespace

BENCHMARK_MAIN();
