#include "lines.h"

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
      // As many significant hexadecimal digits as fit, and one more.
      n300 + ": 0x" + zeros + "7fffffffffffffff",
      n300 + ": 0x" + zeros + "10000000000000000",
      n300 + ":" + blanks + zeros + "9223372036854775806",
      n300 + ":" + blanks + zeros + "9223372036854775808",
      n300 + ": " + std::string(30, '9'),
      n300 + ": 1" + std::string(500, ',') + "2",
      n300 + ": -5",
      n300 + ": 12.5",
      n300 + std::string(1, '\0') + ": 5",
      n300 + ": 12" + std::string(1, '\0') + "34",
      std::string(250, 'n') + ":" + std::string(40, '1'),
      std::string(250, 'n') + ": 1" + std::string(40, '0'),
      std::string(254, 'n') + ": 0x1",
      std::string(250, 'n') + ": 0x" + std::string(16, 'f'),
      std::string(248, 'n') + ": 9,223,372,036,854,775,808",
      std::string(255, 'n') + ":0x1",
      std::string(256, 'n') + ":1",
      // A byte past the kept start that ends a grouped value, or spoils
      // it, wherever the cut falls.
      std::string(246, 'n') + ":1.600.6003",
      std::string(247, 'n') + ":1.600.6003",
      std::string(248, 'n') + ":1.600.600 x",
      std::string(246, 'n') + ":1\xe2\x80\xaf"
                              "600\xe2\x80\xaf"
                              "6003",
      std::string(249, 'n') + ":12.345.6",
      std::string(250, 'n') + ":41.5 Celsius",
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
        EXPECT_LE(got[0].size(), klongmax) << c;
      }
      EXPECT_EQ(got[1], "after");
    }
}

TEST(lnread, readerror) {
  failsrc f{{"a\nb", 3}, EIO};
  static lnrd r;
  lninit(&r, failread, &f);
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
       {std::string(klinehead, 'y'), "z"}},
  };
  for (const auto &c : cases)
    for (std::size_t step : {0u, 1u, 3u, 4093u})
      EXPECT_EQ(lines(c.in, step), c.want) << "step " << step;
}

// The hook runs before every read of more input, and can end the input.
TEST(lnread, refillhook) {
  struct src {
    memsrc m;
    int reads;
    int hooks;
  } s{{"a\nb\nc\n", 6}, 0, 0};
  rdfn rd = [](void *ctx, char *buf, std::size_t n) {
    auto *p = static_cast<src *>(ctx);
    p->reads++;
    return memread(&p->m, buf, n > 2 ? 2 : n);
  };
  static lnrd r;
  lninit(&r, rd, &s);
  r.refill = [](void *ctx) {
    auto *p = static_cast<src *>(ctx);
    return ++p->hooks < 3;
  };
  r.refillctx = &s;
  char *line;
  EXPECT_EQ(lnread(&r, &line), 1);
  EXPECT_STREQ(line, "a");
  EXPECT_EQ(lnread(&r, &line), 1);
  EXPECT_STREQ(line, "b");
  // The third hook ends the input before its read, with no error.
  EXPECT_EQ(lnread(&r, &line), -1);
  EXPECT_EQ(s.hooks, 3);
  EXPECT_EQ(s.reads, 2);
  EXPECT_EQ(r.err, 0);
}

// Reading ahead holds the bytes as they came, whatever r->lim, and the
// lines handed out afterwards are the same.
TEST(lnmore, holds) {
  std::string in = "a  \n" + std::string(500, 'x') + "\nb: 1\n";
  struct src {
    memsrc m;
  } s{{in.data(), in.size()}};
  rdfn rd = [](void *ctx, char *buf, std::size_t n) {
    return memread(&static_cast<src *>(ctx)->m, buf, n > 100 ? 100 : n);
  };
  static lnrd r;
  lninit(&r, rd, &s);
  r.lim = 10;
  while (lnmore(&r)) {
  }
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(lnheld(&r), in);
  char *line;
  strs got;
  for (long n; (n = lnread(&r, &line)) >= 0;)
    got.emplace_back(line, static_cast<std::size_t>(n));
  EXPECT_EQ(got, (strs{"a", std::string(500, 'x'), "b: 1"}));
  // Once handed out in pieces, nothing is held.
  lninit(&r, rd, &s);
  s.m = {in.data(), in.size()};
  EXPECT_TRUE(lnmore(&r));
  std::string pieces;
  for (std::string_view p; !(p = lnpiece(&r)).empty();)
    pieces += p;
  EXPECT_EQ(pieces, in);
  EXPECT_EQ(lnheld(&r), "");
}

// Hands out the bytes of m n at a time.
struct chunks {
  memsrc m;
  std::size_t n;
};

long chunkread(void *ctx, char *buf, std::size_t n) {
  auto *c = static_cast<chunks *>(ctx);
  return memread(&c->m, buf, std::min(n, c->n));
}

// The report as it came, in pieces that each end a line where the line
// fits the buffer, however the reads split it; a longer line in pieces of
// the buffer's size. The pieces join to the bytes read, NULs and all.
TEST(lnpiece, asread) {
  const std::string longline(klinemax + kpeekmax + 100, 'x');
  const struct {
    std::string in;
    strs want;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a\n"}},
      {"a  \n\nb\r\n", {"a  \n", "\n", "b\r\n"}},
      {std::string("a\0b\nc", 5), {std::string("a\0b\n", 4), "c"}},
      {longline + "\nz\n",
       {longline.substr(0, klinemax + kpeekmax), std::string(100, 'x') + "\n",
        "z\n"}},
  };
  for (const auto &c : cases)
    for (std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{65536}}) {
      chunks s{{c.in.data(), c.in.size()}, n};
      static lnrd r;
      lninit(&r, chunkread, &s);
      strs got;
      for (std::string_view p; !(p = lnpiece(&r)).empty();)
        got.emplace_back(p);
      EXPECT_EQ(got, c.want) << n << " " << testing::PrintToString(c.in);
      EXPECT_EQ(r.err, 0);
    }
}

// A read that fails ends the pieces, its errno kept.
TEST(lnpiece, readerror) {
  failsrc f{{"a\nb", 3}, EIO};
  static lnrd r;
  lninit(&r, failread, &f);
  EXPECT_EQ(lnpiece(&r), "a\n");
  EXPECT_EQ(lnpiece(&r), "b");
  EXPECT_EQ(lnpiece(&r), "");
  EXPECT_EQ(r.err, EIO);
}

// A full buffer, the peek past klinemax and all, reads no more; the lines
// it holds still read whole.
TEST(lnmore, full) {
  std::string in(klinemax + kpeekmax - 3, 'y');
  in += "\nz\nmore";
  memsrc m{in.data(), in.size()};
  static lnrd r;
  lninit(&r, memread, &m);
  while (lnmore(&r)) {
  }
  EXPECT_EQ(lnheld(&r).size(), klinemax + kpeekmax);
  EXPECT_FALSE(r.eof);
  char *line = nullptr;
  EXPECT_EQ(lnread(&r, &line), static_cast<long>(klinemax + kpeekmax - 3));
  EXPECT_EQ(lnread(&r, &line), 1);
  EXPECT_EQ(std::string(line), "z");
  EXPECT_EQ(lnread(&r, &line), 4);
  EXPECT_EQ(lnread(&r, &line), -1);
}

} // namespace
