#include "text.h"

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

// Every line lnread returns for input, read whole, or in pieces of at
// most step bytes to show that a line's text does not depend on how it
// arrives.
std::vector<std::string> lines(const std::string &input, std::size_t step = 0,
                               std::size_t lim = klinemax) {
  struct src {
    memsrc m;
    std::size_t step;
  } s{{input.data(), input.size()}, step};
  rdfn rd = [](void *ctx, char *buf, std::size_t n) {
    auto *p = static_cast<src *>(ctx);
    return memread(&p->m, buf, p->step != 0 && n > p->step ? p->step : n);
  };
  static lnrd r;
  lninit(&r, rd, &s);
  r.lim = lim;
  std::vector<std::string> out;
  char *line;
  for (long n; (n = lnread(&r, &line)) >= 0;) {
    EXPECT_EQ(std::string(line).size(), static_cast<std::size_t>(n));
    out.emplace_back(line, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(r.err, 0);
  return out;
}

using strs = std::vector<std::string>;

TEST(lnread, trims) {
  const struct {
    std::string in;
    strs want;
  } cases[] = {
      {"abc  \n", {"abc"}},
      {"   \n", {""}},
      {"\n", {""}},
      {"a\t\n", {"a\t"}},
      {" a \n", {" a"}},
      {"a  ", {"a"}},
      {"", {}},
      {"a \t \n", {"a \t"}},
      {"a\r\n", {"a\r"}},
      {"\r\n", {"\r"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {std::string("ab \0cd\n", 7), {"ab"}},
      {std::string("\0x:1\n", 5), {""}},
      {std::string("a\0\nb\n", 5), {"a", "b"}},
      {"x:1\n\n\n", {"x:1", "", ""}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(lines(c.in), c.want) << "input: " << c.in;
    EXPECT_EQ(lines(c.in, 1), c.want) << "input, a byte at a time: " << c.in;
  }
}

// A line stays one line, whole while it fits in the buffer with its
// newline, whatever its length against the reads.
TEST(lnread, longlines) {
  for (std::size_t len : std::initializer_list<std::size_t>{
           997, 998, 999, 1000, 65535, 65536, 65537, 70000, klinemax - 4}) {
    std::string big(len, 'x');
    big[len / 2] = ':';
    strs want = {big, "after"};
    EXPECT_EQ(lines(big + "\nafter\n"), want) << len;
    EXPECT_EQ(lines(big + "\nafter\n", 4093), want) << len;
    EXPECT_EQ(lines(big + "   \nafter"), want) << len;
  }
}

// What a line reads as: whether it opens the section or ends it, whether
// it holds a colon, and the name and the number it gives.
std::string reads(std::string_view line) {
  std::string_view t = ref::text(line);
  std::size_t colon = t.find(':');
  std::string r = t.starts_with("SMART/Health Information") ? "marker " : "";
  if (t.empty())
    return r + "empty";
  if (colon == std::string_view::npos)
    return r + "no colon";
  return r + ref::name(t) + " = " +
         std::to_string(ref::num(t.substr(colon + 1)));
}

// A line longer than the buffer comes back shortened, reading as the whole
// line reads, wherever what matters in it falls against the kept start.
TEST(lnread, shortened) {
  const std::string n300(300, 'n'), blanks(1000, ' '), zeros(1000, '0');
  const std::string cases[] = {
      n300 + ": 5",
      n300 + ":" + blanks + zeros + "42 units",
      n300 + ":\t" + blanks + "0x" + zeros + "1f",
      n300 + ": 0" + zeros + "x1f",
      n300 + ": 00x1f",
      n300 + ": 0x" + std::string(30, 'f'),
      n300 + ": " + std::string(30, '9'),
      n300 + ": 1" + std::string(500, ',') + "2",
      n300 + ": -5",
      n300 + ": 12.5",
      n300 + std::string(1, '\0') + ": 5",
      n300 + ": 12" + std::string(1, '\0') + "34",
      std::string(250, 'n') + ":" + std::string(40, '1'),
      std::string(250, 'n') + ": 1" + std::string(40, '0'),
      std::string(254, 'n') + ": 0x1",
      std::string(255, 'n') + ":0x1",
      std::string(256, 'n') + ":1",
      blanks,
      blanks + "x",
      blanks + "\r",
      blanks + ": 5",
      blanks + std::string(1, '\0') + "x: 5",
      std::string(1, '\0') + blanks + "x: 5",
      "SMART/Health Information" + blanks + ": 7",
      "A:" + blanks + zeros,
      "A:" + blanks,
  };
  for (const std::string &c : cases)
    for (std::size_t lim :
         std::initializer_list<std::size_t>{1, 7, 256, 300, 4096}) {
      strs got = lines(c + "\nafter\n", 0, lim);
      ASSERT_EQ(got.size(), 2u) << c;
      EXPECT_EQ(reads(got[0]), reads(c)) << "lim " << lim << ": " << c;
      if (c.size() >= lim) {
        EXPECT_LE(got[0].size(), kkeepmax) << c;
      }
      EXPECT_EQ(got[1], "after");
    }
}

TEST(lnread, readerror) {
  rdfn rd = [](void *ctx, char *buf, std::size_t n) -> long {
    auto *calls = static_cast<int *>(ctx);
    if ((*calls)++ == 0 && n > 4) {
      // A byte source hands out bytes, not strings: no terminator is due.
      // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
      std::memcpy(buf, "a\nb", 3);
      return 3;
    }
    errno = EIO;
    return -1;
  };
  int calls = 0;
  static lnrd r;
  lninit(&r, rd, &calls);
  char *line;
  EXPECT_EQ(lnread(&r, &line), 1);
  EXPECT_STREQ(line, "a");
  EXPECT_EQ(lnread(&r, &line), -1);
  EXPECT_EQ(r.err, EIO);
  EXPECT_EQ(lnread(&r, &line), -1);
}

// A NUL ends its line's text wherever the reads cut the input, and lines
// after it are whole.
TEST(lnread, nuls) {
  std::string big(70000, 'x');
  big[69000] = '\0';
  const struct {
    std::string in;
    strs want;
  } cases[] = {
      {std::string("a\0b\nc\0d\0\ne\n", 11), {"a", "c", "e"}},
      {std::string("\0\n\0\nf  \0 g\n", 11), {"", "", "f"}},
      {std::string("h\ni\0", 4), {"h", "i"}},
      {big + "\nafter\n", {std::string(69000, 'x'), "after"}},
      {std::string(100000, 'y') + std::string("\nz \0\n", 5),
       {std::string(100000, 'y'), "z"}},
      {std::string(klinemax + 10, 'y') + std::string("\0\nz\0\n", 5),
       {std::string(kkeep, 'y'), "z"}},
  };
  for (const auto &c : cases)
    for (std::size_t step : {0u, 1u, 3u, 4093u})
      EXPECT_EQ(lines(c.in, step), c.want) << "step " << step;
}

// fmtname writes exactly n bytes, for every n, whatever they hold.
TEST(fmtname, lengths) {
  std::mt19937_64 rng(11);
  const char alpha[] = " .a_\tZ:";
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
    for (char stop : {'x', '\0', '\r', '\n', '\v'}) {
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
      {" 1.600.321.314.816 [1,60 TB]", 1},
      {" 1 600 321", 1},
      {" 2147483647", 2147483647},
      {" 2147483648", 2147483648},
      {" 9007199254740993", 9007199254740993},
      {" 9223372036854775807", INT64_MAX},
      {" 9223372036854775808", INT64_MAX},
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
  for (const auto &c : cases)
    EXPECT_EQ(parsenum(c.data.c_str()), c.want) << "data: " << c.data;
}

} // namespace
