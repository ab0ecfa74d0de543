#include "fmt.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

// What a routine wrote, checked to stay within the bytes it says it wrote
// plus the room its contract allows.
template <class fn> std::string wrote(fn f, std::size_t room = 0) {
  char buf[64];
  std::memset(buf, '#', sizeof buf);
  std::size_t n = f(buf);
  EXPECT_EQ(std::string(buf + n + room, sizeof buf - n - room),
            std::string(sizeof buf - n - room, '#'));
  return std::string(buf, n);
}

TEST(fmtu, numbers) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  for (std::uint64_t u :
       {std::uint64_t{0}, std::uint64_t{9}, std::uint64_t{10},
        std::uint64_t{99}, std::uint64_t{100}, std::uint64_t{4294967296},
        std::uint64_t{INT64_MAX}, max}) {
    std::string want = std::to_string(u);
    EXPECT_EQ(wrote([u](char *d) { return fmtu(d, u); }), want);
    EXPECT_EQ(ndigits(u), want.size()) << u;
  }
  // Every power of ten and its neighbours, where the count of digits turns.
  for (std::uint64_t p = 1; p <= max / 10; p *= 10)
    for (std::uint64_t u : {p - 1, p, p + 1})
      EXPECT_EQ(ndigits(u), std::to_string(u).size()) << u;
}

TEST(fmt0, widths) {
  const struct {
    std::uint64_t u;
    std::size_t width;
    const char *want;
  } cases[] = {
      {0, 3, "000"},   {7, 3, "007"}, {42, 3, "042"},  {100, 3, "100"},
      {999, 3, "999"}, {5, 1, "5"},   {12, 4, "0012"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(wrote([&](char *d) { return fmt0(d, c.u, c.width); }), c.want)
        << c.u;
}

TEST(fmtpad, widths) {
  EXPECT_EQ(wrote([](char *d) { return fmtpad(d, "abc", 6); }), "abc   ");
  EXPECT_EQ(wrote([](char *d) { return fmtpad(d, "abc", 3); }), "abc");
  EXPECT_EQ(wrote([](char *d) { return fmtpad(d, "", 2); }), "  ");
  EXPECT_EQ(wrote([](char *d) { return fmtpad(d, "", 0); }), "");
  EXPECT_EQ(wrote([](char *d) { return fmtlit(d, "0x0 "); }), "0x0 ");
}

std::string printf2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string fmt2s(double v) {
  return wrote([v](char *d) { return fmt2(d, v); });
}

TEST(fmt2, ties) {
  const struct {
    double v;
    const char *want;
  } cases[] = {
      {0.0, "0.00"},        {100.0, "100.00"}, {10.125, "10.12"},
      {10.375, "10.38"},    {0.125, "0.12"},   {0.375, "0.38"},
      {0.005, "0.01"},      {0.015, "0.01"},   {99.995, "100.00"},
      {99.994999, "99.99"}, {1e-300, "0.00"},  {5e-324, "0.00"},
      {38.0, "38.00"},      {0.5, "0.50"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(fmt2s(c.v), c.want) << c.v;
}

// fmt2 stands in for printf's "%.2f"; compare the two on many values.
TEST(fmt2, agreeswithprintf) {
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> any(0.0, 100.0);
  for (int i = 0; i < 200000; i++) {
    double v = any(rng);
    ASSERT_EQ(fmt2s(v), printf2(v)) << v;
  }
  // Near every two-decimal tie, where the last bits decide.
  for (int c = 0; c <= 10000; c++) {
    double t = (c + 0.5) / 100.0;
    for (double v : {t, std::nextafter(t, 0.0), std::nextafter(t, 200.0)})
      ASSERT_EQ(fmt2s(v), printf2(v)) << v;
  }
  // Every value that scaling yields from an integer below 2^24.
  for (std::int64_t val = 0; val < (1 << 24); val += 7) {
    auto v = static_cast<double>(val);
    while (v > 100.0)
      v /= 10.0;
    ASSERT_EQ(fmt2s(v), printf2(v)) << val;
  }
}

} // namespace
