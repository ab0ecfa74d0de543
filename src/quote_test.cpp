#include "quote.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string safe(const std::string &v) {
  std::string out(v.size(), '\0');
  out.resize(fmtsafe(out.data(), v));
  return out;
}

std::string quote(const std::string &v) {
  std::string out(kquotelen, '\0');
  out.resize(fmtquote(out.data(), v));
  return out;
}

// What can move a terminal's cursor or end a line shows as '?', a
// character each; what is text stays as it is.
TEST(quote, safe) {
  const struct {
    std::string v, want;
  } cases[] = {
      {"", ""},
      {"/dev/nvme0", "/dev/nvme0"},
      {"a\nb", "a?b"},
      {"a\rb\tc", "a?b?c"},
      {std::string("a\0b", 3), "a?b"},
      {"\x1b[31mred", "?[31mred"},
      {"\x7f", "?"},
      {"\x9b", "?"}, // C1 CSI as a byte
      {"\xc2\x9b"
       "2J",
       "?2J"}, // C1 CSI in UTF-8
      {"\xc2\x80\xc2\x9f", "??"},
      {"\xc2\xa0", "\xc2\xa0"}, // no-break space is text
      {"\xe2\x80\xa8x\xe2\x80\xa9", "?x?"},
      {"\xe2\x80\xa7\xe2\x80\xaa", "\xe2\x80\xa7?"},
      // The bidirectional formatting characters, each beside its
      // neighbours, which are text.
      {"\xd8\x9b\xd8\x9c\xd8\x9d", "\xd8\x9b?\xd8\x9d"}, // U+061B-D
      {"\xe2\x80\x8d\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\x90",
       "\xe2\x80\x8d??\xe2\x80\x90"}, // U+200D-U+2010
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae"
       "\xe2\x80\xaf",
       "?????\xe2\x80\xaf"}, // U+202A-U+202F
      {"\xe2\x81\xa5\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9"
       "\xe2\x81\xaa",
       "\xe2\x81\xa5????\xe2\x81\xaa"}, // U+2065-U+206A
      {"ab\xe2\x80\xae"
       "dc",
       "ab?dc"},
      {"\xc3\xb6", "\xc3\xb6"},         // ö
      {"\xc4\x9b", "\xc4\x9b"},         // ě: 0x9b within a character
      {"\xe2\x82\xac", "\xe2\x82\xac"}, // €
      {"\xf0\x9f\x92\xbe", "\xf0\x9f\x92\xbe"},
      {"\xc3", "?"}, // cut short
      {"\xe2\x82", "??"},
      {"\xc0\x8a", "??"}, // an overlong newline
      {"\xe0\x80\x8a", "???"},
      {"\xed\xa0\x80", "???"},      // a surrogate
      {"\xf4\x90\x80\x80", "????"}, // beyond U+10FFFF
      {"\xff\xfe", "??"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(safe(c.v), c.want) << testing::PrintToString(c.v);
}

// Whether a text would show as it is: anything fmtsafe changes is not.
TEST(quote, issafe) {
  const struct {
    std::string v;
    bool want;
  } cases[] = {
      {"", true},
      {"/dev/nvme0", true},
      {"/dev/disk/by-label/\xc3\xb6l", true},
      {"/dev/a\nb", false},
      {"/dev/a\tb", false},
      {std::string("/dev/a\0b", 8), false},
      {"/dev/\x7f", false},
      {"/dev/\xc2\x9b", false},
      {"/dev/\xe2\x80\xa8", false},
      {"/dev/ab\xe2\x80\xae"
       "dc",
       false},
      {"/dev/\xe2\x81\xa6", false},
      {"/dev/\xd8\x9c", false},
      {"/dev/\xff", false},
      {"/dev/\xc3", false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(issafe(c.v), c.want) << testing::PrintToString(c.v);
    EXPECT_EQ(issafe(c.v), safe(c.v) == c.v) << testing::PrintToString(c.v);
  }
}

// The bounds of what is text: the first and last byte of each range, and
// the first beyond it.
TEST(quote, bounds) {
  const struct {
    std::string v, want;
  } cases[] = {
      {"\x1f", "?"},
      {" ", " "},
      {"~", "~"},
      {"\x7f", "?"},
      {"\xc1\xbf", "??"},                       // an overlong U+007F
      {"\xc2\x9f", "?"},                        // the last C1 control
      {"\xdf\xbf", "\xdf\xbf"},                 // U+07FF
      {"\xe0\x9f\xbf", "???"},                  // an overlong U+07FF
      {"\xe0\xa0\x80", "\xe0\xa0\x80"},         // U+0800
      {"\xed\x9f\xbf", "\xed\x9f\xbf"},         // U+D7FF
      {"\xee\x80\x80", "\xee\x80\x80"},         // U+E000
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},         // U+FFFD
      {"\xf0\x8f\xbf\xbf", "????"},             // an overlong U+FFFF
      {"\xf0\x90\x80\x80", "\xf0\x90\x80\x80"}, // U+10000
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"}, // U+10FFFF
      {"\xf5\x80\x80\x80", "????"},
      {"\xe2\x82\x41", "??A"}, // a third byte that continues nothing
      {"\xf0\x9f\x92\x41", "???A"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(safe(c.v), c.want) << testing::PrintToString(c.v);
    EXPECT_EQ(issafe(c.v), c.v == c.want) << testing::PrintToString(c.v);
  }
}

TEST(quote, inplace) {
  std::string v = "a\nb\xc2\x9b"
                  "c\xc3\xb6";
  v.resize(fmtsafe(v.data(), v));
  EXPECT_EQ(v, "a?b?c\xc3\xb6");
}

// Quoted, and cut at the bound where a character begins.
TEST(quote, quote) {
  const std::string a64(kquotemax, 'a');
  const std::string a63(kquotemax - 1, 'a');
  const std::string o = "\xc3\xb6";
  const struct {
    std::string v, want;
  } cases[] = {
      {"", "''"},
      {"sat", "'sat'"},
      {"sat\n", "'sat?'"},
      {a64, "'" + a64 + "'"},
      {a64 + "a", "'" + a64 + "...'"},
      {a64 + "\n", "'" + a64 + "...'"},
      {a63 + o, "'" + a63 + "...'"},
      {a63 + o + "a", "'" + a63 + "...'"},
      {std::string(200, '\n'), "'" + std::string(kquotemax, '?') + "...'"},
      {std::string(200, '\x80'), "'" + std::string(kquotemax, '?') + "...'"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(quote(c.v), c.want) << testing::PrintToString(c.v);
    EXPECT_LE(quote(c.v).size(), kquotelen);
  }
}

} // namespace
