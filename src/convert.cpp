#include "convert.h"

#include <cerrno>
#include <cstring>

#include "table.h"

const char kmarker[] = "SMART/Health Information";

cvres convert(lnrd *in, std::FILE *out) {
  constexpr std::size_t mlen = sizeof kmarker - 1;
  bool insec = false;
  std::int64_t nrows = 0;
  char row[krowmax];
  char *line = nullptr;
  long len;
  while ((len = getline2(in, &line)) >= 0) {
    auto ulen = static_cast<std::size_t>(len);
    // The marker is tested first, on every line: a second marker line inside
    // the section is never taken for an attribute.
    if (ulen >= mlen && std::memcmp(line, kmarker, mlen) == 0) {
      insec = true;
      continue;
    }
    if (!insec)
      continue;
    if (ulen == 0)
      return cvok;
    const void *colon = std::memchr(line, ':', ulen);
    if (colon == nullptr)
      continue;
    const char *name = replacews(line);
    std::int64_t val = strtolx(static_cast<const char *>(colon) + 1);
    std::size_t n = fmtrow(row, ++nrows, name, std::strlen(name), val);
    if (std::fwrite(row, 1, n, out) != n)
      return cvwrite;
  }
  return in->err != 0 ? cvread : cvok;
}
