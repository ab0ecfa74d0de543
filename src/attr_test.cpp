#include "attr.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "memsrc.h"
#include "randrep.h"
#include "ref.h"

namespace {
// fmtname writes exactly n bytes, for every n, whatever they hold: bytes
// with the top bit set, UTF-8's, are not a space or a dot with it.
TEST(fmtname, lengths) {
  std::mt19937_64 rng(11);
  const char alpha[] = " .a_\tZ:\xa0\xae\x80\xff\xc3";
  for (std::size_t n = 0; n <= knamemax; n++) {
    std::string src = randtext(rng, n, alpha);
    char dst[300];
    std::memset(dst, '#', sizeof dst);
    EXPECT_EQ(fmtname(dst, src.data(), n), n);
    EXPECT_EQ(std::string(dst, n), ref::unders(src));
    EXPECT_EQ(std::string(dst + n, sizeof dst - n),
              std::string(sizeof dst - n, '#'))
        << n;
  }
}

TEST(fmtname, leavessrc) {
  const char src[] = "a b.c:d";
  char dst[sizeof src];
  fmtname(dst, src, sizeof src - 1);
  EXPECT_EQ(std::string(dst, sizeof src - 1), "a_b_c:d");
  EXPECT_STREQ(src, "a b.c:d");
}

// skipws stops at the first byte other than a space or a tab, or at end,
// whatever the padding's length against its blocks of words.
TEST(skipws, stops) {
  for (std::size_t pad = 0; pad <= 70; pad++) {
    std::string blanks;
    for (std::size_t i = 0; i < pad; i++)
      blanks += i % 5 == 3 ? '\t' : ' ';
    for (char stop : {'x', '\0', '\r', '\n', '\v', '\xa0', '\x89', '\x80'}) {
      std::string s = blanks + stop + "  ";
      EXPECT_EQ(skipws(s.data(), s.data() + s.size()) - s.data(),
                static_cast<long>(pad))
          << pad << " " << int(stop);
    }
    // Blanks up to end: a heap block of exactly that size, so that a read
    // past it shows under a sanitizer.
    std::vector<char> only(blanks.begin(), blanks.end());
    const char *b = only.data();
    EXPECT_EQ(skipws(b, b + only.size()), b + only.size()) << pad;
    EXPECT_EQ(skipws(b, b), b);
  }
}

TEST(parsenum, numbers) {
  const struct {
    std::string data;
    std::int64_t want;
  } cases[] = {
      {"   38 Celsius", 38},
      {" 1,234,567 [632 GB]", 1234567},
      {"1,2,3", 123},
      {",,7", 7},
      {"\t0x1f", 31},
      {" 0x00", 0},
      {" 0x", 0},
      {" 0xg", 0},
      {" 0X1F", 0},
      {" 0xFfA", 0xffa},
      {" -5", 0},
      {" +5", 0},
      {" 12.9", 12},
      {" 100%", 100},
      {"", 0},
      {" ", 0},
      {"abc", 0},
      {" \t \t42", 42},
      {"\n42", 0},
      // Digits that another locale grouped read as one number; digits
      // that do not fall in its groups read up to the first separator.
      {" 1.600.321.314.816 [1,60 TB]", 1600321314816},
      {" 1 600 321", 1600321},
      {" 52.301.128", 52301128},
      {"1.229 [629 MB]", 1229},
      {"1 229 [629 Mo]", 1229},
      {"1'229'000", 1229000},
      {"1\xc2\xa0"
       "229",
       1229},
      {"12\xe2\x80\xaf"
       "345\xe2\x80\xaf"
       "678 x",
       12345678},
      // U+2019, as de_CH groups; U+066C, as ps_AF; and U+202F beside
      // U+2019, which begin alike: the separator is one throughout.
      {"1\xe2\x80\x99"
       "000\xe2\x80\x99"
       "204\xe2\x80\x99"
       "886\xe2\x80\x99"
       "016",
       1000204886016},
      {"1\xd9\xac"
       "229",
       1229},
      {"1\xe2\x80\x99"
       "229\xe2\x80\xaf"
       "000",
       1229},
      {"1\xe2\x80\xaf"
       "229\xe2\x80\x99"
       "000",
       1229},
      {"1\xe2\x80"
       "229",
       1},
      {"1\xe2\x80\x98"
       "229",
       1},
      {"33 [16,8 MB]", 33},
      {"50 Celsius", 50},
      {"12.5", 12},
      {"7 8061", 7},
      {"1.2345", 1},
      {"1.234.5", 1},
      {"1.234.5678", 1},
      {"1.234.", 1234},
      {"1.234 567", 1234},
      {"1.234,5", 1234},
      {"1,234.567", 1234},
      {"1234.567", 1234},
      {"0.123", 0},
      {"01.234", 1},
      {"1\xc2"
       "229",
       1},
      {"1\xc2\xa0\xc2\xa0"
       "229",
       1},
      {"1. 229", 1},
      {"1'229.000", 1229},
      {"9.223.372.036.854.775.807", INT64_MAX},
      {"9.223.372.036.854.775.806", 9223372036854775806},
      {"99.999.999.999.999.999.999", INT64_MAX},
      {"0x1.234", 1},
      {" 2147483647", 2147483647},
      {" 2147483648", 2147483648},
      {" 9007199254740993", 9007199254740993},
      // Saturation just at its edge, where one more or less counts.
      {" 922337203685477580", 922337203685477580},
      {" 9223372036854775798", 9223372036854775798},
      {" 9223372036854775799", 9223372036854775799},
      {" 9223372036854775800", 9223372036854775800},
      {" 9223372036854775806", 9223372036854775806},
      {" 9,223,372,036,854,775,806", 9223372036854775806},
      {" 9223372036854775807", INT64_MAX},
      {" 9223372036854775808", INT64_MAX},
      {" 9223372036854775809", INT64_MAX},
      {" 9223372036854775810", INT64_MAX},
      {" 92233720368547758070", INT64_MAX},
      {" 0x7ffffffffffffff0", 0x7ffffffffffffff0},
      {" 0x7ffffffffffffffe", 0x7ffffffffffffffe},
      {" 0x0fffffffffffffff", 0x0fffffffffffffff},
      {" 0x7fffffffffffffff0", INT64_MAX},
      {" 99999999999999999999", INT64_MAX},
      {" 0x7fffffffffffffff", INT64_MAX},
      {" 0x8000000000000000", INT64_MAX},
      {" 0xffffffffffffffffffff", INT64_MAX},
      {" 007", 7},
      // Leading zeros are read in full, however many: none cuts the number.
      {std::string(126, '0') + "12", 12},
      {std::string(127, '0') + "5", 5},
      {std::string(126, '0') + ",,,9", 9},
      {std::string(300, '0') + "9223372036854775808", INT64_MAX},
      {" 0x" + std::string(300, '0') + "1f", 31},
  };
  for (const auto &c : cases) {
    const char *p = c.data.data();
    EXPECT_EQ(parsenum(p, p + c.data.size()), c.want) << "data: " << c.data;
    // Read in two pieces, cut anywhere, the value is the same.
    for (std::size_t cut = 0; cut <= c.data.size(); cut++) {
      numscan s;
      numinit(&s);
      const char *q = numread(&s, p, p + cut);
      if (q == p + cut)
        numread(&s, q, p + c.data.size());
      EXPECT_EQ(numvalue(s), c.want) << "cut " << cut << ": " << c.data;
    }
  }
}

// Where a reading stops, and whether it has begun or ended.
TEST(numscan, stops) {
  const struct {
    std::string data;
    std::size_t stop; // where numread stops
    bool begun, ended;
  } cases[] = {
      {"", 0, false, false},
      {"   ", 3, false, false},
      {"  x", 2, false, true},
      {"  0", 3, true, false},
      {"  0x", 4, true, false},
      {"  0x1fz", 6, true, true},
      {" 12,3", 5, true, false},
      {" 12,3 kB", 5, true, true},
      {"\t,", 2, true, false},
      {" -5", 1, false, true},
      {std::string(" 4\0 2", 5), 2, true, true},
  };
  for (const auto &c : cases) {
    numscan s;
    numinit(&s);
    const char *p = c.data.data();
    EXPECT_EQ(numread(&s, p, p + c.data.size()) - p, static_cast<long>(c.stop))
        << c.data;
    EXPECT_EQ(numbegun(s), c.begun) << c.data;
    EXPECT_EQ(numended(s), c.ended) << c.data;
  }
}

} // namespace
