// Fuzz target: the number and the name of arbitrary text, against an
// independent reading of the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "attr.h"
#include "ref.h"

namespace {

void need(bool ok, const char *why) {
  if (!ok) {
    std::fprintf(stderr, "fuzztext: %s\n", why);
    std::abort();
  }
}

// The value of the text before its first NUL, read whole and in two
// pieces cut where the text's length says.
void checknum(const std::string &s) {
  std::size_t n = std::strlen(s.c_str());
  std::int64_t want = ref::num(s.substr(0, n));
  const char *p = s.data();
  need(parsenum(p, p + n) == want,
       "parsenum differs from the independent reading");
  numscan ns;
  numinit(&ns);
  const char *q = numread(&ns, p, p + n / 2);
  if (q == p + n / 2)
    numread(&ns, q, p + n);
  need(numvalue(ns) == want, "a value read in two pieces differs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  // An exact-size copy, so that a read past the terminator is caught.
  std::string s(reinterpret_cast<const char *>(data), size);
  std::string_view line(s.c_str());

  checknum(s);
  std::size_t colon = line.find(':');
  if (colon != std::string_view::npos)
    checknum(s.substr(colon + 1));

  // The name of a line is its text up to the first colon, 255 bytes at most.
  std::size_t n = std::min(std::min(colon, line.size()), knamemax);
  std::string name(n, '\0');
  need(fmtname(name.data(), s.data(), n) == n, "fmtname's length");
  need(s.size() == size && std::memcmp(s.data(), data, size) == 0,
       "fmtname changed its source");
  need(name == ref::name(line), "name differs from the independent reading");
  return 0;
}
