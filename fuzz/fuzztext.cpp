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

#include "ref.h"
#include "text.h"

namespace {

void need(bool ok, const char *why) {
  if (!ok) {
    std::fprintf(stderr, "fuzztext: %s\n", why);
    std::abort();
  }
}

void checknum(const std::string &s) {
  need(parsenum(s.c_str()) == ref::num(s.substr(0, std::strlen(s.c_str()))),
       "parsenum differs from the independent reading");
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
