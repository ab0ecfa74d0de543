#include "convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "convmem.h"
#include "memsrc.h"
#include "randrep.h"
#include "ref.h"
#include "sink.h"
#include "tableview.h"

namespace {

// The rows of report, lines longer than lim shortened.
std::string rows(const std::string &report, std::size_t lim = klinemax) {
  converted c = convmem(view::table, report, lim);
  EXPECT_TRUE(c.res.end == cvend::section || c.res.end == cvend::eof)
      << static_cast<int>(c.res.end);
  return c.out.substr(std::strlen(khdr));
}

const std::string mk = "SMART/Health Information (NVMe Log 0x02)\n";

// The rows of a second reading of the report, written apart from the
// library.
std::string refconv(const std::string &report) {
  return ref::table(report).substr(std::strlen(khdr));
}

TEST(convert, section) {
  const struct {
    const char *why;
    std::string report, want;
  } cases[] = {
      {"empty report", "", ""},
      {"no marker", "a: 1\nb: 2\n\n", ""},
      {"marker last", "x: 1\n" + mk, ""},
      {"marker without newline", "SMART/Health Information", ""},
      {"lines before the marker", "a: 1\n" + mk + "b: 2\n",
       "1 b 0x0 2.00 2 0 - - - 2\n"},
      {"marker with text after it", "SMART/Health Information!\nb: 2\n",
       "1 b 0x0 2.00 2 0 - - - 2\n"},
      {"marker after a space", " SMART/Health Information\nb: 2\n", ""},
      {"part of the marker", "SMART/Health Info\nb: 2\n", ""},
      {"marker in lower case", "smart/health information\nb: 2\n", ""},
      {"no colon, no number used", mk + "a: 1\nnone\nb: 2\n",
       "1 a 0x0 1.00 1 0 - - - 1\n2 b 0x0 2.00 2 0 - - - 2\n"},
      {"second marker", mk + "a: 1\n" + mk + "b: 2\n",
       "1 a 0x0 1.00 1 0 - - - 1\n2 b 0x0 2.00 2 0 - - - 2\n"},
      {"empty line ends", mk + "a: 1\n\nb: 2\n", "1 a 0x0 1.00 1 0 - - - 1\n"},
      {"spaces end", mk + "a: 1\n   \nb: 2\n", "1 a 0x0 1.00 1 0 - - - 1\n"},
      {"NUL first ends", mk + "a: 1\n" + std::string("\0b: 3\n", 6) + "b: 2\n",
       "1 a 0x0 1.00 1 0 - - - 1\n"},
      {"tab does not end", mk + "a: 1\n\t\nb: 2\n",
       "1 a 0x0 1.00 1 0 - - - 1\n2 b 0x0 2.00 2 0 - - - 2\n"},
      {"CR does not end", mk + "a: 1\r\n\r\nb: 2\r\n",
       "1 a 0x0 1.00 1 0 - - - 1\n2 b 0x0 2.00 2 0 - - - 2\n"},
      {"no newline at the end", mk + "a: 1", "1 a 0x0 1.00 1 0 - - - 1\n"},
      {"text after NUL unseen", mk + std::string("a\0: 1\nb: 2\n", 11),
       "1 b 0x0 2.00 2 0 - - - 2\n"},
      {"value after first colon", mk + "a:b: 7\n",
       "1 a 0x0 0.00 0 0 - - - 0\n"},
      {"empty name", mk + ": 7\n", "1  0x0 7.00 7 0 - - - 7\n"},
      {"zero-padded value", mk + "z: " + std::string(130, '0') + "42\n",
       "1 z 0x0 42.00 42 0 - - - 42\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(rows(c.report), c.want) << c.why;
}

// A name is the text before the first colon, at most 255 bytes, with every
// space and dot turned into an underscore.
TEST(convert, names) {
  const struct {
    std::string line, want;
  } cases[] = {
      {"Data Units Read:  12", "Data_Units_Read"},
      {"Warning  Comp. Temperature Time: 0", "Warning__Comp__Temperature_Time"},
      {" Name: 1", "_Name"},
      {"a.b:c:d", "a_b"},
      {":5", ""},
      {"tab\there:1", "tab\there"},
      {"..  ..:", "______"},
      {std::string(280, 'n') + ":" + std::string(19, 'v'),
       std::string(255, 'n')},
      {std::string(255, 'n') + ":1", std::string(255, 'n')},
      {std::string(254, 'n') + ":1", std::string(254, 'n')},
  };
  for (const auto &c : cases) {
    std::string out = rows(mk + c.line + "\n");
    EXPECT_EQ(out.substr(0, out.find(" 0x0 ")), "1 " + c.want)
        << "line: " << c.line;
  }
}

TEST(convert, longlines) {
  for (std::size_t len : {998u, 999u, 1000u, 70000u}) {
    std::string line = "Long:" + std::string(len - 9, ' ') + "1234";
    ASSERT_EQ(line.size(), len);
    EXPECT_EQ(rows(mk + line + "\nb: 2\n"),
              "1 Long_(/100) 0x0 12.34 12 0 - - - 1234\n"
              "2 b 0x0 2.00 2 0 - - - 2\n")
        << len;
  }
  // The name comes from the first 255 bytes, the value from after the colon.
  std::string name(300, 'n');
  EXPECT_EQ(rows(mk + name + ": 5\n"),
            "1 " + std::string(255, 'n') + " 0x0 5.00 5 0 - - - 5\n");
}

TEST(convert, sample) {
  std::string report = "smartctl 7.3 (local build)\n"
                       "\n"
                       "=== START OF SMART DATA SECTION ===\n" +
                       mk +
                       "Critical Warning:                   0x04\n"
                       "Temperature:                        50 Celsius\n"
                       "Data Units Read:                    1,229 [629 MB]\n"
                       "Warning  Comp. Temperature Time:    0\n"
                       "\n"
                       "Other: 9\n";
  EXPECT_EQ(rows(report),
            "1 Critical_Warning 0x0 4.00 4 0 - - - 4\n"
            "2 Temperature 0x0 50.00 50 0 - - - 50\n"
            "3 Data_Units_Read_(/100) 0x0 12.29 12 0 - - - 1229\n"
            "4 Warning__Comp__Temperature_Time 0x0 0.00 0 0 - - - 0\n");
}

TEST(convert, readerror) {
  static const char part[] = "SMART/Health Information\na: 1\nb: 2";
  failsrc f{{part, sizeof part - 1}, EIO};
  converted c = convsrc(view::table, failread, &f);
  EXPECT_EQ(c.res.end, cvend::read);
  EXPECT_EQ(c.res.err, EIO);
  EXPECT_EQ(c.out, std::string(khdr) + "1 a 0x0 1.00 1 0 - - - 1\n");
}

// A read that fails in the middle of a line too long to hold, in the
// section, is a failure, not the section's end.
TEST(convert, readerrorlong) {
  std::string part = mk + "a: 1\n" + std::string(klinemax + 100, 'n');
  failsrc f{{part.data(), part.size()}, EIO};
  converted c = convsrc(view::table, failread, &f);
  EXPECT_EQ(c.res.end, cvend::read);
  EXPECT_EQ(c.res.err, EIO);
  EXPECT_EQ(c.out, std::string(khdr) + "1 a 0x0 1.00 1 0 - - - 1\n");
}

// smartctl's message is cut to 4096 bytes with its newlines, however the
// lines fall against that bound: never an empty line, never a byte more.
TEST(convert, messagebound) {
  const struct {
    std::size_t first;  // the length of the message's first line
    std::size_t kept;   // what is kept of it
    const char *second; // what is kept of the next line, "bcd", or null
  } cases[] = {
      {4090, 4090, "bcd"},   {4092, 4092, "bc"},    {4093, 4093, "b"},
      {4094, 4094, nullptr}, {4095, 4095, nullptr}, {4096, 4095, nullptr},
      {9000, 4095, nullptr},
  };
  for (const auto &c : cases) {
    std::string report =
        "smartctl\n\n" + std::string(c.first, 'a') + "\nbcd\nefg\n";
    converted r = convmem(view::table, report);
    std::string want = std::string(c.kept, 'a') + "\n";
    if (c.second != nullptr)
      want += std::string(c.second) + "\n";
    EXPECT_EQ(std::string(r.res.msg, r.res.msglen), want) << c.first;
    EXPECT_EQ(r.res.nmsg, c.second != nullptr ? 2u : 1u) << c.first;
  }
}

TEST(convert, writeerror) {
  std::string report = mk + "a: 1\n";
  memsrc m{report.data(), report.size()};
  static lnrd in;
  lninit(&in, memread, &m);
  int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  cvresult r = convert(view::table, &in, fd);
  EXPECT_EQ(r.end, cvend::write);
  EXPECT_EQ(r.err, ENOSPC);
  close(fd);
}

// More rows than the output's buffer holds may come of one read: they all go
// out, whole and in order, in either view.
TEST(convert, bigread) {
  std::string report = mk;
  for (int i = 0; i < 400; i++)
    report += std::string(170, static_cast<char>('a' + i % 26)) + " " +
              std::to_string(i) + ": " + std::to_string(i * 7919) + "\n";
  ASSERT_LT(report.size(), klinemax);
  EXPECT_EQ(rows(report), refconv(report));
  converted c = convmem(view::ata, report);
  ref::ata::result want = ref::ata::table(report);
  EXPECT_EQ(c.out, want.table);
  EXPECT_EQ(c.res.found.dropped, want.dropped);
}

// Rows of the greatest length, a read's worth, with the output buffer's end
// falling at each place within a row in turn, whatever the buffer's size:
// every row reaches the output whole. A row made where it has no room runs
// past the buffer's end and leaves more bytes held than the buffer has,
// where no room check flushes again: the rows after it follow it there,
// over the stack above, and the run dies or its output is not the table.
TEST(convert, longrows) {
  const std::string row =
      std::string(knamemax, 'n') + ": 9223372036854775807\n";
  std::string rowsec;
  for (int i = 0; i < 400; i++)
    rowsec += row;
  for (std::size_t shift = 0; shift < krowmax; shift++) {
    std::string report = mk;
    report.append(shift / 2, 'a').append(": 1\n");
    report.append(shift - shift / 2, 'b').append(": 1\n").append(rowsec);
    ASSERT_LT(report.size(), klinemax);
    ASSERT_EQ(rows(report), refconv(report)) << "shift " << shift;
  }
}

// The ATA view's lines before its section, of every length that it reads
// ahead over, in steps shorter than a row: wherever they leave the output
// buffer's end, the rows after them reach the output whole, the spare's two
// that come of one line among them.
TEST(convert, atabefore) {
  std::string sec =
      mk + "Available Spare: 100%\nAvailable Spare Threshold: 10%\n";
  for (int i = 0; i < 8; i++)
    sec += "Line " + std::to_string(i) + ": 9223372036854775807\n";
  // What follows the lines before the section, whatever their length.
  const std::string after = ref::ata::table("x\n" + sec).table.substr(2);
  const std::string before = "smartctl\n\n" + std::string(klinemax, 'x');
  static lnrd in;
  int fd = sinkopen();
  std::string report, got(after.size(), '\0');
  // The output is written over in place: emptying the file each time would
  // take most of the test's time.
  for (std::size_t k = 0; k + 1024 < klinemax; k += 7) {
    report.assign(before, 0, 10 + k);
    report += "\n" + sec;
    memsrc m{report.data(), report.size()};
    lninit(&in, memread, &m);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    ASSERT_EQ(convert(view::ata, &in, fd).end, cvend::eof) << k;
    auto at = static_cast<off_t>(10 + k + 1);
    ASSERT_EQ(lseek(fd, 0, SEEK_CUR), at + static_cast<off_t>(after.size()))
        << k;
    ASSERT_EQ(pread(fd, got.data(), got.size(), at),
              static_cast<ssize_t>(got.size()));
    ASSERT_EQ(got, after) << k;
  }
  close(fd);
}

// In the ATA view every line passes whole and in order, those longer than
// the room left in the output's buffer, or than the buffer, among them,
// before the section and after it.
TEST(convert, atalonglines) {
  std::string report =
      "smartctl 7.3\n\n" + std::string(10000, 'a') + "\n" +
      std::string(100000, 'b') + "\n" + std::string(10000, 'c') + "\n" + mk +
      "Temperature: 41 Celsius\n\n" + std::string(100000, 'd') + "\n" +
      std::string(10000, 'e') + "\n";
  converted c = convmem(view::ata, report);
  std::string want = ref::ata::table(report).table;
  auto diff =
      std::mismatch(c.out.begin(), c.out.end(), want.begin(), want.end());
  EXPECT_TRUE(c.out == want)
      << c.out.size() << " bytes, want " << want.size()
      << "; they differ from byte " << (diff.first - c.out.begin());
}

// Hands out its pieces in turn, a read never taking from two.
struct piecesrc {
  std::vector<std::string> p;
  std::size_t i, at;
};

long pieceread(void *ctx, char *buf, std::size_t n) {
  auto *s = static_cast<piecesrc *>(ctx);
  for (; s->i < s->p.size() && s->at == s->p[s->i].size(); s->i++)
    s->at = 0;
  if (s->i == s->p.size())
    return 0;
  n = std::min(n, s->p[s->i].size() - s->at);
  std::memcpy(buf, s->p[s->i].data() + s->at, n);
  s->at += n;
  return static_cast<long>(n);
}

// A part of smartctl's opens with a line that begins with "=== START OF",
// however the reads split the report, where the ATA view reads a report
// without a section as it comes: past what the view reads ahead over.
TEST(convert, startsplit) {
  const std::string x(klinemax + kpeekmax + 100, 'x');
  const std::string start = "=== START OF READ SMART DATA SECTION ===\n";
  const struct {
    std::vector<std::string> pieces;
    bool started;
  } cases[] = {
      {{x + "\n", start}, true},          {{x, start}, false},
      {{x + "\n=== ST", "ART OF"}, true}, {{x + "\n=== ST", "ART IN"}, false},
      {{x + "=== ST", "ART OF"}, false},
  };
  for (const auto &c : cases) {
    piecesrc s{c.pieces, 0, 0};
    converted r = convsrc(view::ata, pieceread, &s);
    std::string all;
    for (const auto &p : c.pieces)
      all += p;
    EXPECT_EQ(r.out, all);
    EXPECT_FALSE(r.res.section);
    EXPECT_EQ(r.res.started, c.started)
        << "pieces: " << c.pieces.size() << ", the last: " << c.pieces.back();
  }
}

// The rows made so far are out before the input is read again: a monitor
// reading the table sees each row while smartctl is still working.
TEST(convert, nowait) {
  struct src {
    int out;
    int calls;
    std::string seen;
  } s{sinkopen(), 0, ""};
  rdfn rd = [](void *ctx, char *buf, std::size_t n) -> long {
    auto *p = static_cast<src *>(ctx);
    static const char first[] = "SMART/Health Information\na: 1\n";
    switch (p->calls++) {
    case 0:
      if (n < sizeof first)
        return -1;
      std::memcpy(buf, first, sizeof first - 1);
      return sizeof first - 1;
    case 1:
      p->seen = sinkpeek(p->out);
      return 0;
    default:
      return 0;
    }
  };
  static lnrd in;
  lninit(&in, rd, &s);
  EXPECT_EQ(convert(view::table, &in, s.out).end, cvend::eof);
  EXPECT_EQ(s.seen, "1 a 0x0 1.00 1 0 - - - 1\n");
  close(s.out);
}

TEST(convert, random) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; i++) {
    std::string report = randreport(rng, 30);
    ASSERT_EQ(rows(report), refconv(report)) << "report:\n" << report;
  }
}

// Lines longer than the reader's buffer read as they would whole: with a
// buffer of a few bytes, nearly every line of a random report is one.
TEST(convert, randomlong) {
  std::mt19937 rng(8);
  for (int i = 0; i < 20000; i++) {
    std::string report = randreport(rng, 30);
    std::size_t lim = 1 + rng() % 300;
    ASSERT_EQ(rows(report, lim), refconv(report))
        << "lim " << lim << ", report:\n"
        << report;
    report = longreport(rng);
    ASSERT_EQ(rows(report, lim), refconv(report))
        << "lim " << lim << ", report:\n"
        << report;
  }
}

} // namespace
