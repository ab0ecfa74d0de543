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

#include "memsrc.h"
#include "randrep.h"
#include "ref.h"
#include "sink.h"
#include "table.h"

namespace {

struct result {
  std::string out;
  cvres res;
};

// Converts report with lines longer than lim shortened, as a reader with a
// smaller buffer would shorten them.
result conv(const std::string &report, std::size_t lim = klinemax) {
  memsrc m{report.data(), report.size()};
  static lnrd in;
  lninit(&in, memread, &m);
  in.lim = lim;
  int fd = sinkopen();
  cvres res = convert(&in, fd, nullptr);
  result r{sinktake(fd), res};
  close(fd);
  return r;
}

std::string rows(const std::string &report, std::size_t lim = klinemax) {
  result r = conv(report, lim);
  EXPECT_TRUE(r.res == cvend || r.res == cveof) << r.res;
  return r.out;
}

const std::string mk = "SMART/Health Information (NVMe Log 0x02)\n";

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
  rdfn rd = [](void *ctx, char *buf, std::size_t n) -> long {
    auto *calls = static_cast<int *>(ctx);
    static const char part[] = "SMART/Health Information\na: 1\nb: 2";
    if ((*calls)++ == 0 && n >= sizeof part) {
      std::memcpy(buf, part, sizeof part - 1);
      return sizeof part - 1;
    }
    errno = EIO;
    return -1;
  };
  int calls = 0;
  static lnrd in;
  lninit(&in, rd, &calls);
  int fd = sinkopen();
  EXPECT_EQ(convert(&in, fd, nullptr), cvread);
  EXPECT_EQ(in.err, EIO);
  EXPECT_EQ(sinktake(fd), "1 a 0x0 1.00 1 0 - - - 1\n");
  close(fd);
}

TEST(convert, writeerror) {
  std::string report = mk + "a: 1\n";
  memsrc m{report.data(), report.size()};
  static lnrd in;
  lninit(&in, memread, &m);
  int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(convert(&in, fd, nullptr), cvwrite);
  EXPECT_EQ(errno, ENOSPC);
  close(fd);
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
  EXPECT_EQ(convert(&in, s.out, nullptr), cveof);
  EXPECT_EQ(s.seen, "1 a 0x0 1.00 1 0 - - - 1\n");
  close(s.out);
}

} // namespace

namespace {

// The rows of a second reading of the report, written apart from the
// library.
std::string refconv(const std::string &report) {
  return ref::table(report).substr(std::strlen(khdr));
}

TEST(convert, random) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; i++) {
    std::string report = randreport(rng, 30);
    ASSERT_EQ(rows(report), refconv(report)) << "report:\n" << report;
  }
}

