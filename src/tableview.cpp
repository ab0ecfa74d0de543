#include "tableview.h"

#include <cstring>

#include "attr.h"
#include "fmt.h"

const char khdr[] = "ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED "
                    "WHEN_FAILED RAW_VALUE\n";

namespace {

// The scale suffix after ex divisions, ex <= 18, in eight bytes each.
struct suffixes {
  char s[19][8];
  unsigned char n[19];
};
constexpr suffixes mksuffixes() {
  suffixes t{};
  for (int ex = 1; ex <= 18; ex++) {
    char *p = t.s[ex];
    int i = 0;
    p[i++] = '_';
    p[i++] = '(';
    p[i++] = '/';
    if (ex <= 3) {
      p[i++] = '1';
      for (int z = 0; z < ex; z++)
        p[i++] = '0';
    } else {
      p[i++] = '1';
      p[i++] = 'e';
      if (ex >= 10)
        p[i++] = static_cast<char>('0' + ex / 10);
      p[i++] = static_cast<char>('0' + ex % 10);
    }
    p[i++] = ')';
    t.n[ex] = static_cast<unsigned char>(i);
  }
  return t;
}
constexpr suffixes ksuffixes = mksuffixes();

} // namespace

// Performance-critical: every row is made here. Guarded by the fmtrow and
// convert tests, the conversion fuzzer and bench/run.
std::size_t fmtrow(char *dst, std::int64_t num, const char *src,
                   std::size_t namelen, std::int64_t val) {
  // Each step divides the previous quotient, as the table always has: one
  // division by the whole power of ten would differ in the last bits, and
  // so at times in the second decimal.
  auto v = static_cast<double>(val);
  // A value of d digits is at least 10^(d-1), and so is its double: every
  // quotient stays at least the power of ten below it, so the first d - 3
  // divisions are always taken, and they run without a comparison between
  // them.
  auto uval = static_cast<std::uint64_t>(val);
  std::size_t nd = ndigits(uval);
  std::size_t ex = nd > 3 ? nd - 3 : 0;
  for (std::size_t i = 0; i < ex; i++)
    v /= 10.0;
  while (v > 100.0) {
    v /= 10.0;
    ex++;
  }
  // The suffix is written with a fixed-size move that may run past its end;
  // the next field overwrites the excess, and krowmax leaves room.
  char *p = dst;
  p += fmtu(p, static_cast<std::uint64_t>(num));
  *p++ = ' ';
  p += fmtname(p, src, namelen);
  std::memcpy(p, ksuffixes.s[ex], 8);
  p += ksuffixes.n[ex];
  p += fmtlit(p, " 0x0 ");
  p += fmt2(p, v);
  *p++ = ' ';
  p += fmtu(p, static_cast<std::uint64_t>(v));
  p += fmtlit(p, " 0 - - - ");
  p += fmtu(p, uval);
  *p++ = '\n';
  return static_cast<std::size_t>(p - dst);
}
