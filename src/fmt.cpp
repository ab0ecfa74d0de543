#include "fmt.h"

#include <bit>
#include <charconv>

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

// The count comes from the bit length without a loop.
std::size_t ndigits(std::uint64_t u) {
  u |= 1;
  auto t = static_cast<std::size_t>((64 - std::countl_zero(u)) * 1233 >> 12);
  return t + static_cast<std::size_t>(u >= kpow10[t]);
}

std::size_t fmtu(char *dst, std::uint64_t u) {
  return static_cast<std::size_t>(std::to_chars(dst, dst + 20, u).ptr - dst);
}

std::size_t fmt0(char *dst, std::uint64_t u, std::size_t width) {
  std::size_t n = ndigits(u);
  std::memset(dst, '0', width - n);
  return width - n + fmtu(dst + width - n, u);
}

// Performance-critical: every row's VALUE is made here. Guarded by the fmt2
// tests, which hold it against printf, and by bench/run.
std::size_t fmt2(char *dst, double v) {
  std::uint64_t q = cents(v);
  std::size_t n = fmt100(dst, static_cast<std::size_t>(q / 100));
  std::size_t f = static_cast<std::size_t>(q % 100) * 2;
  dst[n] = '.';
  dst[n + 1] = kpairs[f];
  dst[n + 2] = kpairs[f + 1];
  return n + 3;
}

std::size_t fmtpad(char *dst, std::string_view s, std::size_t width) {
  std::memcpy(dst, s.data(), s.size());
  std::memset(dst + s.size(), ' ', width - s.size());
  return width;
}