// A report whose lines are long runs of the bytes that a shortened line
// must keep or may drop: blanks, zeros, commas, digits, colons, NULs.
std::string longreport(std::mt19937 &rng) {
  using namespace std::literals;
  static const std::string_view runs[] = {" "sv,  "\t"sv,
                                          "0"sv,  ","sv,
                                          "9"sv,  "1"sv,
                                          "n"sv,  ":"sv,
                                          "0x"sv, "f"sv,
                                          "x"sv,  "\0"sv,
                                          "\r"sv, "SMART/Health Information"sv};
  std::string r = "SMART/Health Information\n";
  for (int l = static_cast<int>(rng() % 8); l > 0; l--) {
    for (int k = static_cast<int>(rng() % 6); k > 0; k--) {
      std::string_view run = runs[rng() % std::size(runs)];
      for (std::size_t n = rng() % 4 == 0 ? rng() % 400 : 1; n > 0; n--)
        r += run;
    }
    r += '\n';
  }
  return r;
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

// The ATA view of report, header first, and the lines it had no ID for.
ref::ata::result atatable(const std::string &report,
                          std::size_t lim = klinemax) {
  memsrc m{report.data(), report.size()};
  static lnrd in;
  lninit(&in, memread, &m);
  in.lim = lim;
  static ata a;
  atainit(&a);
  int fd = sinkopen();
  cvres res = convert(&in, fd, &a);
  EXPECT_TRUE(res == cvend || res == cveof) << res;
  ref::ata::result r{katahdr + sinktake(fd), a.dropped};
  close(fd);
  return r;
}

TEST(ata, rows) {
  const std::string h = katahdr;
  const struct {
    const char *why;
    std::string report, want;
  } cases[] = {
      {"mapped", mk + "Temperature: 41 Celsius\nPower On Hours: 9,806\n",
       "194 Temperature_Celsius     0x0002   100   100   000    Old_age   "
       "Always       -       41\n"
       "  9 Power_On_Hours          0x0002   100   100   000    Old_age   "
       "Always       -       9806\n"},
      {"spare at its threshold fails, and waits for it",
       mk + "Available Spare: 10%\nPercentage Used: 120%\n"
            "Available Spare Threshold: 10%\n",
       "233 Media_Wearout_Indicator 0x0002   000   000   000    Old_age   "
       "Always       -       120\n"
       "232 Available_Reservd_Space 0x0003   010   010   010    Pre-fail  "
       "Always   FAILING_NOW 10\n"
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       10\n"},
      {"threshold first, spare above it",
       mk + "Available Spare Threshold: 5%\nAvailable Spare: 100%\n",
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       5\n"
       "232 Available_Reservd_Space 0x0003   100   100   005    Pre-fail  "
       "Always       -       100\n"},
      {"a threshold of 0 never fails; the spare row comes at the end",
       mk + "Available Spare: 0%\n\nAvailable Spare Threshold: 0%\n",
       "232 Available_Reservd_Space 0x0003   000   000   000    Pre-fail  "
       "Always       -       0\n"},
      {"critical warning", mk + "Critical Warning: 0x04\n",
       " 14 Critical_Warning        0x0002   100   100   000    Old_age   "
       "Always   FAILING_NOW 4\n"},
      {"data units in blocks, saturated",
       mk + "Data Units Read: 1,229\nData Units Written: 9223372036854776\n"
            "Data Units Written: 1\n",
       "242 Total_LBAs_Read         0x0002   100   100   000    Old_age   "
       "Always       -       1229000\n"
       "241 Total_LBAs_Written      0x0002   100   100   000    Old_age   "
       "Always       -       9223372036854775807\n"
       " 34 Data_Units_Written      0x0002   100   100   000    Old_age   "
       "Always       -       1\n"},
      {"names fitted",
       mk + "Error Information Log Entries: 7\n"
            "Warning  Comp. Temperature Time: 1\n"
            "Some New Vendor Specific Counter Name: 2\n",
       " 19 Error_Info_Log_Entries  0x0002   100   100   000    Old_age   "
       "Always       -       7\n"
       " 20 Warn__Comp__Temp_Time   0x0002   100   100   000    Old_age   "
       "Always       -       1\n"
       " 34 Some_New_Vendor_Specifi 0x0002   100   100   000    Old_age   "
       "Always       -       2\n"},
  };
  for (const auto &c : cases) {
    ref::ata::result r = atatable(c.report);
    EXPECT_EQ(r.table, h + c.want) << c.why;
    EXPECT_EQ(r.dropped, 0) << c.why;
  }
}

// Every line takes an ID of its own, among those no ATA attribute has,
// until there are none left.
TEST(ata, ids) {
  std::string report = mk;
  for (int i = 0; i < 250; i++)
    report += "Line " + std::to_string(i) + ": " + std::to_string(i) + "\n";
  report += "Temperature: 41\n";
  ref::ata::result r = atatable(report);
  EXPECT_EQ(r.dropped, 250 - 190);
  std::vector<int> ids;
  std::size_t pos = r.table.find('\n') + 1;
  for (; pos < r.table.size(); pos = r.table.find('\n', pos) + 1)
    ids.push_back(std::stoi(r.table.substr(pos, 3)));
  EXPECT_EQ(ids.size(), 191u);
  EXPECT_EQ(ids.back(), 194);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  for (int id : ids)
    EXPECT_TRUE(id >= 1 && id <= 255) << id;
}

TEST(ata, random) {
  std::mt19937 rng(9);
  for (int i = 0; i < 20000; i++) {
    std::string report = i % 2 != 0 ? randreport(rng, 30) : longreport(rng);
    std::size_t lim = i % 3 != 0 ? klinemax : 1 + rng() % 300;
    ref::ata::result want = ref::ata::table(report);
    ref::ata::result got = atatable(report, lim);
    ASSERT_EQ(got.table, want.table) << "report:\n" << report;
    ASSERT_EQ(got.dropped, want.dropped);
  }
}

} // namespace
