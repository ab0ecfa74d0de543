#include "table.h"

#include <bit>
#include <cstring>

const char khdr[] = "ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED "
                    "WHEN_FAILED RAW_VALUE\n";

namespace {

std::size_t putu(char *dst, std::uint64_t u) {
  char tmp[20];
  std::size_t n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  for (std::size_t i = 0; i < n; i++)
    dst[i] = tmp[n - 1 - i];
  return n;
}

std::size_t puti(char *dst, std::int64_t i) {
  if (i >= 0)
    return putu(dst, static_cast<std::uint64_t>(i));
  *dst = '-';
  return 1 + putu(dst + 1, 0 - static_cast<std::uint64_t>(i));
}

std::size_t puts2(char *dst, const char *s, std::size_t n) {
  std::memcpy(dst, s, n);
  return n;
}

} // namespace

std::size_t fmt2(char *dst, double v) {
  // printf rounds the exact binary value, not its shortest decimal form, so
  // v * 100 is rounded here in integers, half to even, from v's own bits.
  auto bits = std::bit_cast<std::uint64_t>(v);
  auto bexp = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (bexp != 0) {
    m |= std::uint64_t{1} << 52;
    e = bexp - 1075;
  }
  std::uint64_t q = 0;
  if (e >= 0) {
    q = (m << e) * 100;
  } else if (e > -62) {
    int k = -e;
    std::uint64_t p = m * 100;
    q = p >> k;
    std::uint64_t rem = p & ((std::uint64_t{1} << k) - 1);
    std::uint64_t half = std::uint64_t{1} << (k - 1);
    if (rem > half || (rem == half && (q & 1) != 0))
      q++;
  }
  std::size_t n = putu(dst, q / 100);
  dst[n++] = '.';
  dst[n++] = static_cast<char>('0' + q % 100 / 10);
  dst[n++] = static_cast<char>('0' + q % 10);
  return n;
}

std::size_t fmtrow(char *dst, std::int64_t num, const char *name,
                   std::size_t namelen, std::int64_t val) {
  // Each step divides the previous quotient, as the table always has: one
  // division by the whole power of ten would differ in the last bits, and
  // so at times in the second decimal.
  auto v = static_cast<double>(val);
  std::int64_t div = 1;
  int ex = 0;
  while (v > 100.0) {
    v /= 10.0;
    div *= 10;
    ex++;
  }
  char *p = dst;
  p += puti(p, num);
  *p++ = ' ';
  p += puts2(p, name, namelen);
  if (div > 1) {
    if (ex <= 3) {
      p += puts2(p, "_(/", 3);
      p += puti(p, div);
    } else {
      p += puts2(p, "_(/1e", 5);
      p += puti(p, ex);
    }
    *p++ = ')';
  }
  p += puts2(p, " 0x0 ", 5);
  p += fmt2(p, v);
  *p++ = ' ';
  p += puti(p, static_cast<int>(v));
  p += puts2(p, " 0 - - - ", 9);
  p += puti(p, val);
  *p++ = '\n';
  return static_cast<std::size_t>(p - dst);
}

void puthdr(std::FILE *out) {
  std::fputs(khdr, out);
}

void putrow(std::FILE *out, std::int64_t num, const char *name,
            std::int64_t val) {
  char row[krowmax];
  std::size_t n = fmtrow(row, num, name, std::strlen(name), val);
  std::fwrite(row, 1, n, out);
}
