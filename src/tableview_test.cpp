/*
 * Checks fmtrow in two ways. Rows written out by hand fix the scaling, the rounding and the odd
 * forms, and ref::row serves as a second implementation for random values, values near powers of
 * ten and random names. Rows reach the checks as strings cut at the length fmtrow returns, since
 * it ends them with no NUL. The random generators have fixed seeds, so a failure comes back on the
 * next run.
 */
#include "tableview.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "randrep.h"
#include "ref.h"

namespace {

std::string row(std::int64_t num, const std::string &name, std::int64_t val) {
  char buf[krowmax];
  std::size_t n = fmtrow(buf, num, name.data(), name.size(), val);
  EXPECT_LE(n, krowmax);
  return std::string(buf, n);
}

TEST(fmtrow, scaling) {
  // Scaling goes on only while the value is above 100, so 1000 stops at 100.00 after one division
  // and 1001 takes two. 10.125 and 10.375 are exact in binary, true ties that go to the even
  // digit: 10.12 and 10.38.
  const struct {
    std::int64_t val;
    const char *want;
  } cases[] = {
      {0, "1 N 0x0 0.00 0 0 - - - 0\n"},
      {38, "1 N 0x0 38.00 38 0 - - - 38\n"},
      {100, "1 N 0x0 100.00 100 0 - - - 100\n"},
      {101, "1 N_(/10) 0x0 10.10 10 0 - - - 101\n"},
      {999, "1 N_(/10) 0x0 99.90 99 0 - - - 999\n"},
      {1000, "1 N_(/10) 0x0 100.00 100 0 - - - 1000\n"},
      {1001, "1 N_(/100) 0x0 10.01 10 0 - - - 1001\n"},
      {10005, "1 N_(/1000) 0x0 10.00 10 0 - - - 10005\n"},
      {10065, "1 N_(/1000) 0x0 10.07 10 0 - - - 10065\n"},
      {10125, "1 N_(/1000) 0x0 10.12 10 0 - - - 10125\n"},
      {10375, "1 N_(/1000) 0x0 10.38 10 0 - - - 10375\n"},
      {100000, "1 N_(/1000) 0x0 100.00 100 0 - - - 100000\n"},
      {100001, "1 N_(/1e4) 0x0 10.00 10 0 - - - 100001\n"},
      // WORST is the integer part of the value, not of its rounded VALUE.
      {7999999, "1 N_(/1e5) 0x0 80.00 79 0 - - - 7999999\n"},
      {99995, "1 N_(/1000) 0x0 100.00 99 0 - - - 99995\n"},
      {12345678, "1 N_(/1e6) 0x0 12.35 12 0 - - - 12345678\n"},
      {2147483647, "1 N_(/1e8) 0x0 21.47 21 0 - - - 2147483647\n"},
      {2147483648, "1 N_(/1e8) 0x0 21.47 21 0 - - - 2147483648\n"},
      {9007199254740993, "1 N_(/1e14) 0x0 90.07 90 0 - - - 9007199254740993\n"},
      {INT64_MAX, "1 N_(/1e17) 0x0 92.23 92 0 - - - 9223372036854775807\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(row(1, "N", c.val), c.want) << c.val;
}

TEST(fmtrow, forms) {
  EXPECT_EQ(row(3, "Temperature", 38),
            "3 Temperature 0x0 38.00 38 0 - - - 38\n");
  // With no name, the space after the number and the one that opens " 0x0 " meet.
  EXPECT_EQ(row(1, "", 100), "1  0x0 100.00 100 0 - - - 100\n");
  EXPECT_EQ(row(1, "", 101), "1 _(/10) 0x0 10.10 10 0 - - - 101\n");
  EXPECT_EQ(row(7, "a\tb", 5), "7 a\tb 0x0 5.00 5 0 - - - 5\n");
  EXPECT_EQ(row(2147483648, "N", 1), "2147483648 N 0x0 1.00 1 0 - - - 1\n");
  std::string name(255, 'n');
  EXPECT_EQ(row(INT64_MAX, name, INT64_MAX),
            "9223372036854775807 " + name +
                "_(/1e17) 0x0 92.23 92 0 - - - 9223372036854775807\n");
}

// The row follows the value's own successive divisions, for every scale.
TEST(fmtrow, agreeswithprintf) {
  std::mt19937_64 rng(2026);
  for (int i = 0; i < 100000; i++) {
    // A shift of at least 1 clears the sign bit, so val is never negative; varying it up to 63
    // spreads the values over all lengths, down to 0 and 1.
    std::int64_t val = static_cast<std::int64_t>(rng() >> (1 + rng() % 63));
    ASSERT_EQ(row(i, "n", val), ref::row(i, "n", val));
  }
}

// Around each power of ten the count of digits changes, and with it the
// divisions that are known to be taken before the first comparison.
TEST(fmtrow, powersoften) {
  std::int64_t p = 1;
  // The condition sees k already incremented: after 10^18 p stays as it is, for 10^19 would
  // overflow.
  for (int k = 0; k <= 18; k++, p = k <= 18 ? p * 10 : p) {
    for (std::int64_t d : {-2, -1, 0, 1, 2, 5}) {
      std::int64_t val = p + d;
      if (val < 0)
        continue;
      EXPECT_EQ(row(p, "n", val), ref::row(p, "n", val)) << val;
    }
  }
  // 999999999999999999 has 18 digits but becomes 10^18 as a double: 15 counted divisions leave
  // 1000, and the comparing loop makes one more.
  for (std::int64_t val : {INT64_MAX, INT64_MAX - 1, std::int64_t{1} << 53,
                           (std::int64_t{1} << 53) + 1, 999999999999999999}) {
    EXPECT_EQ(row(1, "n", val), ref::row(1, "n", val)) << val;
  }
}

// Rows may be made with moves that run past a field's end, but never past
// krowmax.
TEST(fmtrow, staysinrow) {
  std::string name(255, 'n');
  // 0 has no suffix though 8 bytes are still moved, 99995 rounds up to the six characters of
  // 100.00, and INT64_MAX has the longest suffix and value.
  for (std::int64_t val : {std::int64_t{0}, std::int64_t{99995}, INT64_MAX}) {
    char buf[krowmax + 64];
    std::memset(buf, '#', sizeof buf);
    std::size_t n = fmtrow(buf, INT64_MAX, name.data(), name.size(), val);
    EXPECT_EQ(std::string(buf, n), ref::row(INT64_MAX, name, val));
    EXPECT_EQ(std::string(buf + krowmax, 64), std::string(64, '#')) << val;
  }
}

// fmtrow makes the name in place from the report's text, for every length.
TEST(fmtrow, makesname) {
  std::mt19937_64 rng(7);
  const char alpha[] = " .a_\tZ:9";
  // Below 8 bytes fmtname goes byte by byte; from there its last word may overlap the one before,
  // as at length 9, with words at 0 and 1.
  for (std::size_t len = 0; len <= 255; len++) {
    std::string src = randtext(rng, len, alpha);
    std::string name = ref::unders(src);
    auto val = static_cast<std::int64_t>(rng() >> (1 + rng() % 63));
    char buf[krowmax];
    std::size_t n = fmtrow(buf, 1, src.data(), src.size(), val);
    ASSERT_EQ(std::string(buf, n), ref::row(1, name, val)) << "src: " << src;
  }
}

TEST(khdr, header) {
  EXPECT_STREQ(khdr, "ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED "
                     "WHEN_FAILED RAW_VALUE\n");
}

} // namespace
