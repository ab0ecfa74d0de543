#include "table.h"

#include <bit>
#include <cstring>

#include "fmt2.h"
#include "text.h"

const char khdr[] = "ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED "
                    "WHEN_FAILED RAW_VALUE\n";

namespace {

constexpr char kpairs[] = "00010203040506070809"
                          "10111213141516171819"
                          "20212223242526272829"
                          "30313233343536373839"
                          "40414243444546474849"
                          "50515253545556575859"
                          "60616263646566676869"
                          "70717273747576777879"
                          "80818283848586878889"
                          "90919293949596979899";

constexpr std::uint64_t kpow10[20] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000,
                                      10000000000000000,
                                      100000000000000000,
                                      1000000000000000000,
                                      10000000000000000000u};

// The digits of u, counted from its bit length without a loop.
std::size_t ndigits(std::uint64_t u) {
  u |= 1;
  auto t = static_cast<std::size_t>((64 - std::countl_zero(u)) * 1233 >> 12);
  return t + static_cast<std::size_t>(u >= kpow10[t]);
}

// Writes u's digits from the last, two at a time, straight into place: the
// count of digits is known first, and nothing written is read back.
std::size_t fmtu(char *dst, std::uint64_t u) {
  std::size_t n = ndigits(u);
  char *p = dst + n;
  while (u >= 100) {
    p -= 2;
    std::memcpy(p, kpairs + u % 100 * 2, 2);
    u /= 100;
  }
  if (u >= 10)
    std::memcpy(p - 2, kpairs + u * 2, 2);
  else
    p[-1] = static_cast<char>('0' + u);
  return n;
}

// The numbers 0 to 100, each in four bytes.
struct smalls {
  char s[101][4];
};
constexpr smalls mksmalls() {
  smalls t{};
  for (int k = 0; k <= 100; k++) {
    int i = 0;
    if (k == 100)
      t.s[k][i++] = '1';
    if (k >= 10)
      t.s[k][i++] = static_cast<char>('0' + k / 10 % 10);
    t.s[k][i] = static_cast<char>('0' + k % 10);
  }
  return t;
}
constexpr smalls ksmalls = mksmalls();

// Writes k <= 100 with no branch to mispredict; may write 4 bytes.
std::size_t fmt100(char *dst, std::size_t k) {
  std::memcpy(dst, ksmalls.s[k], 4);
  return 1 + static_cast<std::size_t>(k >= 10) +
         static_cast<std::size_t>(k >= 100);
}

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

// v * 100, 0 <= v < 2^53, rounded as printf rounds.
std::uint64_t cents(double v) {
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
  if (e >= 0)
    return (m << e) * 100;
  if (e <= -62)
    return 0;
  int k = -e;
  std::uint64_t p = m * 100;
  std::uint64_t q = p >> k;
  std::uint64_t rem = p & ((std::uint64_t{1} << k) - 1);
  std::uint64_t half = std::uint64_t{1} << (k - 1);
  // Branch-free: which way a value rounds is as good as random.
  std::uint64_t above = static_cast<std::uint64_t>(rem > half);
  std::uint64_t tie = static_cast<std::uint64_t>(rem == half);
  return q + (above | (tie & q & 1));
}

} // namespace

std::size_t fmt2(char *dst, double v) {
  std::uint64_t q = cents(v);
  std::size_t n = fmt100(dst, static_cast<std::size_t>(q / 100));
  std::size_t f = static_cast<std::size_t>(q % 100) * 2;
  dst[n] = '.';
  dst[n + 1] = kpairs[f];
  dst[n + 2] = kpairs[f + 1];
  return n + 3;
}

namespace {

// The fixed columns around VALUE and WORST, without their terminators.
constexpr char kflag[] = " 0x0 ";
constexpr char kfillers[] = " 0 - - - ";

template <std::size_t n> char *fmtfill(char *p, const char (&s)[n]) {
  std::memcpy(p, s, n - 1);
  return p + n - 1;
}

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
  // The fields are written with fixed-size moves that may run past their
  // end; the next field overwrites the excess, and krowmax leaves room.
  char *p = dst;
  p += fmtu(p, static_cast<std::uint64_t>(num));
  *p++ = ' ';
  p += fmtname(p, src, namelen);
  std::memcpy(p, ksuffixes.s[ex], 8);
  p += ksuffixes.n[ex];
  p = fmtfill(p, kflag);
  p += fmt2(p, v);
  *p++ = ' ';
  p += fmt100(p, static_cast<std::size_t>(v));
  p = fmtfill(p, kfillers);
  p += fmtu(p, uval);
  *p++ = '\n';
  return static_cast<std::size_t>(p - dst);
}
