// Fuzz target: strtolx and replacews on arbitrary text, against an
// independent reading of the same text.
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
  need(strtolx(s.c_str()) == ref::num(s.substr(0, std::strlen(s.c_str()))),
       "strtolx differs from the independent reading");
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

  const char *name = replacews(s.c_str());
  need(name == descbuf, "name not in descbuf");
  need(s.size() == size && std::memcmp(s.data(), data, size) == 0,
       "replacews changed its source");
  std::string_view n(name);
  need(n.size() <= 255, "name longer than 255 bytes");
  need(n.find_first_of(" .:") == std::string_view::npos,
       "name holds a space, a dot or a colon");
  need(n == ref::name(line), "name differs from the independent reading");
  return 0;
}
